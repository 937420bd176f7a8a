#!/usr/bin/env bash
# Runs a window test binary. Its tests never skip on purpose, but gtest marks
# the tests of a suite whose set-up failed as skipped, and ctest would count
# them as not failed. The mark is renamed, so such a run counts as the
# failure its exit status says it is.
set -o pipefail
"$@" 2>&1 | sed -u 's/\[  SKIPPED \]/[  NOT RUN ]/'
