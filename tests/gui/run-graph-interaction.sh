#!/bin/sh
# Usage: run-graph-interaction.sh BUILD_DIR SOURCE_DIR OUT_DIR
# The real program on a virtual screen of 1280 x 1024, driven by xdotool.
set -e
mkdir -p "$3"
exec xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 "$2/tests/gui/graph_interaction.py" "$1" "$2" "$3"
