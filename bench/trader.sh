#!/usr/bin/env bash
# The trader's road measured in the real program against the loopback peers:
# click to order beside a plain fetch POST (median, p95, ratio), and 1, 4 and
# 8 ladder windows beside as many bare views (memory per extra window, p95
# frame interval), or one ladder's memory over a long stream (soak, the
# first argument its seconds). Prints its figures; it is not a test.
#   bash bench/trader.sh [clicks] [click|ladders|ladders16|memory|soak]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
BUILD_DIR=$build_dir bash scripts/build -DVELATRIX_TEST_BUILD=ON >/dev/null
exec "$build_dir/bench/trader_probe" "$build_dir/bench/bare_view" "${1:-60}" "${2:-}"
