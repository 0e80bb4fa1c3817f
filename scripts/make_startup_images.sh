#!/usr/bin/env bash
# Draws the start-up and main-menu pictures with ImageMagick: the publisher's logo clip
# (Video/LogoTolvo.mp4: PNG frames and their ".clip" description), the titles' logos (Logo/logo1..3),
# the console logo with its regional variant (Textures/logo_vesperon, logo_vesperon_jp) and the
# main menu's background clips (StreamingAssets/Video/StartMenuVideo1..3.mp4: PNG frames and
# their ".clip" description). The images are committed; run this again after changing a look.
set -euo pipefail

res="$(cd "$(dirname "$0")/../resources" && pwd)"
IM=/usr/bin/convert  # /usr/local/bin/convert may be a stand-in
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
STRIP=(-strip -define png:exclude-chunks=date,time)
mkdir -p "$res/Logo" "$res/Textures" "$res/StreamingAssets/Video" "$res/Video/Logo"

# ---- the publisher's logo clip: the emblem grows, then the name and the line below it fade in

{
    echo "fps 8"
    for ((k = 0; k < 16; k++)); do printf 'Logo/%02d.png\n' "$k"; done
} >"$res/Video/LogoTolvo.mp4.clip"
for ((k = 0; k < 16; k++)); do
    r=$((k < 6 ? 24 + k * 24 : 144)) i=$((k < 6 ? 8 + k * 10 : 68))
    a=$(awk -v k=$k 'BEGIN { v = (k - 5) / 4; print v < 0 ? 0 : (v > 1 ? 1 : v) }')
    b=$(awk -v k=$k 'BEGIN { v = (k - 8) / 3; print v < 0 ? 0 : (v > 1 ? 1 : v) }')
    "$IM" -size 1280x720 'xc:rgb(14,12,24)' \
        -fill 'rgb(212,160,48)' -draw "polygon 640,$((260 - r)) $((640 + r)),260 640,$((260 + r)) $((640 - r)),260" \
        -fill 'rgb(248,242,228)' -draw "polygon 640,$((260 - i)) $((640 + i)),260 640,$((260 + i)) $((640 - i)),260" \
        -font "$FONT" -pointsize 120 -fill "rgba(248,242,228,$a)" -gravity north -annotate +0+444 "TOLVO" \
        -pointsize 40 -kerning 20 -fill "rgba(212,160,48,$b)" -annotate +0+596 "GAMES" \
        -background 'rgb(14,12,24)' -alpha remove -alpha off "${STRIP[@]}" "PNG24:$res/Video/Logo/$(printf '%02d' "$k").png"
done

# ---- title logos: the title's name over a coloured ribbon, transparent around it

logo() {  # file title ribbon rim
    "$IM" -size 640x200 xc:none \
        -fill "$4" -draw "polygon 20,60 620,40 600,170 40,160" \
        -fill "$3" -draw "polygon 32,68 608,50 590,160 50,150" \
        -font "$FONT" -pointsize 92 -stroke 'rgba(0,0,0,0.6)' -strokewidth 6 -fill white \
        -gravity center -annotate +0+4 "$2" -stroke none -annotate +0+4 "$2" \
        "${STRIP[@]}" "PNG32:$1"
}
logo "$res/Logo/logo1.png" "DRAVIK" 'rgb(40,80,180)' 'rgb(200,220,255)'
logo "$res/Logo/logo2.png" "DRAVIK II" 'rgb(180,50,40)' 'rgb(255,210,190)'
logo "$res/Logo/logo3.png" "DRAVIK III" 'rgb(30,140,80)' 'rgb(200,255,220)'

# ---- console logo: the default wordmark and the regional one

"$IM" -size 360x96 xc:none \
    -fill 'rgb(235,235,240)' -draw "roundrectangle 2,2 357,93 18,18" \
    -fill 'rgb(24,28,44)' -draw "roundrectangle 8,8 351,87 14,14" \
    -font "$FONT" -pointsize 46 -fill 'rgb(235,235,240)' -gravity center -annotate +0+0 "VESPERON" \
    "${STRIP[@]}" "PNG32:$res/Textures/logo_vesperon.png"
"$IM" -size 360x96 xc:none \
    -fill 'rgb(250,250,250)' -draw "roundrectangle 2,2 357,93 18,18" \
    -fill 'rgb(190,20,40)' -draw "circle 48,48 48,20" \
    -font "$FONT" -pointsize 40 -fill 'rgb(190,20,40)' -gravity center -annotate +30+0 "VESPERON" \
    "${STRIP[@]}" "PNG32:$res/Textures/logo_vesperon_jp.png"

# ---- main-menu background clips: a night landscape in the title's colours, its hills and
# stars drifting by, looped

clip() {  # number sky hills far-hills
    local n=$1 dir="$res/StreamingAssets/Video/StartMenu$1" frames=12
    mkdir -p "$dir"
    {
        echo "fps 6"
        for ((k = 0; k < frames; k++)); do printf 'StartMenu%s/%02d.png\n' "$n" "$k"; done
    } >"$res/StreamingAssets/Video/StartMenuVideo$n.mp4.clip"
    for ((k = 0; k < frames; k++)); do
        local s=$((k * 640 / frames)) t=$((k * 320 / frames))
        local stars="" far="" near=""
        for x in 37 151 263 389 471 587; do
            local px=$(((x - s / 4 + 640) % 640))
            stars+="circle $px,$(((x * 7) % 120 + 20)) $((px + 2)),$(((x * 7) % 120 + 20)) "
        done
        far="polygon"
        for ((x = -160; x <= 800; x += 160)); do
            far+=" $((x - t % 160)),230 $((x + 80 - t % 160)),170"
        done
        far+=" 800,360 -160,360"
        near="polygon"
        for ((x = -320; x <= 960; x += 320)); do
            near+=" $((x - s % 320)),300 $((x + 160 - s % 320)),240"
        done
        near+=" 960,360 -320,360"
        # Drawn in 640 x 360 units, twice the size.
        "$IM" -size 1280x720 "xc:$2" \
            -fill 'rgb(240,240,210)' -draw "scale 2,2 $stars" -draw "scale 2,2 circle 520,70 520,100" \
            -fill "$4" -draw "scale 2,2 $far" -fill "$3" -draw "scale 2,2 $near" \
            "${STRIP[@]}" "PNG24:$dir/$(printf '%02d' "$k").png"
    done
}
clip 1 'rgb(12,20,52)' 'rgb(20,40,100)' 'rgb(30,60,140)'
clip 2 'rgb(48,12,14)' 'rgb(100,26,20)' 'rgb(150,50,36)'
clip 3 'rgb(8,34,22)' 'rgb(16,80,46)' 'rgb(30,120,70)'
