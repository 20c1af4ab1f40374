#!/usr/bin/env bash
# Builds Tallyra and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check-layers.sh
scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest -j8 --output-on-failure --timeout 300

# ctest runs each test in a process of its own; every test program must also pass run whole, so
# that no test leans on a fresh process or leaves something behind for the next one. The
# programs are those ctest knows, each run once in its working folder, all at the same time.
mapfile -t programs < <(ctest --show-only=json-v1 | python3 -c '
import json, sys
seen = {}
for test in json.load(sys.stdin)["tests"]:
    folder = next((p["value"] for p in test.get("properties", []) if p["name"] == "WORKING_DIRECTORY"), ".")
    seen.setdefault(test["command"][0], folder)
for program, folder in seen.items():
    print(folder + "\t" + program)
')
[ ${#programs[@]} -gt 0 ] || { echo "ctest lists no test program" >&2; exit 1; }
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
for entry in "${programs[@]}"; do
  folder=${entry%%$'\t'*}
  program=${entry#*$'\t'}
  (cd "$folder" && QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 TZ=UTC timeout 600 "$program") \
    >"$logs/$(basename "$program").log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!programs[@]}"; do
  program=${programs[$i]#*$'\t'}
  if wait "${pids[$i]}"; then
    echo "Run whole: $(basename "$program") passed"
  else
    rc=$?
    echo "Run whole: $(basename "$program") FAILED (exit $rc):" >&2
    tail -n 40 "$logs/$(basename "$program").log" >&2
    failed=1
  fi
done
exit $failed
