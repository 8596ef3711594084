#!/usr/bin/env bash
# The installed tree: `cmake --install` into a temporary prefix, which is then moved elsewhere; the
# installed programs must run from there and find their library and data beside them, and the
# desktop entry and the MIME type must fit together.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$scratch/installed" >/dev/null
mv "$scratch/installed" "$scratch/moved"
root=$scratch/moved

for file in bin/VTXStudio bin/vtx bin/vtx-modsim lib/libvtx.so share/vtx-studio/Res/BackGrounds/0.bmp \
  share/vtx-studio/Res/BackGrounds/33.bmp share/applications/vtx-studio.desktop \
  share/icons/hicolor/scalable/apps/vtx-studio.svg share/mime/packages/vtx-studio.xml; do
  [ -e "$root/$file" ] || fail "$file is not installed"
done
# The help pages, every one of them, where the IDE looks for them.
[ -f "$root/share/vtx-studio/help/index.html" ] || fail "the help is not installed"
(cd "$source/docs/help" && find . -type f) | while read -r page; do
  cmp -s "$source/docs/help/$page" "$root/share/vtx-studio/help/$page" || fail "help page ${page#./} is not installed"
done

# The command-line tool runs a script with the installed library.
"$root/bin/vtx" run "$source/examples/hello.sc" >"$scratch/hello.out" || fail "the installed vtx did not run hello.sc"
cmp -s "$scratch/hello.out" "$source/examples/hello.expected" || fail "the installed vtx printed: $(cat "$scratch/hello.out")"
"$root/bin/vtx-modsim" --help >/dev/null || fail "the installed vtx-modsim does not start"

# The IDE, offscreen, with a file to open; a home and COM ports of its own (none of them exists).
mkdir -p "$scratch/home" "$scratch/ports"
for port in $(seq 32); do ln -s "/nonexistent/install-test-tty$port" "$scratch/ports/COM$port"; done
HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config VTX_PORT_DIR=$scratch/ports QT_QPA_PLATFORM=offscreen \
  "$root/bin/VTXStudio" --check "$source/examples/hello.sc" >"$scratch/check.out" 2>"$scratch/check.err" ||
  fail "VTXStudio --check failed: $(cat "$scratch/check.out" "$scratch/check.err")"
for line in "library: $root/lib/libvtx.so" "backgrounds: $root/share/vtx-studio/Res/BackGrounds" \
  "help: $root/share/vtx-studio/help/index.html" \
  "script: $source/examples/hello.sc"; do
  grep -qxF "$line" "$scratch/check.out" || fail "VTXStudio --check did not report \"$line\": $(cat "$scratch/check.out")"
done
# File > Examples finds the example scripts in the installed data folder.
grep -qE "^examples: $root/share/vtx-studio/examples \([0-9]+ scripts\)$" "$scratch/check.out" ||
  fail "VTXStudio --check did not find the installed examples: $(cat "$scratch/check.out")"

# The desktop entry opens files in the installed IDE and claims the type the MIME file declares for *.sc.
desktop=$root/share/applications/vtx-studio.desktop
grep -qx 'Exec=VTXStudio %F' "$desktop" || fail "the desktop entry does not open its files in VTXStudio"
grep -qx 'MimeType=text/x-vtx-script;' "$desktop" || fail "the desktop entry does not claim text/x-vtx-script"
grep -qx 'Icon=vtx-studio' "$desktop" || fail "the desktop entry does not name the installed icon"
if command -v update-mime-database >/dev/null; then
  # Beside the system's own types, which also claim *.sc.
  mime=$scratch/mime
  mkdir -p "$mime/packages"
  cp "$root/share/mime/packages/vtx-studio.xml" "$mime/packages/"
  [ -f /usr/share/mime/packages/freedesktop.org.xml ] && cp /usr/share/mime/packages/freedesktop.org.xml "$mime/packages/"
  update-mime-database "$mime" || fail "the MIME file does not load"
  grep -q '^[0-9]*:text/x-vtx-script:\*\.sc$' "$mime/globs2" || fail "*.sc is not a VTX script"
  sort -rn "$mime/globs2" | grep ':\*\.sc$' | head -n 1 | grep -q 'text/x-vtx-script' ||
    fail "*.sc is given to another type first"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
fi
echo "installed tree checked"
