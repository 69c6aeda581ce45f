#!/bin/sh
# Starts Ludora from the user's own data folder: the program keeps its settings (proxy, last
# server, version) in the folder it is started from, and the program folder is not the user's
# to write. The program itself, its skin and its help pages live together in lib/ludora.
set -e
here=$(dirname "$(readlink -f "$0")")
data="${XDG_DATA_HOME:-$HOME/.local/share}/ludora"
mkdir -p "$data"
cd "$data"
exec "$here/../lib/ludora/ludora" "$@"
