#!/usr/bin/env bash
# Draws the radio buttons of the proxy dialog (16 x 16) with ImageMagick; writes into skin/.
set -euo pipefail
cd "$(dirname "$0")/.."
line='#9FB1C6'
orange='#F08C00'
convert -size 16x16 xc:none -fill white -stroke "$line" -strokewidth 1 \
    -draw "circle 8,8 8,1.5" -strip radio.png
convert -size 16x16 xc:none -fill white -stroke "$orange" -strokewidth 1.5 \
    -draw "circle 8,8 8,1.5" -fill "$orange" -stroke none -draw "circle 8,8 8,4.5" -strip radio_ac.png
