#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs each fuzz target for a short while, from the committed seeds (and the shared picture
# corpus when it is there). What a run learns stays in BUILD/fuzz-corpus; a crash is kept in
# BUILD/fuzz-findings and stops the run.
#   run.sh BUILD_DIR SECONDS
set -euo pipefail
build=${1:?build dir}
seconds=${2:-30}
root=$(cd "$(dirname "$0")/.." && pwd)

for target in numbering picture bmp jpeg_dc picture_facts raw_preview; do
    corpus=$build/fuzz-corpus/$target
    findings=$build/fuzz-findings/$target
    mkdir -p "$corpus" "$findings"
    inputs=("$corpus" "$root/fuzz/seeds/$target")
    if [ "$target" = picture ] && [ -d "$root/../shared/corpus" ]; then
        inputs+=("$root/../shared/corpus")
    fi
    if [ "$target" = bmp ] && [ -d "$root/../shared/corpus/bmpsuite-2.8" ]; then
        inputs+=("$root/../shared/corpus/bmpsuite-2.8")
    fi
    echo "== fuzz_$target for ${seconds}s"
    QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" "${inputs[@]}"
done
