#!/usr/bin/env bash
# Runs every built fuzz target for FUZZ_SECONDS (default 30) on a scratch copy of its seed corpus,
# JOBS targets at a time (default: the number of cores; at most 4, each may take 2 GB): each target
# runs on one core for its whole time. Fails on any crash, leak or sanitizer report, with the end of that target's log.
set -euo pipefail
build="${1:?usage: fuzz/run-all.sh BUILD_DIR}"
here="$(cd "$(dirname "$0")" && pwd)"
seconds="${FUZZ_SECONDS:-30}"
jobs="${JOBS:-$(nproc)}"
[ "$jobs" -le 4 ] || jobs=4
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One target's run; its output goes to $work/NAME.log, its exit status is its own.
fuzz_one() {
  local target="$1" name
  name="$(basename "$target")"
  mkdir -p "$work/$name"
  if [ -d "$here/corpus/$name" ]; then
    cp -r "$here/corpus/$name/." "$work/$name/"
  fi
  # A target's own flags, one a line, in fuzz/NAME.options.
  local extra=()
  if [ -f "$here/$name.options" ]; then
    mapfile -t extra < <(grep -v '^#' "$here/$name.options" | grep -v '^$')
  fi
  QT_QPA_PLATFORM=offscreen "$here/../tools/netns-run.sh" "$target" "$work/$name" "${extra[@]}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$name-" >"$work/$name.log" 2>&1
}

# What a finished target's log says, and whether it failed.
report() {
  local name="$1" rc="$2"
  echo "fuzzed $name for ${seconds}s"
  grep -E '^(stat::number_of_executed_units|SUMMARY|#[0-9]+ *DONE)' "$work/$name.log" || true
  if [ "$rc" -ne 0 ]; then
    tail -n 60 "$work/$name.log"
    echo "fuzz target $name failed"
    failed=1
  fi
}

targets=()
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] && [ -f "$target" ] && targets+=("$target")
done
if [ "${#targets[@]}" -eq 0 ]; then
  echo "no fuzz targets built"
  exit 0
fi

failed=0
declare -A running=()   # pid -> name
# Waits for one running target to end and reports it.
reap_one() {
  local rc=0 done_pid
  wait -n -p done_pid "${!running[@]}" || rc=$?
  report "${running[$done_pid]}" "$rc"
  unset "running[$done_pid]"
}
for target in "${targets[@]}"; do
  while [ "${#running[@]}" -ge "$jobs" ]; do
    reap_one
  done
  [ "$failed" = 0 ] || break
  fuzz_one "$target" &
  running[$!]="$(basename "$target")"
done
while [ "${#running[@]}" -gt 0 ]; do
  reap_one
done
[ "$failed" = 0 ]
