#!/bin/sh
# Opens a script with a misspelt name in headless Neovim with tests/lsp/nvim_init.lua and checks
# that the diagnostic `vtx lsp` published names it at its place.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'main()\n{\n    int count;\n    cuont = 1;\n}\n' > "$work/count.sc"
export VTX_LSP_OUT="$work/diagnostics"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache"
cd "$work"
timeout 120 nvim --headless --clean -u "$here/nvim_init.lua" count.sc
cat "$VTX_LSP_OUT"
grep -q "^4:5: error 6: .*'cuont'" "$VTX_LSP_OUT"
