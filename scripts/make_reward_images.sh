#!/usr/bin/env bash
# Draws the in-game rewards' pictures (UI/Reward_MC: one more continue or life; UI/Reward_MSA:
# one more special attack or a character switch) and the character chooser's portraits
# (UI/Character_0..3) with ImageMagick. The images are committed; run this again after
# changing a look. The same bytes come out on every run.
set -euo pipefail

ui="$(cd "$(dirname "$0")/../resources" && pwd)/UI"
IM=/usr/bin/convert  # /usr/local/bin/convert may be a stand-in
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
STRIP=(-strip -define png:exclude-chunks=date,time)
mkdir -p "$ui"

badge() {  # file inner outer rim -- then drawing arguments for the emblem
    local file=$1 inner=$2 outer=$3 rim=$4
    shift 4
    "$IM" -size 256x256 xc:none \
        \( -size 232x232 "radial-gradient:$inner-$outer" \) -gravity center -compose over \
        -composite \
        \( -size 256x256 xc:none -fill white -draw "circle 128,128 128,12" \) \
        -compose DstIn -composite -compose over \
        -fill none -stroke "$rim" -strokewidth 10 -draw "circle 128,128 128,17" \
        -stroke none "$@" "${STRIP[@]}" "PNG32:$file"
}

# One more continue: a heart with "+1".
badge "$ui/Reward_MC.png" 'rgb(92,214,168)' 'rgb(16,112,96)' 'rgb(236,250,244)' \
    -fill 'rgba(0,0,0,0.25)' \
    -draw "path 'M 128,206 C 60,160 44,118 62,92 C 80,66 116,70 128,98 C 140,70 176,66 194,92 C 212,118 196,160 128,206 Z'" \
    -fill 'rgb(255,92,112)' \
    -draw "path 'M 128,198 C 60,152 44,110 62,84 C 80,58 116,62 128,90 C 140,62 176,58 194,84 C 212,110 196,152 128,198 Z'" \
    -fill 'rgba(255,255,255,0.45)' -draw "ellipse 88,98 16,10 -30,330" \
    -font "$FONT" -pointsize 58 -fill white -stroke 'rgba(120,20,40,0.6)' -strokewidth 2 \
    -gravity center -annotate +0-2 "+1"

# One more special attack: a lightning bolt in a burst.
badge "$ui/Reward_MSA.png" 'rgb(255,196,84)' 'rgb(200,72,24)' 'rgb(255,244,220)' \
    -fill 'rgba(255,255,255,0.22)' \
    -draw "polygon 128,34 144,96 204,70 164,122 222,150 156,156 170,218 128,172 86,218 100,156 34,150 92,122 52,70 112,96" \
    -fill 'rgba(0,0,0,0.25)' -draw "polygon 146,50 92,140 126,140 106,214 170,114 134,114 158,50" \
    -fill 'rgb(255,248,200)' -stroke 'rgb(150,60,10)' -strokewidth 3 \
    -draw "polygon 142,44 88,134 122,134 102,208 166,108 130,108 154,44"

# The chooser's four characters: a coloured card with a silhouette and the initial.
portrait() {  # file top bottom initial
    "$IM" -size 200x240 "gradient:$2-$3" \
        -fill 'rgba(255,255,255,0.16)' -draw "circle 100,96 100,30" \
        -fill 'rgba(10,12,20,0.55)' -draw "circle 100,92 100,56" \
        -draw "ellipse 100,220 70,62 180,360" \
        -font "$FONT" -pointsize 44 -fill white -stroke 'rgba(0,0,0,0.35)' -strokewidth 2 \
        -gravity center -annotate +0-24 "$4" \
        -stroke none -fill none -stroke 'rgba(255,255,255,0.7)' -strokewidth 4 \
        -draw "rectangle 4,4 195,235" \
        "${STRIP[@]}" "PNG32:$1"
}
portrait "$ui/Character_0.png" 'rgb(64,120,220)' 'rgb(18,32,80)' R
portrait "$ui/Character_1.png" 'rgb(220,80,120)' 'rgb(80,18,48)' V
portrait "$ui/Character_2.png" 'rgb(60,180,120)' 'rgb(14,64,40)' T
portrait "$ui/Character_3.png" 'rgb(230,150,50)' 'rgb(96,48,10)' O
