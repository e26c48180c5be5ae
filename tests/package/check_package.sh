#!/usr/bin/env bash
# Makes the Debian package of a build, unpacks it into a throwaway folder and checks that every
# file is where a desktop looks for it, and that the unpacked kestrova-table, wherever the tree
# lies, finds the library unpacked with it; that every glyph library the build made is in
# the package, whole, beside the notices of its font, and has its own stanza in the copyright
# file.
# usage: check_package.sh BUILD_DIR WORK_DIR WITH_LIBRARY(0|1) BUILT_KESTROVA_TABLE
#            LIBRARIES(comma-separated names) LICENCE_DIR
set -euo pipefail
build=$1
work=$2
with_library=$3
built_table=$4
libraries=$5
licence_dir=$6

for tool in cpack dpkg-deb dpkg-shlibdeps lintian readelf; do
    if [ -z "$(command -v "$tool")" ]; then
        echo "package: $tool is not installed (scripts/deps installs it)" >&2
        exit 1
    fi
done

rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work/_CPack_Packages" "$work/tree" "$work/home"' EXIT
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    exit 1
fi
debs=("$work"/kestrova_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "package: expected one kestrova_*.deb in $work, found: ${debs[*]}" >&2
    exit 1
fi
deb=${debs[0]}
dpkg-deb -x "$deb" "$work/tree"

failed=0
expect() {  # expect TEST PATH WHAT
    if ! test "$1" "$work/tree/$2"; then
        echo "package: $2 ($3) is not in the package" >&2
        failed=1
    fi
}
expect -x usr/bin/kestrova "the program"
expect -x usr/bin/kestrova-table "the table tool"
expect -x usr/bin/kestrova-hzk16 "the library builder"
expect -s usr/share/doc/kestrova/LICENSE "the licence"
expect -s usr/share/doc/kestrova/copyright "the copyright file"
expect -s usr/share/doc/kestrova/changelog.gz "the changelog"
expect -f usr/share/applications/kestrova.desktop "the desktop entry"
expect -f usr/share/icons/hicolor/scalable/apps/kestrova.svg "the icon"
if [ "$with_library" = 1 ]; then
    expect -s usr/share/kestrova/HZK16.dat "the glyph library"
    size=0
    if [ -f "$work/tree/usr/share/kestrova/HZK16.dat" ]; then
        size=$(stat -c %s "$work/tree/usr/share/kestrova/HZK16.dat")
    fi
    if [ "$size" -ne $((94 * 94 * 32)) ]; then
        echo "package: HZK16.dat holds $size bytes, not one 32-byte record per GB2312 place" >&2
        failed=1
    fi
    # Run from the unpacked tree with a home of its own and no other data folder, the tool
    # has only the library under ../share/kestrova; its table is the one the build tree's
    # tool makes from the built library.
    mkdir -p "$work/home"
    run_table() {
        env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$work/home" XDG_DATA_DIRS="$work/home" \
            "$1" 啊 2>&1
    }
    if ! unpacked=$(run_table "$work/tree/usr/bin/kestrova-table"); then
        echo "package: the unpacked kestrova-table failed: $unpacked" >&2
        failed=1
    elif [ "$unpacked" != "$(run_table "$built_table")" ]; then
        echo "package: the unpacked kestrova-table wrote another table: $unpacked" >&2
        failed=1
    fi
fi

# Every library in its whole size: one record per GB2312 position (HZK) or per code 00 to FF
# (ASC), of the glyph's rows in whole bytes.
declare -A library_size=(
    [HZK16.dat]=$((94 * 94 * 32)) [HZK12.dat]=$((94 * 94 * 24)) [HZK24.dat]=$((94 * 94 * 72))
    [ASC12.dat]=$((256 * 12)) [ASC16.dat]=$((256 * 16)) [ASC24.dat]=$((256 * 48))
)
data=usr/share/kestrova
copyright=$work/tree/usr/share/doc/kestrova/copyright
IFS=, read -r -a made <<<"$libraries"
for name in "${made[@]}"; do
    if [ -z "${library_size[$name]:-}" ]; then
        echo "package: the build names a library $name that this check does not know" >&2
        failed=1
        continue
    fi
    expect -s "$data/$name" "a glyph library"
    if [ -f "$work/tree/$data/$name" ] &&
        [ "$(stat -c %s "$work/tree/$data/$name")" -ne "${library_size[$name]}" ]; then
        echo "package: $name holds $(stat -c %s "$work/tree/$data/$name") bytes," \
            "not ${library_size[$name]}" >&2
        failed=1
    fi
    # Its own stanza in the machine-readable copyright file, so that its font's terms are told.
    if [ -f "$copyright" ] && ! grep -Eq "^(Files:)? +$data/$name\$" "$copyright"; then
        echo "package: the copyright file has no Files: stanza for $data/$name" >&2
        failed=1
    fi
done
if [ ${#made[@]} -gt 0 ]; then
    for notice in "$licence_dir"/*; do
        expect -s "$data/licences/$(basename "$notice")" "a font's notice"
        if [ -f "$work/tree/$data/licences/$(basename "$notice")" ] &&
            ! cmp -s "$notice" "$work/tree/$data/licences/$(basename "$notice")"; then
            echo "package: $data/licences/$(basename "$notice") is not data/licences'" >&2
            failed=1
        fi
    done
    # Nothing in the data folder but the libraries and the notices.
    while IFS= read -r -d '' file; do
        relative=${file#"$work/tree/$data/"}
        if [[ $relative != licences/* ]] && [[ ",$libraries," != *",$relative,"* ]]; then
            echo "package: $data/$relative is neither a library the build made nor a notice" >&2
            failed=1
        fi
    done < <(find "$work/tree/$data" -type f -print0)
fi

desktop=$work/tree/usr/share/applications/kestrova.desktop
if [ -f "$desktop" ]; then
    if [ -n "$(command -v desktop-file-validate)" ]; then
        desktop-file-validate "$desktop" || failed=1
    fi
    # The entry starts the packaged program and names the packaged icon.
    grep -qx 'Exec=kestrova' "$desktop" || { echo "package: Exec is not kestrova" >&2; failed=1; }
    grep -qx 'Icon=kestrova' "$desktop" || { echo "package: Icon is not kestrova" >&2; failed=1; }
fi

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 qt6-translations-l10n; do
    if ! grep -q "\b$lib\b" <<<"$depends"; then
        echo "package: Depends does not name $lib: $depends" >&2
        failed=1
    fi
done
# The programs as Debian ships them: stripped (lintian checks that) and with no RUNPATH.
for program in "$work"/tree/usr/bin/*; do
    if readelf -d "$program" | grep -q 'RPATH\|RUNPATH'; then
        echo "package: $(basename "$program") has a RUNPATH:" \
            "$(readelf -d "$program" | grep 'RPATH\|RUNPATH')" >&2
        failed=1
    fi
done
# A package a Debian user can trust: lintian finds no error in it (its warnings, such as the
# missing manual pages, are shown but pass).
lintian_out=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -v '^running with root privileges' || true)
if [ -n "$lintian_out" ]; then
    echo "$lintian_out"
fi
if grep -q '^E: ' <<<"$lintian_out"; then
    echo "package: lintian reports errors in $(basename "$deb")" >&2
    failed=1
fi
[ "$(dpkg-deb -f "$deb" Package)" = kestrova ] || { echo "package: not named kestrova" >&2; failed=1; }

if [ $failed -ne 0 ]; then
    echo "package: contents of $deb:" >&2
    dpkg-deb -c "$deb" >&2
    exit 1
fi
echo "package: $(basename "$deb") holds the programs, the libraries (${libraries:-none}) with" \
    "their fonts' notices, the licence, the desktop entry and the icon; lintian finds no error"
