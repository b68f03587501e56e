#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source of ours names its licence on its first line (after a script's shebang), so that a
# file copied out of the tree still says under what terms.
#   check_licence_headers.sh SOURCE_DIR   fails naming each file without the line
#   check_licence_headers.sh --self-test  shows that a file without it, or with it lower, fails
set -uo pipefail

cpp_line='// SPDX-License-Identifier: MIT'
hash_line='# SPDX-License-Identifier: MIT'

# Prints each file under $1 whose header is missing.
unlicensed() {
    local dir=$1 file first second
    while IFS= read -r -d '' file; do
        first=$(head -n 1 "$file")
        case $file in
        *.cpp | *.h)
            [ "$first" = "$cpp_line" ] || echo "${file#"$dir"/}"
            ;;
        *)
            second=$(sed -n 2p "$file")
            if [[ $first == '#!'* ]]; then first=$second; fi
            [ "$first" = "$hash_line" ] || echo "${file#"$dir"/}"
            ;;
        esac
    done < <(find "$dir" \( -path "$dir/build*" -o -path "$dir/.git" \) -prune -o -type f \
        \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' -o -name CMakeLists.txt \
        -o -path "$dir/zubrik" -o -path "$dir/Makefile" -o -path "$dir/.ci/run" \) -print0)
}

check() {
    local missing
    missing=$(unlicensed "$1" | sort)
    if [ -n "$missing" ]; then
        echo "FAIL: without the line '$cpp_line' (or its '#' form) first:" >&2
        echo "$missing" >&2
        return 1
    fi
    echo "licence headers: all present"
}

self_test() {
    local work status=0
    work=$(mktemp -d)
    trap 'rm -rf "$work"' RETURN
    mkdir -p "$work/core" "$work/build/test"
    printf '%s\n#pragma once\n' "$cpp_line" >"$work/core/good.h"
    printf '#!/usr/bin/env bash\n%s\ntrue\n' "$hash_line" >"$work/good.sh"
    printf '%s\nproject(x)\n' "$hash_line" >"$work/CMakeLists.txt"
    # Generated files in a build folder are not ours.
    printf 'int generated;\n' >"$work/build/test/moc_x.cpp"
    check "$work" >/dev/null 2>&1 || { echo "FAIL: a tree with every header is refused" >&2; status=1; }

    printf '#pragma once\n%s\n' "$cpp_line" >"$work/core/late.h"
    printf 'int x;\n' >"$work/core/bare.cpp"
    printf '#!/bin/sh\ntrue\n' >"$work/bare.sh"
    printf '// SPDX-License-Identifier: GPL-2.0\n' >"$work/core/other.cpp"
    local named
    named=$(unlicensed "$work" | sort | tr '\n' ' ')
    [ "$named" = "bare.sh core/bare.cpp core/late.h core/other.cpp " ] ||
        { echo "FAIL: the files without the header are '$named'" >&2; status=1; }
    check "$work" >/dev/null 2>&1 && { echo "FAIL: a tree with a bare file passes" >&2; status=1; }
    [ $status -eq 0 ] && echo "licence header self-test: passed"
    return $status
}

case ${1:?SOURCE_DIR or --self-test} in
--self-test) self_test ;;
*) check "$(cd "$1" && pwd)" ;;
esac
