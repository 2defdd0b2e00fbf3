#!/usr/bin/env python3
"""Writes the manual page of vaglo-cli from the program's own help texts.

usage: make_cli_manpage.py VAGLO_CLI VERSION OUT.1
"""

import sys

import cli_help

SUMMARY = "turn a stretch of a video into an animated GIF, and inspect GIF files"

# Blocks of the top help that are manual sections, in the order they come,
# by the line that heads them in the help.
SECTIONS = {"Exit status:": "EXIT STATUS", "Examples:": "EXAMPLES"}


def roff(text):
    """Escapes text for a roff line: backslashes, and dashes as minus signs
    so options can be searched for and copied."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def write_blocks(out, blocks):
    for block in blocks:
        if block.prose:
            out.append(".PP")
            out.extend(roff(line) for line in block.prose)
        for entry in block.entries:
            out.append(".TP")
            # Inline bold: a .B line would read quotes in the term as its own.
            out.append("\\fB" + roff(entry.term) + "\\fR" if entry.text else roff(entry.term))
            if entry.text:
                out.append(roff(entry.text))
        if block.entries:
            out.append(".PP")


def manpage(program, version):
    top, commands = cli_help.read_all(program)
    name = "vaglo\\-cli"
    out = [
        f'.TH VAGLO\\-CLI 1 "" "vaglo\\-cli {version}" "User Commands"',
        ".SH NAME",
        f"{name} \\- {SUMMARY}",
        ".SH SYNOPSIS",
        roff(top.usage),
        ".SH DESCRIPTION",
    ]
    # Blocks headed "Exit status:" and "Examples:" become sections of their own.
    sections = {heading: [] for heading in SECTIONS}
    description = []
    for block in top.blocks:
        heading = block.prose[-1] if block.prose else ""
        if heading in SECTIONS:
            sections[heading].append(cli_help.Block(prose=block.prose[:-1], entries=block.entries))
        else:
            description.append(block)
    write_blocks(out, description)
    out.append(".SH COMMANDS")
    for path, help_ in commands:
        out.append(f'.SS "{" ".join(path)}"')
        out.append(".B " + roff(help_.usage))
        write_blocks(out, help_.blocks)
    for heading, title in SECTIONS.items():
        if sections[heading]:
            out.append(f'.SH "{title}"')
            write_blocks(out, sections[heading])
    out += [".SH SEE ALSO", ".BR vaglo (1)"]
    # A paragraph break right after a heading or another break, or right
    # before a heading, adds nothing.
    cleaned = []
    for line in out:
        if line == ".PP" and cleaned and cleaned[-1].startswith((".PP", ".SH", ".SS")):
            continue
        if line.startswith((".SH", ".SS")) and cleaned and cleaned[-1] == ".PP":
            cleaned.pop()
        cleaned.append(line)
    return "\n".join(cleaned) + "\n"


def main():
    program, version, target = sys.argv[1:4]
    with open(target, "w", encoding="utf-8") as f:
        f.write(manpage(program, version))


if __name__ == "__main__":
    main()
