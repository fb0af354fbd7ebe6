#!/usr/bin/env bash
# The manual pages: they render without a warning (MANWIDTH=80 man --warnings -l),
# carry the project's version, have the usual sections, and name every option
# and command that the programs' --help gives.
set -euo pipefail
build=${VANTIMOR_BUILD_DIR:?set VANTIMOR_BUILD_DIR to the build directory}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL manual_pages: $*"; exit 1; }
command -v man >/dev/null || { echo "SKIP manual_pages: man is not installed (man-db)"; exit 77; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")

# check_page PROGRAM SECTIONS HELP...: HELP are the argument lists whose --help
# the page must cover ("-" for none).
check_page() {
  local program=$1 sections=$2 page=$build/install/$1.6.gz
  shift 2
  [[ -f $page ]] || fail "no $page"
  MANWIDTH=80 man --warnings -l "$page" >"$work/$program.txt" 2>"$work/$program.err" ||
    fail "man -l $program.6.gz failed: $(cat "$work/$program.err")"
  [[ ! -s $work/$program.err ]] || fail "$program.6 renders with warnings: $(cat "$work/$program.err")"
  zcat "$page" >"$work/$program.6"
  grep -q "^\.TH .* \"vantimor $version\"" "$work/$program.6" || fail "$program.6 does not carry version $version"
  local section
  IFS=';' read -ra wanted <<<"$sections"
  for section in "${wanted[@]}"; do
    grep -q "^$section$" "$work/$program.txt" || fail "$program.6 has no $section section"
  done
  local args option
  for args in "$@"; do
    # shellcheck disable=SC2086
    "$build/$program" ${args/#-/} --help >"$work/help" || fail "$program $args --help failed"
    for option in $(grep -oE -- '(^|[ ,])--?[a-zA-Z][a-zA-Z-]*' "$work/help" | tr -d ' ,' | sort -u); do
      grep -qF -- "${option//-/\\-}" "$work/$program.6" || fail "$program.6 does not name $option (from $program $args --help)"
    done
    for command in $(sed -n '/^Subcommands:/,/^$/p' "$work/help" | awk 'NR > 1 && NF {print $1}'); do
      grep -q "^\.SS $command$" "$work/$program.6" || fail "$program.6 has no part for the command $command"
    done
  done
}

check_page vantimor "NAME;SYNOPSIS;DESCRIPTION;OPTIONS;KEYS;EXIT STATUS;ENVIRONMENT;FILES" -
check_page vantimor-headless "NAME;SYNOPSIS;DESCRIPTION;COMMANDS;KEY SCRIPT;EXIT STATUS;FILES" - run replay rerun
echo "PASS manual_pages"
