#!/bin/sh
# The layer check passes on the real tree and fails on each kind of bad include planted in a
# small tree of its own. Usage: tst_check_layers.sh CHECK-SCRIPT SOURCE-ROOT
check=$1
source=$2
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! sh "$check" "$source" >"$work/out"; then
    echo "FAIL: the source tree breaks the layer rule:"
    cat "$work/out"
    status=1
fi

# plant FILE LINE: a tree where model/kx_unit_Good.cpp includes lower layers only, plus LINE in FILE.
plant() {
    rm -rf "$work/src"
    mkdir -p "$work/src/base" "$work/src/model" "$work/src/app" "$work/src/gui/main" "$work/src/cli"
    printf '#pragma once\n#include <QString>\n' >"$work/src/base/kx_unit_Low.h"
    printf '#include "base/kx_unit_Low.h"\n#include "model/kx_unit_Good.h"\n' >"$work/src/model/kx_unit_Good.cpp"
    printf '#pragma once\n' >"$work/src/model/kx_unit_Good.h"
    printf '#include "model/kx_unit_Good.h"\n#include <QWidget>\n' >"$work/src/gui/main/kx_gui_Ok.cpp"
    printf '#include "app/kx_unit_Up.h"\n' >"$work/src/cli/kx_cli_Ok.cpp"
    printf '#pragma once\n' >"$work/src/app/kx_unit_Up.h"
    [ -n "$1" ] && mkdir -p "$(dirname "$work/src/$1")" && printf '%s\n' "$2" >>"$work/src/$1"
}

plant "" ""
if ! sh "$check" "$work/src" >"$work/out"; then
    echo "FAIL: a tree without a bad include was refused:"
    cat "$work/out"
    status=1
fi

# What is planted, and the text the check must print for it.
while IFS='|' read -r file line expected; do
    plant "$file" "$line"
    if sh "$check" "$work/src" >"$work/out"; then
        echo "FAIL: passed with $line in $file"
        status=1
    elif ! grep -q "$expected" "$work/out"; then
        echo "FAIL: $line in $file was not reported as '$expected':"
        cat "$work/out"
        status=1
    fi
done <<'CASES'
model/kx_unit_Good.cpp|#include "app/kx_unit_Up.h"|model includes "app/kx_unit_Up.h" of a layer that is not below it
base/kx_unit_Low.h|#include "model/kx_unit_Good.h"|base includes "model/kx_unit_Good.h"
gui/main/kx_gui_Ok.cpp|#include "cli/kx_cli_Ok.h"|gui includes "cli/kx_cli_Ok.h"
cli/kx_cli_Ok.cpp|#include "gui/main/kx_gui_Ok.h"|cli includes "gui/main/kx_gui_Ok.h"
model/kx_unit_Good.cpp|#include <QWidget>|a core file includes <QWidget>
app/kx_unit_Up.h|#include <QtWidgets/QLabel>|a core file includes <QtWidgets/QLabel>
model/kx_unit_Good.cpp|#include "kx_unit_Good.h"|does not name its folder
extra/kx_unit_New.cpp|#include <QString>|the folder extra has no layer
CASES

[ $status = 0 ] && echo "layer check: passes on the tree, fails on every planted include"
exit $status
