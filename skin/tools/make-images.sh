#!/usr/bin/env bash
# Draws the skin's small images with ImageMagick. Run from anywhere; writes into skin/.
set -euo pipefail
cd "$(dirname "$0")/.."
navy='#12355B'
line='#9FB1C6'
orange='#F08C00'
# Expand / collapse buttons of section headers (16 x 16).
convert -size 16x16 xc:none -fill white -stroke "$line" -strokewidth 1 \
    -draw "roundrectangle 0.5,0.5 15.5,15.5 3,3" -stroke "$navy" -strokewidth 2 \
    -draw "line 4,8 12,8" -draw "line 8,4 8,12" -strip btn_add.png
convert -size 16x16 xc:none -fill white -stroke "$line" -strokewidth 1 \
    -draw "roundrectangle 0.5,0.5 15.5,15.5 3,3" -stroke "$navy" -strokewidth 2 \
    -draw "line 4,8 12,8" -strip btn_minus.png
# Check boxes (16 x 16).
convert -size 16x16 xc:none -fill white -stroke "$line" -strokewidth 1 \
    -draw "roundrectangle 1.5,1.5 14.5,14.5 3,3" -strip check_box.png
convert -size 16x16 xc:none -fill "$orange" -stroke "$orange" -strokewidth 1 \
    -draw "roundrectangle 1.5,1.5 14.5,14.5 3,3" -fill none -stroke white -strokewidth 2 \
    -draw "polyline 4.5,8.5 7,11 11.5,5.5" -strip check_box_ac.png
