#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary root and checks every file a desktop needs from it.
#   check_package.sh install BUILD_DIR   cmake --install with DESTDIR, prefix /usr
#   check_package.sh deb BUILD_DIR       cpack -G DEB, then the package's fields and contents
# Exit 77 means skipped (a tool the mode needs is missing).
set -uo pipefail

mode=${1:?mode}
build=${2:?build dir}

app_id=io.github.zubrik.Zubrik
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
icon_sizes=(32 48 64 128 256)
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root

# Reads a desktop entry's key from its [Desktop Entry] group.
desktop_value() {
    sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$2"'=//p}' "$1" | head -n 1
}

# Width, height and colour type of a PNG, from its signature and IHDR chunk.
png_header() {
    local signature
    signature=$(od -An -tx1 -N8 "$1" | tr -d ' \n')
    if [ "$signature" != 89504e470d0a1a0a ]; then
        echo "not-a-png"
        return
    fi
    od -An -tu1 -j16 -N10 "$1" | awk '{
        printf "%d %d %d\n", (($1 * 256 + $2) * 256 + $3) * 256 + $4,
                             (($5 * 256 + $6) * 256 + $7) * 256 + $8, $10 }'
}

# The licence as Debian reads it (machine-readable copyright), the changelog under the name a
# native package gives it, and the manual page.
check_documents() {
    local usr=$1
    local doc=$usr/share/doc/zubrik
    local copyright=$doc/copyright
    if [ ! -f "$copyright" ]; then
        fail "usr/share/doc/zubrik/copyright is missing"
    else
        [ "$(head -n 1 "$copyright")" = \
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
            fail "copyright: the first line is not the machine-readable format's Format field"
        grep -qx 'Files: \*' "$copyright" || fail "copyright: no 'Files: *' paragraph"
        grep -q '^Copyright: .' "$copyright" || fail "copyright: no Copyright field"
        # Each licence a Files paragraph names needs a paragraph of its own with the text.
        local name
        while read -r name; do
            awk -v name="$name" '
                $0 == "License: " name { found = 1; next }
                found && /^ ./ { lines++ }
                found && !/^ / { found = 0 }
                END { exit lines >= 3 ? 0 : 1 }' "$copyright" ||
                fail "copyright: licence '$name' has no paragraph with its text"
        done < <(awk '/^Files:/ { files = 1 } /^$/ { files = 0 }
                      files && sub(/^License: /, "") { print }' "$copyright" | sort -u)
        # The program is MIT licensed, and the package says so in both places a desktop reads it.
        local spdx
        spdx=$(sed -n 's:.*<project_license>\(.*\)</project_license>.*:\1:p' \
            "$usr/share/metainfo/$app_id.metainfo.xml")
        [ "$spdx" = MIT ] || fail "metainfo: project_license is '$spdx', not MIT"
        [ "$(awk '/^Files: \*$/ { files = 1 } files && sub(/^License: /, "") { print; exit }' \
            "$copyright")" = MIT ] || fail "copyright: the 'Files: *' paragraph's licence is not MIT"
        grep -q '^ Permission is hereby granted, free of charge, to any person obtaining a copy$' \
            "$copyright" && grep -q '^ SOFTWARE\.$' "$copyright" ||
            fail "copyright: the MIT licence's text is not there whole"
    fi

    [ ! -e "$doc/changelog.Debian.gz" ] ||
        fail "changelog.Debian.gz is for packages with a Debian revision; this one is native"
    if ! gzip -dc "$doc/changelog.gz" >"$work/changelog" 2>/dev/null; then
        fail "usr/share/doc/zubrik/changelog.gz is missing or not gzip"
    elif command -v dpkg-parsechangelog >/dev/null; then
        changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>"$work/parse.log")
        [ -n "$changelog_version" ] && [ ! -s "$work/parse.log" ] ||
            fail "changelog: dpkg-parsechangelog: $(cat "$work/parse.log")"
        [ "$(dpkg-parsechangelog -l "$work/changelog" -S Source 2>/dev/null)" = zubrik ] ||
            fail "changelog: the first entry is not for zubrik"
    else
        echo "note: dpkg-parsechangelog is not installed; the changelog is not parsed" >&2
    fi

    local manual=$usr/share/man/man1/zubrik.1.gz
    gzip -dc "$manual" 2>/dev/null | grep -q '^\.TH ZUBRIK 1' ||
        fail "usr/share/man/man1/zubrik.1.gz is missing or not the manual page of zubrik"
}

check_tree() {
    local usr=$root/usr

    local bin=$usr/bin/zubrik
    if [ ! -x "$bin" ] || [ "$(od -An -c -N4 "$bin" | tr -d ' ')" != '177ELF' ]; then
        fail "usr/bin/zubrik is missing or not an executable"
    elif ldd "$bin" | grep -q 'not found'; then
        fail "usr/bin/zubrik needs libraries that are not installed: $(ldd "$bin" | grep 'not found')"
    fi

    # Icons: each size rendered at that size; the 32 x 32 one keeps the window icon's palette.
    local size header expected
    for size in "${icon_sizes[@]}"; do
        local icon=$usr/share/icons/hicolor/${size}x${size}/apps/zubrik.png
        if [ ! -f "$icon" ]; then
            fail "icon ${size}x${size} is missing"
            continue
        fi
        header=$(png_header "$icon")
        if [ "$size" -eq 32 ]; then expected="32 32 3"; else expected="$size $size 6"; fi
        if [ "$header" != "$expected" ]; then
            fail "icon ${size}x${size}: width height colour type are '$header', not '$expected'"
        fi
    done

    local desktop=$usr/share/applications/$app_id.desktop
    if [ ! -f "$desktop" ]; then
        fail "menu entry $app_id.desktop is missing"
    else
        local key want
        for key in Type=Application Name=Zubrik Terminal=false "Categories=Graphics;Viewer;"; do
            want=${key#*=}
            if [ "$(desktop_value "$desktop" "${key%%=*}")" != "$want" ]; then
                fail "menu entry: ${key%%=*} is not '$want'"
            fi
        done
        for key in Comment 'Comment\[ja\]'; do
            if [ -z "$(desktop_value "$desktop" "$key")" ]; then
                fail "menu entry: $key is missing"
            fi
        done
        # What the menu starts and shows must be what was installed.
        local exec icon_name
        exec=$(desktop_value "$desktop" Exec)
        exec=${exec%% *}
        if [ -z "$exec" ] || [ ! -x "$usr/bin/$exec" ]; then
            fail "menu entry: Exec '$exec' is not an installed program in usr/bin"
        fi
        icon_name=$(desktop_value "$desktop" Icon)
        if [ ! -f "$usr/share/icons/hicolor/32x32/apps/$icon_name.png" ]; then
            fail "menu entry: Icon '$icon_name' is not in the hicolor theme"
        fi
        if command -v desktop-file-validate >/dev/null; then
            desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the menu entry"
        else
            echo "note: desktop-file-validate is not installed; not run" >&2
        fi
    fi

    local metainfo=$usr/share/metainfo/$app_id.metainfo.xml
    if [ ! -f "$metainfo" ]; then
        fail "metainfo $app_id.metainfo.xml is missing"
    else
        grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo: the id is not $app_id"
        grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
            fail "metainfo: the launchable is not the installed menu entry"
        # The screenshot a software centre shows is one of the pictures in docs/.
        local shot
        shot=$(sed -n 's:.*<image[^>]*>.*/docs/\([^/<]*\)</image>.*:\1:p' "$metainfo" | head -n 1)
        [ -n "$shot" ] && [ -f "$source_dir/docs/$shot" ] ||
            fail "metainfo: the screenshot '${shot:-none}' is not a picture in docs/"
        if command -v appstreamcli >/dev/null; then
            # Also finds the menu entry the launchable names.
            appstreamcli validate-tree --no-net "$root" ||
                fail "appstreamcli validate-tree rejects the installed tree"
        else
            echo "note: appstreamcli is not installed; not run" >&2
        fi
    fi

    check_documents "$usr"

    # A package ships the program and its data, nothing for building against it.
    local stray
    stray=$(cd "$root" && find . -type f ! -path './usr/bin/*' ! -path './usr/share/*')
    if [ -n "$stray" ]; then
        fail "files outside usr/bin and usr/share: $stray"
    fi
}

case $mode in
install)
    if ! DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
        cat "$work/install.log" >&2
        fail "cmake --install failed"
    fi
    check_tree
    ;;
deb)
    for tool in cpack dpkg-deb dpkg-shlibdeps; do
        if ! command -v "$tool" >/dev/null; then
            echo "skipped: $tool is not installed" >&2
            exit 77
        fi
    done
    if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
        cat "$work/cpack.log" >&2
        fail "cpack failed"
        exit 1
    fi
    debs=("$work"/out/*.deb)
    if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        fail "cpack made ${#debs[@]} packages, not one"
        exit 1
    fi
    deb=${debs[0]}
    field() { dpkg-deb -f "$deb" "$1"; }

    version=$(field Version)
    arch=$(dpkg --print-architecture)
    [ "$(field Package)" = zubrik ] || fail "Package is '$(field Package)'"
    [ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
    [ "$(basename "$deb")" = "zubrik_${version}_${arch}.deb" ] ||
        fail "package file is named $(basename "$deb")"
    [ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"
    [[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
        fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
    [ -n "$(field Description)" ] || fail "Description is empty"

    depends=$(field Depends)
    for package in libqt6core6 libqt6gui6 libqt6widgets6 libexiv2-27 fonts-noto-cjk fonts-liberation; do
        grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
    done

    dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
    check_tree
    [ "${changelog_version:-}" = "$version" ] ||
        fail "the changelog's latest version is '${changelog_version:-}', not $version"
    if command -v lintian >/dev/null; then
        # Errors and warnings only; the hardening notes are information.
        lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
            fail "lintian: $(grep -E '^[EW]:' "$work/lintian.log")"
    else
        echo "note: lintian is not installed; not run" >&2
    fi
    # The release AppStream announces must be the package's version.
    grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
        fail "metainfo has no release $version"
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "packaging ($mode): all checks passed"
