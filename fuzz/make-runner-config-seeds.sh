#!/usr/bin/env bash
# Rebuilds the runner configuration reader's seed corpus from the configuration examples in
# tests/data/config: each document once as downloaded and once in demo mode (first byte 1).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/corpus/fuzz_runner_config"
mkdir -p "$out"
for f in "$here"/../tests/data/config/*.xml; do
  name="$(basename "${f%.xml}")"
  { printf '\x00'; cat "$f"; } >"$out/$name"
  { printf '\x01'; cat "$f"; } >"$out/$name-demo"
done
# A chromatic meter carrying threshold and colour pairs without end (past the bound on the
# attributes of one element, 256), and one carrying as many as fit: the reader refuses the first
# before Qt's reader compares its attributes with each other, and reads the second whole.
many_pairs() {
  printf '%s' '<?xml version="1.0"?><QuendleConfig version="1.3.1"><Layouts><Layout>'
  printf '%s' '<Widget id="1" type="zunet_chrom_meter" x="0" y="0" width="0.1" height="0.5"'
  for ((pair = 1; pair <= $1; ++pair)); do
    printf ' threshold_%d="-%d" color_%d="#00ff00"' "$pair" "$((pair % 60))" "$pair"
  done
  printf '%s' '/></Layout></Layouts></QuendleConfig>'
}
{ printf '\x00'; many_pairs 200; } >"$out/many-attributes"
{ printf '\x00'; many_pairs 125; } >"$out/attributes-at-the-bound"
