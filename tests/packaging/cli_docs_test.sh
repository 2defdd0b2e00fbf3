#!/usr/bin/env bash
# The manual page and bash completion made at build time must name every
# option each subcommand's --help names, offer the right values after an
# option, and the page must render without warnings. Reads the help here with
# plain text tools, apart from the generator's own parsing.
# usage: cli_docs_test.sh VAGLO_CLI COMPLETION MANPAGE
set -uo pipefail
cli=$1 completion=$2 manpage=$3
passed=0 failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }

# shellcheck source=/dev/null
source "$completion"
complete_words() {  # complete_words WORD...: what completion offers for the last word
  COMP_WORDS=(vaglo-cli "$@")
  COMP_CWORD=$#
  _vaglo_cli
  printf '%s\n' "${COMPREPLY[@]}"
}

page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -l "$manpage" 2>"$manpage.warnings")
if [ -s "$manpage.warnings" ]; then fail "manual page warns: $(cat "$manpage.warnings")"; else pass; fi

# The subcommands: the leading lower-case words of each line under "Commands:".
mapfile -t commands < <("$cli" --help | awk '
  /^Commands:/ { inside = 1; next }
  inside && /^$/ { exit }
  inside { line = ""; for (i = 1; i <= NF && $i ~ /^[a-z][a-z0-9-]*$/; i++) line = line (i > 1 ? " " : "") $i; print line }')
[ ${#commands[@]} -ge 3 ] && pass || fail "found only ${#commands[@]} subcommands in --help"

for command in "${commands[@]}"; do
  read -ra words <<<"$command"
  offered=$(complete_words "${words[@]}" -)
  grep -qF -- "${command##* }" <<<"$(complete_words "${words[@]:0:${#words[@]}-1}" "")" ||
    fail "completion does not offer '$command'"
  grep -qF -- "vaglo-cli $command" <<<"$page" || fail "manual page has no 'vaglo-cli $command'"
  for option in $("$cli" "${words[@]}" --help | grep -oE -- '(^|[^[:alnum:]-])--?[a-zA-Z][[:alnum:]-]*' |
                  grep -oE -- '--?[a-zA-Z][[:alnum:]-]*' | sort -u); do
    if grep -qx -- "$option" <<<"$offered"; then pass; else fail "completion of '$command' lacks $option"; fi
    if grep -qF -- "$option" <<<"$page"; then pass; else fail "manual page lacks $option of '$command'"; fi
  done
done

# What follows an option: its choices, folders only, or nothing for numbers.
dir=$(mktemp -d)
trap 'rm -rf "$dir" "$manpage.warnings"' EXIT
mkdir "$dir/frames"
touch "$dir/clip.mpg"
cd "$dir" || exit 1
while IFS='|' read -r words expected; do
  read -ra args <<<"$words"
  got=$(complete_words "${args[@]}" "" | sort | paste -sd' ')
  [ "$got" = "$expected" ] && pass || fail "after '$words' completion offers '$got', not '$expected'"
done <<'CASES'
convert --dither|floyd nearest
convert --order|forward ping-pong reverse
gif make --reduce|bw gray256 gray4 halftone keep optimized optimized-system system20 websafe
gif make --dither|burkes floyd jajuni nearest sierra stevenson-arce stucki
gif recode --compression|lzw rle
convert --frames-dir|frames
convert --latency|
convert|clip.mpg frames
|--help --version -V -q -v convert gif record still
gif|--help frames info make recode
CASES

# The sections a manual page of a command-line program has.
for section in "EXIT STATUS" "EXAMPLES"; do
  grep -q "^$section" <<<"$page" && pass || fail "manual page has no $section section"
done
# The examples in the page are the commands the help gives.
while read -r example; do
  grep -qF -- "$example" <<<"$page" && pass || fail "manual page lacks the example '$example'"
done < <("$cli" --help | sed -n '/^Examples:/,/^$/s/^  \(vaglo-cli .*\)/\1/p')

echo "cli docs: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
