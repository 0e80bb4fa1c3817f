#!/usr/bin/env bash
# Draws the advertised games' images for the promotion server of the tests: for each game an
# icon (256 x 256 PNG) and a key-art image (1920 x 1080 JPEG).
#   make_ad_images.sh OUTPUT_FOLDER
set -euo pipefail
out=$1
IM=/usr/bin/convert  # /usr/local/bin/convert may be a stand-in
BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
BOOK=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
STRIP=(-strip -define png:exclude-chunks=date,time)
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ---- Comet Harbor: a harbour town under a night sky with a comet

"$IM" -size 1920x1080 gradient:'#070a24'-'#3b2370' "$tmp/sky.png"
"$IM" -size 1920x1080 xc:black -seed 11 +noise Random -channel G -separate +channel \
    -threshold 99.88% -morphology Dilate Disk:1 -blur 0x0.6 "$tmp/stars.png"
"$IM" -size 1920x1080 xc:none \
    -fill '#ffe9b0' -draw "polygon 1650,440 1672,420 700,760 690,780" -blur 0x16 \
    -fill '#fff6da' -draw "circle 1664,430 1664,404" -blur 0x3 "$tmp/comet.png"
"$IM" -size 1920x1080 xc:none -fill '#120d2b' \
    -draw "polygon 0,1080 0,760 140,760 140,700 220,700 220,640 300,640 300,720 420,720 420,600 470,560 520,600 520,740 660,740 660,680 760,680 760,1080" \
    -draw "polygon 1200,1080 1200,720 1290,720 1290,650 1380,650 1380,700 1500,700 1500,580 1560,540 1620,580 1620,760 1760,760 1760,690 1920,690 1920,1080" \
    -fill '#ffcf6b' \
    -draw "rectangle 170,730 190,750" -draw "rectangle 250,670 268,690" -draw "rectangle 450,630 466,650" \
    -draw "rectangle 480,680 496,700" -draw "rectangle 700,710 718,728" -draw "rectangle 1320,680 1338,698" \
    -draw "rectangle 1530,610 1546,630" -draw "rectangle 1580,660 1596,680" -draw "rectangle 1800,720 1818,738" \
    "$tmp/town.png"
"$IM" -size 1920x1080 gradient:'#1b2a6b'-'#050716' \( -size 1920x1080 xc:black \) \
    -compose over -composite "$tmp/water.png"
"$IM" "$tmp/sky.png" "$tmp/stars.png" -compose screen -composite \
    "$tmp/comet.png" -compose over -composite "$tmp/town.png" -compose over -composite \
    -fill '#0b1033' -draw "rectangle 0,900 1920,1080" \
    -fill '#ffcf6b28' -draw "rectangle 172,920 188,1040" -draw "rectangle 452,912 468,1050" \
    -draw "rectangle 1322,915 1338,1045" -draw "rectangle 1532,905 1548,1055" \
    -font "$BOLD" -pointsize 150 -fill '#00000090' -gravity north -annotate +6+126 'COMET HARBOR' \
    -fill '#fff3d6' -annotate +0+120 'COMET HARBOR' \
    -font "$BOOK" -pointsize 48 -fill '#ffcf6bd0' -annotate +0+300 'Chart the night. Guide the ships home.' \
    -quality 88 "${STRIP[@]}" "$out/comet_main.jpg"
"$IM" -size 256x256 xc:none -fill white -draw "roundrectangle 0,0 255,255 48,48" "$tmp/mask.png"
"$IM" -size 256x256 gradient:'#2b1c66'-'#070a24' \
    -fill '#ffe9b0' -draw "polygon 200,40 214,52 60,200 52,194" -blur 0x1 \
    -fill '#fff6da' -draw "circle 206,46 206,28" \
    -fill '#120d2b' -draw "polygon 0,256 0,190 40,190 40,160 80,160 80,130 100,115 120,130 120,180 170,180 170,150 256,150 256,256" \
    -fill '#ffcf6b' -draw "rectangle 52,170 60,178" -draw "rectangle 96,140 104,148" -draw "rectangle 190,165 198,173" \
    "$tmp/mask.png" -compose copy_opacity -composite "${STRIP[@]}" "PNG32:$out/comet_icon.png"

# ---- Mossback Run: a turtle racing across green hills

"$IM" -size 1920x1080 gradient:'#8fe3ff'-'#e9fbe0' \
    -fill '#fff7b0' -draw "circle 1560,230 1560,120" \
    -fill '#6cc24a' -draw "ellipse 420,1180 900,520 0,360" \
    -fill '#4aa63a' -draw "ellipse 1500,1220 1000,560 0,360" \
    -fill '#2f7d2c' -draw "ellipse 900,1300 1300,440 0,360" \
    -fill '#ffffffd0' -draw "ellipse 300,470 150,46 0,360" -draw "ellipse 410,450 110,52 0,360" \
    -draw "ellipse 1280,500 130,40 0,360" -draw "ellipse 1380,480 90,44 0,360" \
    -fill '#5b3a1e' -draw "ellipse 960,820 210,130 180,360" \
    -fill '#8a5a2b' -draw "ellipse 960,812 180,104 180,360" \
    -stroke '#5b3a1e' -strokewidth 6 -fill none \
    -draw "polyline 860,812 900,760 1020,760 1060,812" -draw "line 900,760 880,730" \
    -draw "line 1020,760 1040,730" -draw "line 960,760 960,708" -stroke none \
    -fill '#a8d86a' -draw "ellipse 1200,780 64,52 0,360" \
    -fill '#1d1d1d' -draw "circle 1216,768 1216,756" \
    -fill '#a8d86a' -draw "ellipse 850,840 40,28 0,360" -draw "ellipse 1080,840 40,28 0,360" \
    -fill '#ffffffb0' -draw "roundrectangle 560,744 700,756 6,6" -draw "roundrectangle 600,784 720,796 6,6" \
    -draw "roundrectangle 520,704 660,716 6,6" \
    -font "$BOLD" -pointsize 150 -gravity north -stroke '#2f7d2c' -strokewidth 16 -fill '#2f7d2c' \
    -annotate +0+120 'MOSSBACK RUN' -stroke none -fill white -annotate +0+120 'MOSSBACK RUN' \
    -font "$BOOK" -pointsize 48 -fill '#1f4d1d' -annotate +0+300 'Slow and steady? Not this time.' \
    -quality 88 "${STRIP[@]}" "$out/moss_main.jpg"
"$IM" -size 256x256 gradient:'#8fe3ff'-'#6cc24a' \
    -fill '#2f7d2c' -draw "ellipse 128,300 220,110 0,360" \
    -fill '#5b3a1e' -draw "ellipse 118,176 78,54 180,360" \
    -fill '#8a5a2b' -draw "ellipse 118,172 66,44 180,360" \
    -fill '#a8d86a' -draw "ellipse 206,160 26,22 0,360" \
    -fill '#1d1d1d' -draw "circle 212,155 212,150" \
    "$tmp/mask.png" -compose copy_opacity -composite "${STRIP[@]}" "PNG32:$out/moss_icon.png"

# ---- Tidewright: a sailing ship on a stormy sea

"$IM" -size 1920x1080 gradient:'#1f4e79'-'#9ed8e6' \
    -fill '#ffffff30' -draw "ellipse 500,200 420,70 0,360" -draw "ellipse 1400,260 520,90 0,360" \
    -fill '#0f3b5c' -draw "path 'M 0,700 Q 240,640 480,700 T 960,700 T 1440,700 T 1920,700 L 1920,1080 L 0,1080 Z'" \
    -fill '#15557f' -draw "path 'M 0,800 Q 240,740 480,800 T 960,800 T 1440,800 T 1920,800 L 1920,1080 L 0,1080 Z'" \
    -fill '#3a2414' -draw "polygon 760,700 1160,700 1100,780 820,780" \
    -fill '#2a1a0e' -draw "rectangle 955,380 967,700" -draw "rectangle 1060,450 1070,700" \
    -fill '#f4ecd8' -draw "polygon 970,392 970,660 1050,660" -draw "polygon 952,420 952,660 800,660" \
    -draw "polygon 1076,462 1076,660 1170,660" \
    -stroke '#10324f' -strokewidth 7 -fill none \
    -draw "polyline 380,330 410,350 440,330" -draw "polyline 470,380 494,396 518,380" \
    -draw "polyline 1450,420 1476,438 1502,420" -stroke none \
    -fill '#c0392b' -draw "polygon 967,360 967,390 1010,375" \
    -fill '#1c6e9e' -draw "path 'M 0,880 Q 240,820 480,880 T 960,880 T 1440,880 T 1920,880 L 1920,1080 L 0,1080 Z'" \
    -font "$BOLD" -pointsize 150 -fill '#0a2a4490' -gravity north -annotate +6+126 'TIDEWRIGHT' \
    -fill '#fffaf0' -annotate +0+120 'TIDEWRIGHT' \
    -font "$BOOK" -pointsize 48 -fill '#0a2a44' -annotate +0+300 'Build your fleet. Rule the seven seas.' \
    -quality 88 "${STRIP[@]}" "$out/tide_main.jpg"
"$IM" -size 256x256 gradient:'#1f4e79'-'#9ed8e6' \
    -fill '#1c6e9e' -draw "path 'M 0,190 Q 32,170 64,190 T 128,190 T 192,190 T 256,190 L 256,256 L 0,256 Z'" \
    -fill '#3a2414' -draw "polygon 70,180 190,180 174,204 86,204" \
    -fill '#2a1a0e' -draw "rectangle 124,60 130,180" \
    -fill '#f4ecd8' -draw "polygon 133,66 133,168 196,164" -draw "polygon 121,80 121,168 64,164" \
    -fill '#c0392b' -draw "polygon 130,48 130,62 150,55" \
    "$tmp/mask.png" -compose copy_opacity -composite "${STRIP[@]}" "PNG32:$out/tide_icon.png"
