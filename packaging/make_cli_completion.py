#!/usr/bin/env python3
"""Writes the bash completion of vaglo-cli from the program's own help texts:
its subcommands, each one's options, and the values an option takes (a list
of choices, a folder, a file, or nothing to offer for numbers and times).

usage: make_cli_completion.py VAGLO_CLI OUT
"""

import re
import sys

import cli_help

FUNCTION_HEAD = """\
# bash completion for vaglo-cli, made from its help texts when it was built.
_vaglo_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local path="" words="" i
  # The subcommand is the run of leading words that name one.
  for ((i = 1; i < COMP_CWORD; i++)); do
    case "$path${path:+ }${COMP_WORDS[i]}" in
      %s) path="$path${path:+ }${COMP_WORDS[i]}" ;;
      *) break ;;
    esac
  done
  COMPREPLY=()
  case "$path" in
"""

FUNCTION_TAIL = """\
  esac
  if [[ $cur == -* || -z $leaf ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
  else
    _vaglo_cli_files -f
  fi
}

# Files or folders (-f or -d) that start with the word being completed.
_vaglo_cli_files() {
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen "$1" -- "$cur")
}

complete -F _vaglo_cli vaglo-cli
"""


def quote(words):
    return '"' + " ".join(words) + '"'


def value_action(option):
    """What to offer after an option that takes a value."""
    if option.choices():
        return f'mapfile -t COMPREPLY < <(compgen -W {quote(option.choices())} -- "$cur")'
    if option.value == "DIR":
        return "_vaglo_cli_files -d"
    if option.value in ("FILE", "VIDEO", "IMAGE") or re.search(r"\.[a-z]+$", option.value):
        return "_vaglo_cli_files -f"
    return ""  # a number, a time or a name: nothing to offer


def leaf_case(path, help_):
    lines = [f"    {quote(path)})", "      local leaf=1"]
    value_options = cli_help.value_options(help_.raw)
    if value_options:
        lines.append('      case "$prev" in')
        seen = set()
        for option in value_options:
            names = [name for name in option.names if name not in seen]
            seen.update(names)
            if names:
                action = value_action(option)
                lines.append(f"        {'|'.join(names)}) {action + '; ' if action else ''}return ;;")
        lines.append("      esac")
    words = list(dict.fromkeys(cli_help.options(help_.raw) + ["--help"]))
    lines += [f"      words={quote(words)} ;;"]
    return lines


def completion(program):
    top, commands = cli_help.read_all(program)
    paths = [path for path, _ in commands]
    prefixes = list(dict.fromkeys(" ".join(p[:n]) for p in paths for n in range(1, len(p) + 1)))
    out = [FUNCTION_HEAD % "|".join(f'"{p}"' for p in prefixes)]
    body = []
    # The top level and each group offer the words that can follow them.
    for prefix in [""] + [p for p in prefixes if p.split() not in paths]:
        depth = len(prefix.split())
        following = list(dict.fromkeys(p[depth] for p in paths if len(p) > depth
                                       and " ".join(p[:depth]) == prefix))
        extra = cli_help.options(top.usage) if not prefix else ["--help"]
        body += [f"    {quote([prefix])}) local leaf= ; words={quote(following + extra)} ;;"]
    for path, help_ in commands:
        body += leaf_case(path, help_)
    out.append("\n".join(body) + "\n")
    out.append(FUNCTION_TAIL)
    return "".join(out)


def main():
    program, target = sys.argv[1:3]
    with open(target, "w", encoding="utf-8") as f:
        f.write(completion(program))


if __name__ == "__main__":
    main()
