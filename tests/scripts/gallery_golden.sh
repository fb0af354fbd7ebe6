#!/usr/bin/env bash
# The README's pictures are golden pictures: docs/gallery made again from this
# build (scripts/gallery.sh, in a temporary folder) matches the committed one
# pixel for pixel, every frame of the animation included.
set -euo pipefail
source_dir=${VANTIMOR_SOURCE_DIR:?VANTIMOR_SOURCE_DIR is not set}
build_dir=${VANTIMOR_BUILD_DIR:?VANTIMOR_BUILD_DIR is not set}
for tool in convert compare identify; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/setup.sh --test installs it)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$source_dir/scripts/gallery.sh" --build "$build_dir" --out "$work/new" >/dev/null

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# frames PICTURE PREFIX: its frames (one for a PNG) as PREFIX-NNN.png, in order.
frames() { convert "$1" -coalesce "$2-%03d.png" && ls "$2"-*.png | sort; }

# same_pixels NAME GOLDEN NEW
same_pixels() {
  local name=$1
  mapfile -t want < <(frames "$2" "$work/golden-$name")
  mapfile -t got < <(frames "$3" "$work/new-$name")
  if ((${#want[@]} != ${#got[@]})); then
    fail "$name has ${#got[@]} frames, not ${#want[@]}"
    return
  fi
  local i size_want size_got differing
  for i in "${!want[@]}"; do
    size_want=$(identify -format %wx%h "${want[i]}")
    size_got=$(identify -format %wx%h "${got[i]}")
    if [[ $size_want != "$size_got" ]]; then
      fail "$name, frame $((i + 1)): $size_got, not $size_want"
      continue
    fi
    differing=$(compare -metric AE "${want[i]}" "${got[i]}" null: 2>&1 || true)
    [[ $differing == 0 ]] || fail "$name, frame $((i + 1)): $differing pixels differ"
  done
}

for golden in "$source_dir"/docs/gallery/*; do
  name=$(basename "$golden")
  if [[ -f "$work/new/$name" ]]; then
    same_pixels "$name" "$golden" "$work/new/$name"
  else
    fail "scripts/gallery.sh no longer makes $name"
  fi
done
for made in "$work"/new/*; do
  [[ -e "$source_dir/docs/gallery/$(basename "$made")" ]] || fail "docs/gallery lacks $(basename "$made")"
done

if ((failures > 0)); then
  echo "The pictures differ from docs/gallery. If the change is meant, make them again with"
  echo "scripts/gallery.sh and commit docs/gallery with the change."
  exit 1
fi
echo "the gallery is as committed"
