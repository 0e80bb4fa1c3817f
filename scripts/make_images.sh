#!/usr/bin/env bash
# Draws the packaged controller sprites (Textures/Controllers/{Modern,Arcade,Joy}), the ROM
# language flags (Textures/Flags) and the title covers (Cover/Cover1..3) with ImageMagick. The images are committed; run this again
# after changing a look. The sprite lists (PathString*.txt) name the files in the order the
# touch layout reads them, so keep the names below in step with them.
set -euo pipefail

here="$(cd "$(dirname "$0")/../resources/Textures" && pwd)"
ctl="$here/Controllers"
covers="$(cd "$here/.." && pwd)/Cover"
IM=/usr/bin/convert  # /usr/local/bin/convert may be a stand-in
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
STRIP=(-strip -define png:exclude-chunks=date,time)
flags="$here/Flags"
mkdir -p "$ctl/Modern" "$ctl/Arcade" "$ctl/Joy" "$covers" "$flags"

# ---- modern: flat dark shapes with a white rim, inverted when pressed, translucent

modern_button() {  # label file pressed pointsize
    local label=$1 file=$2 pressed=$3 pt=$4 fill='rgb(34,38,48)' ink=white
    if [ "$pressed" = 1 ]; then fill=white ink='rgb(34,38,48)'; fi
    "$IM" -size 128x128 xc:none \
        -fill white -draw "circle 64,64 64,4" \
        -fill "$fill" -draw "circle 64,64 64,11" \
        -font "$FONT" -pointsize "$pt" -fill "$ink" -gravity center -annotate +0+0 "$label" \
        -channel A -evaluate multiply 0.85 +channel "${STRIP[@]}" "PNG32:$file"
}

modern_start() {  # file pressed
    local file=$1 pressed=$2 fill='rgb(34,38,48)' ink=white
    if [ "$pressed" = 1 ]; then fill=white ink='rgb(34,38,48)'; fi
    "$IM" -size 176x80 xc:none \
        -fill white -draw "roundrectangle 4,8 171,71 32,32" \
        -fill "$fill" -draw "roundrectangle 10,14 165,65 26,26" \
        -font "$FONT" -pointsize 28 -fill "$ink" -gravity center -annotate +0+0 "START" \
        -channel A -evaluate multiply 0.85 +channel "${STRIP[@]}" "PNG32:$file"
}

# ---- arcade: glossy coloured buttons in a black bezel, pushed in when pressed, opaque

arcade_button() {  # label file face rim pressedface pressed pointsize
    local label=$1 file=$2 face=$3 rim=$4 down=$5 pressed=$6 pt=$7
    if [ "$pressed" = 1 ]; then
        "$IM" -size 128x128 xc:none \
            -fill 'rgb(18,18,20)' -draw "circle 64,64 64,2" \
            -fill "$rim" -draw "circle 64,64 64,10" \
            -fill "$down" -draw "circle 64,67 64,19" \
            -font "$FONT" -pointsize "$pt" -stroke 'rgba(0,0,0,0.55)' -strokewidth 2 \
            -fill 'rgb(235,235,235)' -gravity center -annotate +0+4 "$label" \
            "${STRIP[@]}" "PNG32:$file"
    else
        "$IM" -size 128x128 xc:none \
            -fill 'rgb(18,18,20)' -draw "circle 64,64 64,2" \
            -fill "$rim" -draw "circle 64,64 64,10" \
            -fill "$face" -draw "circle 64,59 64,14" \
            -fill 'rgba(255,255,255,0.35)' -draw "ellipse 50,38 24,11 0,360" \
            -font "$FONT" -pointsize "$pt" -stroke 'rgba(0,0,0,0.55)' -strokewidth 2 \
            -fill white -gravity center -annotate +0-4 "$label" \
            "${STRIP[@]}" "PNG32:$file"
    fi
}

arcade_start() {  # file pressed
    local file=$1 pressed=$2 face='rgb(196,200,206)' dy=-3
    if [ "$pressed" = 1 ]; then face='rgb(140,144,150)' dy=+2; fi
    "$IM" -size 176x80 xc:none \
        -fill 'rgb(18,18,20)' -draw "roundrectangle 2,6 173,73 20,20" \
        -fill "$face" -draw "roundrectangle 10,14 165,65 14,14" \
        -font "$FONT" -pointsize 28 -fill 'rgb(30,30,34)' -gravity center \
        -annotate "+0${dy}" "START" "${STRIP[@]}" "PNG32:$file"
}

# ---- d-pad: a cross of two 80-wide arms on 256 x 256; the pressed arms lit

# Arm insets and arrow triangles, by direction.
declare -A ARM=([up]="94,14 162,96" [down]="94,160 162,242" [left]="14,94 96,162" [right]="160,94 242,162")
declare -A ARROW=([up]="128,30 104,62 152,62" [down]="128,226 104,194 152,194"
                  [left]="30,128 62,104 62,152" [right]="226,128 194,104 194,152")

dpad() {  # file rim body arrow litbody litarrow alpha dirs...
    local file=$1 rim=$2 body=$3 arrow=$4 lit=$5 litarrow=$6 alpha=$7
    shift 7
    local args=(-size 256x256 xc:none
        -fill "$rim" -draw "roundrectangle 82,2 174,254 18,18" -draw "roundrectangle 2,82 254,174 18,18"
        -fill "$body" -draw "roundrectangle 88,8 168,248 14,14" -draw "roundrectangle 8,88 248,168 14,14"
        -fill "$rim" -draw "circle 128,128 128,112")
    local d
    for d in up down left right; do
        local on=0 x
        for x in "$@"; do [ "$x" = "$d" ] && on=1; done
        if [ $on = 1 ]; then
            args+=(-fill "$lit" -draw "roundrectangle ${ARM[$d]} 10,10" -fill "$litarrow")
        else
            args+=(-fill "$arrow")
        fi
        args+=(-draw "polygon ${ARROW[$d]}")
    done
    "$IM" "${args[@]}" -channel A -evaluate multiply "$alpha" +channel "${STRIP[@]}" "PNG32:$file"
}

dpad_set() {  # folder rim body arrow lit litarrow alpha
    local f=$1
    shift
    dpad "$f/dpad.png" "$@"
    dpad "$f/dpad_up.png" "$@" up
    dpad "$f/dpad_down.png" "$@" down
    dpad "$f/dpad_left.png" "$@" left
    dpad "$f/dpad_right.png" "$@" right
    dpad "$f/dpad_up_left.png" "$@" up left
    dpad "$f/dpad_up_right.png" "$@" up right
    dpad "$f/dpad_down_left.png" "$@" down left
    dpad "$f/dpad_down_right.png" "$@" down right
}

dpad_set "$ctl/Modern" white 'rgb(34,38,48)' white white 'rgb(34,38,48)' 0.85
dpad_set "$ctl/Arcade" 'rgb(18,18,20)' 'rgb(62,62,70)' 'rgb(200,200,206)' 'rgb(214,48,49)' white 1

# ---- buttons: label, arcade face, rim and pressed face

declare -a NAMES=(a b c x y z c1 c2 c3)
declare -A LABEL=([a]=A [b]=B [c]=C [x]=X [y]=Y [z]=Z [c1]="B+C" [c2]="A+B" [c3]="A+C")
declare -A FACE=([a]='rgb(222,56,56)' [b]='rgb(244,200,30)' [c]='rgb(46,184,104)'
                 [x]='rgb(52,136,200)' [y]='rgb(150,80,184)' [z]='rgb(238,134,40)'
                 [c1]='rgb(140,150,152)' [c2]='rgb(140,150,152)' [c3]='rgb(140,150,152)')
declare -A RIM=([a]='rgb(140,24,24)' [b]='rgb(160,124,8)' [c]='rgb(20,110,56)'
                [x]='rgb(24,80,126)' [y]='rgb(90,40,112)' [z]='rgb(150,76,14)'
                [c1]='rgb(80,88,90)' [c2]='rgb(80,88,90)' [c3]='rgb(80,88,90)')
declare -A DOWN=([a]='rgb(176,38,38)' [b]='rgb(200,160,20)' [c]='rgb(32,146,80)'
                 [x]='rgb(38,106,160)' [y]='rgb(118,60,146)' [z]='rgb(196,106,26)'
                 [c1]='rgb(108,116,118)' [c2]='rgb(108,116,118)' [c3]='rgb(108,116,118)')

for n in "${NAMES[@]}"; do
    pt=64
    [ ${#LABEL[$n]} -gt 1 ] && pt=34
    modern_button "${LABEL[$n]}" "$ctl/Modern/btn_$n.png" 0 "$pt"
    modern_button "${LABEL[$n]}" "$ctl/Modern/btn_${n}_pressed.png" 1 "$pt"
    arcade_button "${LABEL[$n]}" "$ctl/Arcade/btn_$n.png" "${FACE[$n]}" "${RIM[$n]}" "${DOWN[$n]}" 0 "$pt"
    arcade_button "${LABEL[$n]}" "$ctl/Arcade/btn_${n}_pressed.png" "${FACE[$n]}" "${RIM[$n]}" "${DOWN[$n]}" 1 "$pt"
done
modern_start "$ctl/Modern/btn_start.png" 0
modern_start "$ctl/Modern/btn_start_pressed.png" 1
arcade_start "$ctl/Arcade/btn_start.png" 0
arcade_start "$ctl/Arcade/btn_start_pressed.png" 1

# ---- joystick: a ring with direction marks, and a ball-top knob

"$IM" -size 256x256 xc:none \
    -fill 'rgba(20,20,24,0.6)' -stroke 'rgb(200,200,206)' -strokewidth 6 -draw "circle 128,128 128,6" \
    -fill none -stroke 'rgba(200,200,206,0.5)' -strokewidth 3 -draw "circle 128,128 128,64" \
    -stroke none -fill 'rgb(200,200,206)' \
    -draw "polygon 128,18 114,36 142,36" -draw "polygon 128,238 114,220 142,220" \
    -draw "polygon 18,128 36,114 36,142" -draw "polygon 238,128 220,114 220,142" \
    "${STRIP[@]}" "PNG32:$ctl/Joy/joystick_ring.png"
"$IM" -size 128x128 xc:none \
    -fill 'rgba(0,0,0,0.35)' -draw "circle 66,70 66,10" \
    -fill 'rgb(140,24,24)' -draw "circle 64,64 64,6" \
    -fill 'rgb(222,56,56)' -draw "circle 64,60 64,12" \
    -fill 'rgba(255,255,255,0.4)' -draw "ellipse 50,40 22,12 0,360" \
    "${STRIP[@]}" "PNG32:$ctl/Joy/joystick_knob.png"

# ---- ROM language flags, 96 x 64, with a thin dark rim

flag() {  # file draw-arguments...
    local file=$1
    shift
    "$IM" -size 96x64 xc:white "$@" \
        -fill none -stroke 'rgba(0,0,0,0.45)' -strokewidth 2 -draw "rectangle 0,0 95,63" \
        "${STRIP[@]}" "PNG32:$file"
}
stars() {  # cx cy radius count: dots on a ring
    local cx=$1 cy=$2 r=$3 n=$4 i out=""
    for ((i = 0; i < n; i++)); do
        out+=$(awk -v cx="$cx" -v cy="$cy" -v r="$r" -v i="$i" -v n="$n" 'BEGIN {
            a = 6.2831853 * i / n; x = cx + r * sin(a); y = cy - r * cos(a);
            printf "circle %.1f,%.1f %.1f,%.1f ", x, y, x + 2.6, y }')
    done
    echo "$out"
}
flag "$flags/flag_en.png" -fill 'rgb(1,33,105)' -draw "rectangle 0,0 95,63" \
    -stroke white -strokewidth 12 -draw "line 0,0 95,63" -draw "line 95,0 0,63" \
    -stroke 'rgb(200,16,46)' -strokewidth 4 -draw "line 0,0 95,63" -draw "line 95,0 0,63" \
    -stroke none -fill white -draw "rectangle 38,0 57,63" -draw "rectangle 0,22 95,41" \
    -fill 'rgb(200,16,46)' -draw "rectangle 42,0 53,63" -draw "rectangle 0,26 95,37"
us_stripes="" us_stars=""
for i in 0 2 4 6 8 10 12; do
    us_stripes+="rectangle 0,$((i * 64 / 13)) 95,$(((i + 1) * 64 / 13 - 1)) "
done
for y in 6 14 22 30; do for x in 6 16 26 36; do us_stars+="circle $x,$y $((x + 2)),$y "; done; done
flag "$flags/flag_us.png" -fill 'rgb(178,34,52)' -draw "$us_stripes" \
    -fill 'rgb(60,59,110)' -draw "rectangle 0,0 41,34" -fill white -draw "$us_stars"
flag "$flags/flag_fr.png" -fill 'rgb(0,35,149)' -draw "rectangle 0,0 31,63" \
    -fill 'rgb(237,41,57)' -draw "rectangle 64,0 95,63"
flag "$flags/flag_de.png" -fill black -draw "rectangle 0,0 95,21" \
    -fill 'rgb(221,0,0)' -draw "rectangle 0,21 95,42" -fill 'rgb(255,206,0)' -draw "rectangle 0,42 95,63"
flag "$flags/flag_es.png" -fill 'rgb(198,11,30)' -draw "rectangle 0,0 95,63" \
    -fill 'rgb(255,196,0)' -draw "rectangle 0,16 95,47"
flag "$flags/flag_eu.png" -fill 'rgb(0,51,153)' -draw "rectangle 0,0 95,63" \
    -fill 'rgb(255,204,0)' -draw "$(stars 48 32 20 12)"
flag "$flags/flag_jp.png" -fill 'rgb(188,0,45)' -draw "circle 48,32 48,13"

# ---- covers of the three titles (JPEG, as the chooser's covers are packaged)

cover() {  # file title top bottom
    "$IM" -size 240x320 "gradient:$3-$4" \
        -fill 'rgba(255,255,255,0.18)' -draw "polygon 120,70 178,170 120,270 62,170" \
        -fill none -stroke 'rgba(255,255,255,0.8)' -strokewidth 4 -draw "rectangle 10,10 229,309" \
        -stroke none -font "$FONT" -pointsize 34 -fill white -gravity north -annotate +0+24 "$2" \
        -strip -quality 88 "JPEG:$1"
}
cover "$covers/Cover1.jpg" "DRAVIK" 'rgb(30,60,140)' 'rgb(10,16,40)'
cover "$covers/Cover2.jpg" "DRAVIK II" 'rgb(140,40,30)' 'rgb(40,10,10)'
cover "$covers/Cover3.jpg" "DRAVIK III" 'rgb(30,120,70)' 'rgb(8,36,20)'
