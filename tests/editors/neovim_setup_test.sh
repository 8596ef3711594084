#!/usr/bin/env bash
# The Neovim set-up of the help page "Scripts in other editors", run as it is written there: a
# headless Neovim with only that init.lua opens a script; the file type must be vtx and the
# language server started must be `vtx lsp` (a stand-in vtx early in PATH records how it was run and reads
# its input until Neovim ends).
#
#   neovim_setup_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The first Lua block of the page's Neovim section, with the entities the page uses decoded.
sed -n '/<h2 id="neovim"/,/<h2 /p' "$source_dir/docs/help/editors.html" |
  awk '/<pre>/ && !done { inside = 1; sub(/.*<pre>/, "") } inside { if (sub(/<\/pre>.*/, "")) { print; inside = 0; done = 1 } else print }' |
  sed -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e "s/&#39;/'/g" -e 's/&amp;/\&/g' >"$scratch/init.lua"
grep -q "vim.filetype.add" "$scratch/init.lua" || { echo "no Neovim set-up found on the page" >&2; exit 1; }

mkdir -p "$scratch/bin" "$scratch/home"
cat >"$scratch/bin/vtx" <<STANDIN
#!/bin/sh
echo "\$@" >>"$scratch/started"
exec cat >/dev/null
STANDIN
chmod +x "$scratch/bin/vtx"
printf 'main() {\n}\n' >"$scratch/a.sc"
printf 'main() {\n}\n' >"$scratch/b.sc"

# Two scripts opened one after the other: one server for both.
filetype=$(cd "$scratch" && HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_STATE_HOME=$scratch/home/.state \
  XDG_DATA_HOME=$scratch/home/.data PATH="$scratch/bin:$PATH" timeout 60 nvim --headless -n -i NONE -u "$scratch/init.lua" \
  -c 'edit b.sc' -c 'sleep 300m' -c 'lua io.stdout:write(vim.bo.filetype .. " " .. vim.bo.commentstring)' -c 'qa!' a.sc 2>&1)
[ "$filetype" = "vtx /* %s */" ] || { echo "file type and comment string of a .sc file: '$filetype', not 'vtx /* %s */'" >&2; exit 1; }
[ -f "$scratch/started" ] || { echo "Neovim started no vtx" >&2; exit 1; }
started=$(cat "$scratch/started")
[ "$started" = "lsp" ] || { echo "Neovim ran vtx as: '$started', not once as 'vtx lsp'" >&2; exit 1; }
echo "Neovim set-up: *.sc is vtx, vtx lsp started"
