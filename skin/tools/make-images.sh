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
# Check boxes (30 x 30, as the windows place them: a 17-pixel box in the middle, so that the
# image is drawn at its own size and the text padding of 34 leaves a small gap after the box).
convert -size 30x30 xc:none -fill white -stroke "$line" -strokewidth 1 \
    -draw "roundrectangle 6.5,6.5 23.5,23.5 3,3" -strip check_box.png
convert -size 30x30 xc:none -fill "$orange" -stroke "$orange" -strokewidth 1 \
    -draw "roundrectangle 6.5,6.5 23.5,23.5 3,3" -fill none -stroke white -strokewidth 2.5 \
    -draw "polyline 10.5,15.5 13.5,18.5 19.5,11.5" -strip check_box_ac.png
# The iPhone panel of the app page (200 x 200); the Android QR image comes from the server.
convert -size 200x200 xc:'#F4F7FB' -stroke '#D3DBE5' -fill none -draw 'rectangle 0,0 199,199' +stroke \
    -font /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc -fill "$navy" -pointsize 16 \
    -gravity center -annotate +0-14 'iPhone 版' -fill '#6B7785' -pointsize 12 \
    -annotate +0+14 '请在 App Store 搜索 LUDORA' -strip bciphone.png
# Chart pillar (a vertical gradient the histogram stretches) and its shadow.
convert -size 24x64 gradient:'#F5A623'-"$orange" -strip chart_pillar.png
convert -size 8x8 xc:'#D3DBE5' -strip chart_shadow.png
