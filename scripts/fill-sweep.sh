#!/usr/bin/env bash
# The whole fill sweep: vantimor-fill-sweep over every mode, fill style and
# zoom, first every tick of the first ten minutes of a stay in a mode, then
# every 61st tick (3.35 s) of a whole day, then every tick of ten minutes in a
# mode entered at noon; each pass's report and figures.
#   scripts/fill-sweep.sh [--build DIR] [--jobs N] [--sessions PREFIX]
#       PREFIX.fine, PREFIX.day and PREFIX.noon get one line a session with its
#       trace's digest
#   scripts/fill-sweep.sh compare BEFORE AFTER
#       sessions files of two builds: every session in which no fill escaped
#       before has the same trace after; exit 1 at any difference
# DIR defaults to build/; N to the machine's cores.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
jobs=$(nproc)
prefix=""
usage() { sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; }
fail_usage() { echo "fill-sweep.sh: $*" >&2; echo "Try scripts/fill-sweep.sh --help" >&2; exit 2; }

compare() {
  local before=$1 after=$2
  [[ -r $before && -r $after ]] || fail_usage "compare needs two readable sessions files"
  # Fields: key fill zoom first-tick frames leaks digest. A session that began
  # after a leak (the leak ended the one before it) has no counterpart.
  awk 'NR == FNR { c = $1 " " $2 " " $3; k = c " " $4
                   if ($6 == 0 && c == last && lastLeaked) { restarted++ }
                   else if ($6 == 0) { clean[k] = $5 " " $7 }
                   else { leaky++ }
                   last = c; lastLeaked = $6 > 0; next }
       { k = $1 " " $2 " " $3 " " $4; if (!(k in clean)) next
         split(clean[k], b, " "); seen[k] = 1
         if (b[1] == $5 && b[2] == $7) { same++; frames += $5 } else { differ++; print "differs: " k } }
       END { missing = 0; for (k in clean) if (!(k in seen)) { missing++; print "missing: " k }
             printf "before: %d sessions with a leak, %d begun after one; the other %d: %d with the same trace after (%d frames), %d different, %d missing\n",
                    leaky, restarted, same + differ + missing, same, frames, differ, missing
             exit (differ + missing > 0) }' "$before" "$after"
}

while (($#)); do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --build) (($# >= 2)) || fail_usage "--build needs a folder"; build=$2; shift 2 ;;
    --jobs) (($# >= 2)) || fail_usage "--jobs needs a number"; jobs=$2; shift 2 ;;
    --sessions) (($# >= 2)) || fail_usage "--sessions needs a prefix"; prefix=$2; shift 2 ;;
    compare) (($# == 3)) || fail_usage "compare needs BEFORE and AFTER"; compare "$2" "$3"; exit ;;
    *) fail_usage "unknown argument '$1'" ;;
  esac
done
sweep="$build/vantimor-fill-sweep"
[[ -x $sweep ]] || { echo "fill-sweep.sh: no $sweep: build it first" >&2; exit 2; }

status=0
# pass NAME ARGS...: one pass of the sweep, timed.
pass() {
  local name=$1; shift
  local extra=()
  [[ -z $prefix ]] || extra=(--sessions "$prefix.$name")
  echo "== $name: $*"
  local start=$SECONDS
  "$sweep" --jobs "$jobs" "${extra[@]}" "$@" || status=1
  echo "($((SECONDS - start)) s on $jobs jobs)"
}
pass fine --to 600
pass day --stride 61
pass noon --entry 43200 --to 600
exit $status
