#!/bin/sh
# Checks the layer rule of the source tree: a folder under src/ includes only its own folder
# and the folders below it in the list of layers (gui and cli never include each other), and
# no file outside src/gui includes a header of Qt's widget, GUI or printing modules (but the
# thumbnail maker's image classes).
# Usage: check_layers.sh [SOURCE-ROOT] [QT-INCLUDE-DIR]; prints each offending include and
# exits 1 when there is one.
root=${1:-$(dirname "$0")/../src}
qt=${2:-${QT_INCLUDE_DIR:-}}
if [ -z "$qt" ]; then
    for d in /usr/include/*/qt6 /usr/include/qt6; do
        [ -d "$d/QtWidgets" ] && qt=$d && break
    done
fi
cd "$root" || exit 2

# Qt headers of the modules a core file must not use, one name per line.
gui_headers=$(mktemp)
trap 'rm -f "$gui_headers"' EXIT
if [ -n "$qt" ]; then
    ls "$qt/QtWidgets" "$qt/QtGui" "$qt/QtPrintSupport" 2>/dev/null | grep '^Q[A-Za-z]*$' > "$gui_headers"
fi

find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort | xargs awk -v gui_headers="$gui_headers" '
BEGIN {
    # Lowest layer first; folders of one rank are one layer and do not include each other.
    split("base platform lang tags archives:media model thumbs handlers scan search:exchange:properties:mount postgres app gui:cli", layers, " ")
    for (i = 1; i in layers; i++) {
        n = split(layers[i], same, ":")
        for (j = 1; j <= n; j++) rank[same[j]] = i
    }
    while ((getline name < gui_headers) > 0) forbidden[name] = 1
    modules["QtWidgets"] = modules["QtGui"] = modules["QtPrintSupport"] = 1
    bad = 0
}
FNR == 1 {
    folder = FILENAME; sub(/\/.*/, "", folder)
    if (!(folder in rank)) { print FILENAME ": the folder " folder " has no layer"; bad = 1 }
}
/^[ \t]*#[ \t]*include/ {
    if (!(folder in rank)) next
    if (match($0, /"[^"]*"/)) {
        header = substr($0, RSTART + 1, RLENGTH - 2)
        target = header
        if (!sub(/\/.*/, "", target)) {
            print FILENAME ":" FNR ": \"" header "\" does not name its folder"; bad = 1; next
        }
        if (target == folder) next
        if (!(target in rank) || rank[target] >= rank[folder]) {
            print FILENAME ":" FNR ": " folder " includes \"" header "\" of a layer that is not below it"; bad = 1
        }
    } else if (folder != "gui" && match($0, /<[^>]*>/)) {
        header = substr($0, RSTART + 1, RLENGTH - 2)
        module = header; sub(/\/.*/, "", module)
        # The thumbnail maker alone decodes and encodes pictures, with QtGui image classes (no widgets).
        if (FILENAME == "media/kx_mediaThumbnail.cpp" && header ~ /^Q(Image|ImageReader|ImageWriter|Transform)$/) next
        if (module in modules || header in forbidden) {
            print FILENAME ":" FNR ": a core file includes <" header ">"; bad = 1
        }
    }
}
END {
    if (!bad) print "layers: every include points to its own or a lower layer"
    exit bad
}' || exit 1
