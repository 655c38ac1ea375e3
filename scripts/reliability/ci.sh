#!/usr/bin/env bash
# The part of the reliability checks that CI runs after the normal test
# command (.ci/run): the sanitizer pass with a 30-second argument fuzz, and
# 20 seconds of each libFuzzer target. About 3 minutes on two cores.
set -uo pipefail
source "$(dirname "$0")/common.sh"

status=0
FUZZ_SECONDS="${FUZZ_SECONDS:-30}" "$RELIABILITY_DIR/sanitize.sh" || status=1
"$RELIABILITY_DIR/libfuzzer.sh" "${LIBFUZZER_SECONDS:-20}" || status=1
exit "$status"
