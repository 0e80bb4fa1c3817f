#!/usr/bin/env bash
# Draws the main menu's packaged art with ImageMagick: each title's logo (Logo/logo1..3) and
# its background clip (StreamingAssets/Video/StartMenuVideo1..3.mp4.clip, a slow pan to and fro over a
# ridge under a night sky, in the title's cover colours). The images are committed; run this
# again after changing a look.
set -euo pipefail

res="$(cd "$(dirname "$0")/../resources" && pwd)"
IM=/usr/bin/convert  # /usr/local/bin/convert may be a stand-in
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
STRIP=(-strip -define png:exclude-chunks=date,time)
mkdir -p "$res/Logo" "$res/StreamingAssets/Video"

logo() {  # file title accent
    "$IM" -size 720x200 xc:none \
        -font "$FONT" -pointsize 112 -gravity center \
        -fill 'rgba(0,0,0,0.55)' -annotate +6+8 "$2" \
        -stroke "$3" -strokewidth 10 -fill "$3" -annotate +0+0 "$2" \
        -stroke none -fill white -annotate +0+0 "$2" \
        -fill "$3" -draw "rectangle 150,178 570,186" \
        "${STRIP[@]}" "PNG32:$1"
}
logo "$res/Logo/logo1.png" "DRAVIK" 'rgb(60,110,220)'
logo "$res/Logo/logo2.png" "DRAVIK II" 'rgb(210,70,50)'
logo "$res/Logo/logo3.png" "DRAVIK III" 'rgb(50,170,100)'

# A ridge line of points across `w` pixels, shifted by `shift`, as a closed polygon.
ridge() {  # width height base amplitude period shift
    awk -v w="$1" -v h="$2" -v b="$3" -v a="$4" -v p="$5" -v s="$6" 'BEGIN {
        printf "polygon 0,%d", h
        for (x = 0; x <= w; x += 8) {
            y = b - a * (0.6 * sin((x + s) / p) + 0.4 * sin((x + s) / (p * 0.37) + 1.3))
            printf " %d,%d", x, y
        }
        printf " %d,%d", w, h
    }'
}

clip() {  # index top bottom far near
    local dir="$res/StreamingAssets/Video" n=$1 frames=12 w=640 h=360
    local list="$dir/StartMenuVideo$n.mp4.clip"
    echo "fps 6" >"$list"
    for ((f = 0; f < frames; f++)); do
        local name="StartMenuVideo$n/$(printf %02d "$f").png"
        mkdir -p "$dir/StartMenuVideo$n"
        local stars=""
        for ((i = 0; i < 40; i++)); do
            local sx=$(((i * 97 + f * 2) % w)) sy=$(((i * 53) % 170))
            stars+=" circle $sx,$sy $((sx + 1)),$sy"
        done
        "$IM" -size ${w}x${h} "gradient:$2-$3" \
            -fill 'rgba(255,255,255,0.7)' -draw "$stars" \
            -fill 'rgba(255,255,235,0.85)' -draw "circle 500,70 500,44" \
            -fill "$4" -draw "$(ridge $w $h 250 60 90 $((f * 6)))" \
            -fill "$5" -draw "$(ridge $w $h 310 40 55 $((f * 14)))" \
            "${STRIP[@]}" "PNG24:$dir/$name"
        echo "$name" >>"$list"
    done
    # Back again, so that the loop has no jump.
    for ((f = frames - 2; f > 0; f--)); do
        echo "StartMenuVideo$n/$(printf %02d "$f").png" >>"$list"
    done
}
clip 1 'rgb(24,44,110)' 'rgb(70,110,190)' 'rgb(20,32,70)' 'rgb(8,14,34)'
clip 2 'rgb(70,18,22)' 'rgb(190,90,60)' 'rgb(60,20,24)' 'rgb(26,8,10)'
clip 3 'rgb(14,50,40)' 'rgb(70,160,120)' 'rgb(14,50,34)' 'rgb(6,22,14)'
