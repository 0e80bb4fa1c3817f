#!/usr/bin/env bash
# Draws the start-up and main-menu pictures with ImageMagick: the publisher's logo clip
# (Video/LogoTolvo.mp4: PNG frames and their ".clip" description) and the console logo with its
# regional variant (Textures/logo_vesperon, logo_vesperon_jp); the titles' logos and the menu's
# background clips are drawn by make_menu_images.sh. The images are committed; run this again
# after changing a look.
set -euo pipefail

res="$(cd "$(dirname "$0")/../resources" && pwd)"
IM=/usr/bin/convert  # /usr/local/bin/convert may be a stand-in
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
STRIP=(-strip -define png:exclude-chunks=date,time)
mkdir -p "$res/Textures" "$res/Video/Logo"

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

