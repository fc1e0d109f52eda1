#!/usr/bin/env bash
# Plays one scenario with the native program and with the node build and fails unless both
# print the same trace, byte for byte, and end with the same exit status.
#   same_trace.sh NATIVE_STREETFALL NODE_STREETFALL_JS SCENARIO
set -uo pipefail
native=$1 web=$2 scenario=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$native" run "$scenario" > "$tmp/native" 2> "$tmp/native.err"
native_status=$?
node --no-experimental-fetch "$web" run "$scenario" > "$tmp/web" 2> "$tmp/web.err"
web_status=$?
if [ "$native_status" != "$web_status" ]; then
  echo "exit status: native $native_status, node $web_status"
  cat "$tmp/web.err"
  exit 1
fi
if ! cmp -s "$tmp/native" "$tmp/web"; then
  echo "the traces differ:"
  diff "$tmp/native" "$tmp/web" | head -40
  exit 1
fi
echo "same trace ($(wc -l < "$tmp/native") lines), exit status $native_status"
