#!/usr/bin/env bash
# Start-up benchmark: the terminal (a test build, which reports its first
# frame through the test channel) beside a bare WebKitGTK view serving the
# same interface files, in the same run. Prints both medians and the ratio.
#   bash bench/startup.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
bash scripts/build -DVELATRIX_TEST_BUILD=ON >/dev/null
exec "$build_dir/bench/startup_probe" "$build_dir/bench/bare_view" "$build_dir/web-dist" "${1:-10}"
