"""Reads the help texts of vaglo-cli into commands, paragraphs and option entries.

The manual page and the bash completion are both made from what this reads, so
they follow the help of the program they are built with.
"""

import re
import subprocess
from collections import Counter
from dataclasses import dataclass, field

# An option as written in the help: "-o", "--output", "--round-corners".
OPTION = re.compile(r"(?<![\w-])(--?[a-zA-Z][\w-]*)")
# An option with its value: "--crop L,T,R,B", "--dither floyd|nearest", "-o OUT.gif".
OPTION_WITH_VALUE = re.compile(
    r"(?<![\w-])(--?[a-zA-Z][\w-]*)(?:, (--[a-zA-Z][\w-]*))?"
    r"(?: ([A-Z][A-Z0-9_,]*(?:\.[a-z]+|\.\.\.)?|[a-z0-9]+(?:\|[a-z0-9-]+)+))?(?=[\s\]]|$)")


@dataclass
class Entry:
    """One indented line of a help text: a term and what it means."""
    term: str
    text: str = ""


@dataclass
class Block:
    """A paragraph of prose, or a list of entries."""
    prose: list = field(default_factory=list)
    entries: list = field(default_factory=list)


@dataclass
class Help:
    usage: str
    blocks: list
    raw: str


@dataclass
class ValueOption:
    names: tuple
    value: str  # the placeholder, e.g. FILE, or "floyd|nearest"

    def choices(self):
        return self.value.split("|") if "|" in self.value else []


def run_help(program, words):
    result = subprocess.run([program, *words, "--help"], capture_output=True, text=True, check=True)
    return result.stdout


def _description_column(lines):
    """The column where the entries' descriptions start: the commonest start
    of text after a gap of two or more spaces."""
    starts = Counter(m.end() for line in lines for m in [re.search(r"\S {2,}(?=\S)", line)] if m)
    return starts.most_common(1)[0][0] if starts else None


def _split_entry(line, column):
    if column and len(line) > column and line[column - 1] == " " and line[column] != " " \
            and line[:column].strip():
        return line[:column].strip(), line[column:].strip()
    match = re.match(r"\s*(\S.*?) {2,}(\S.*)$", line)
    if match:
        return match.group(1), match.group(2)
    return line.strip(), ""


def _entries(lines):
    column = _description_column(lines)
    indent = len(lines[0]) - len(lines[0].lstrip())
    entries = []
    for line in lines:
        deeper = len(line) - len(line.lstrip()) > indent
        if deeper and entries:
            entries[-1].text = (entries[-1].text + " " + line.strip()).strip()
        else:
            entries.append(Entry(*_split_entry(line, column)))
    return entries


def parse_help(text):
    """Splits a help text into its usage line and blocks. Indented lines are
    entries; other lines are prose; blank lines end a block."""
    lines = text.rstrip("\n").split("\n")
    usage = lines[0].removeprefix("Usage:").strip()
    blocks, prose, indented = [], [], []

    def close():
        if prose or indented:
            blocks.append(Block(prose=list(prose), entries=_entries(indented) if indented else []))
        prose.clear()
        indented.clear()

    for line in lines[1:]:
        if not line.strip():
            close()
        elif line.startswith(" "):
            indented.append(line)
        else:
            if indented:
                close()
            prose.append(line.strip())
    close()
    return Help(usage=usage, blocks=blocks, raw=text)


def command_paths(top):
    """The subcommands listed in the top help: the leading lower-case words of
    each entry under "Commands:", e.g. ["convert"], ["gif", "info"]."""
    paths = []
    for block in top.blocks:
        if block.prose and block.prose[-1].rstrip(":").lower() == "commands":
            for entry in block.entries:
                words = []
                for word in entry.term.split():
                    if not re.fullmatch(r"[a-z][a-z0-9-]*", word):
                        break
                    words.append(word)
                if words:
                    paths.append(words)
    return paths


def options(text):
    """Every option the help text names, in order of first mention."""
    return list(dict.fromkeys(OPTION.findall(text)))


def value_options(text):
    """The options the help text shows with a value after them."""
    found = {}
    for short, long, value in OPTION_WITH_VALUE.findall(text):
        if value:
            names = (short, long) if long else (short,)
            found.setdefault(names, ValueOption(names, value))
    return list(found.values())


def read_all(program):
    """The top help and each subcommand's help: (top, [(path, Help)])."""
    top = parse_help(run_help(program, []))
    return top, [(path, parse_help(run_help(program, path))) for path in command_paths(top)]
