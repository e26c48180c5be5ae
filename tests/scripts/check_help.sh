#!/usr/bin/env bash
# Every script in scripts/ answers --help with what it does and exits 0, without doing any of
# it. Each runs from a copy of scripts/ in a tree of its own, with a PATH that holds only the
# shell, sed and python3: a script that took --help for a run would fail at its first real
# command (apt-get, cmake, wine) instead of installing or building anything, or leave a file
# in that tree (a generator writing its header).
# usage: check_help.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
for tool in bash sh sed dirname env cat; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
# The interpreter itself, not a version manager's shim that would need more tools.
ln -s "$(python3 -c 'import sys; print(sys.executable)')" "$work/bin/python3"

mkdir -p "$work/tree"
cp -R "$source_dir/scripts" "$work/tree/scripts"
mkdir -p "$work/tree/tests"
cp -R "$source_dir/tests/e2e" "$work/tree/tests/e2e"  # scripts/screenshots drives the window with it
failed=0
for script in "$work"/tree/scripts/*; do
    name=scripts/$(basename "$script")
    if out=$(cd "$work/tree" && PATH="$work/bin" "$name" --help 2>&1); then
        if [ -z "$(head -n 1 <<<"$out" | tr -d '[:space:]')" ]; then
            echo "help: $name --help printed no description" >&2
            failed=1
        fi
    else
        echo "help: $name --help failed: $out" >&2
        failed=1
    fi
done
written=$(cd "$work/tree" && find . \( -path ./scripts -o -path ./tests \) -prune -o -print | grep -vx '\.' || true)
if [ -n "$written" ]; then
    echo "help: a script wrote files while asked for its help: $written" >&2
    failed=1
fi
[ $failed -eq 0 ] && echo "help: every script in scripts/ answers --help"
exit $failed
