#!/usr/bin/env bash
# Installs a build under a prefix of its own, as `cmake --install BUILD --prefix /opt/x` does,
# and runs the installed kestrova-table with a home of its own and no other data folder: it
# must find the library installed with it, and name that place once the library is gone.
# DATA_FILE names what else must be installed, whole, in the library's folder: every glyph
# library the build made and the fonts' notices (licences/NAME).
# usage: check_install.sh CMAKE BUILD_DIR WORK_DIR [DATA_FILE...]
set -euo pipefail
cmake=$1
build=$2
work=$3
shift 3
data_files=("$@")

rm -rf "$work"
mkdir -p "$work/home" "$work/data"
prefix=$work/opt/x
if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    exit 1
fi

failed=0
for file in bin/kestrova bin/kestrova-table bin/kestrova-hzk16 share/kestrova/HZK16.dat \
    share/doc/kestrova/LICENSE share/applications/kestrova.desktop \
    "${data_files[@]/#/share/kestrova/}"; do
    if [ ! -s "$prefix/$file" ]; then
        echo "install: $file is not under the prefix" >&2
        failed=1
    fi
done

table() {
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$work/home" XDG_DATA_DIRS="$work/data" \
        "$prefix/bin/kestrova-table" "$@"
}
# 啊 from the library, A drawn on the canvas.
if ! out=$(table --syntax c51 啊A 2>"$work/err"); then
    echo "install: the installed kestrova-table failed: $(cat "$work/err")" >&2
    failed=1
elif [ "$(grep -c '^0x' <<<"$out")" -ne 4 ]; then
    echo "install: the installed kestrova-table wrote no two tables: $out" >&2
    failed=1
fi

rm -f "$prefix/share/kestrova/HZK16.dat"
if table 啊 >"$work/out" 2>"$work/err"; then
    echo "install: kestrova-table succeeded without its library" >&2
    failed=1
elif ! grep -qF "$prefix/share/kestrova/HZK16.dat" "$work/err"; then
    echo "install: the failure does not name $prefix/share/kestrova: $(cat "$work/err")" >&2
    failed=1
fi

if [ $failed -eq 0 ]; then
    echo "install: kestrova-table under $prefix reads the library installed with it"
fi
exit $failed
