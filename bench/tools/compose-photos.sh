#!/bin/sh
# Builds the photographs of things set on a ground (bench/data/photos/things/) from pictures taken out
# of Debian 12 packages, with ImageMagick 6 (Debian's imagemagick):
#   apt-get download opencv-doc gcompris-qt-data && dpkg -x opencv-doc_*.deb x && dpkg -x gcompris-qt-data_*.deb x
# GCompris keeps its pictures in Qt resource files (x/usr/share/gcompris-qt/rcc/*.rcc): registered with
# QResource::registerResource and copied out of ":/", they land under RCC/<file name>/gcompris/src/…
#   compose-photos.sh X RCC OUT
# Each thing is placed at a known spot with a soft shadow below and to the right; the spot, as a polygon
# in percent of the picture, is printed for subjects.json.
set -eu
X=$1
RCC=$2
OUT=$3
IM=/usr/bin/convert
OPENCV=$X/usr/share/doc/opencv-doc/examples/data
ACT=src/activities
DETAILS=$RCC/details/gcompris/$ACT/details/resource/image
TOOLS=$RCC/categorization/gcompris/$ACT/categorization/resource/images/tools
TEXTURE=$RCC/digital_electricity/gcompris/$ACT/digital_electricity/resource/texture01.webp
W=640
H=480
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir -p "$OUT"

# Grounds, 640 × 480: white paper, grey card, a wooden table (grain drawn from seeded noise stretched
# along the boards), cork (GCompris' brown texture tiled).
$IM -size ${W}x$H xc:'#f4f3f0' -seed 11 -attenuate 0.15 +noise Gaussian "$T/white.png"
$IM -size ${W}x$H xc:'#9a9a98' -seed 12 -attenuate 0.2 +noise Gaussian "$T/grey.png"
$IM -size 64x$H xc:gray50 -seed 13 +noise Random -colorspace gray -blur 0x1.2 -resize ${W}x$H! \
    -motion-blur 0x30+0 -auto-level -level -40%,110% -colorspace sRGB \
    \( -size ${W}x$H gradient:'#b07c46-#85572c' \) -compose multiply -composite -compose over \
    -seed 14 -attenuate 0.3 +noise Gaussian "$T/wood.png"
$IM -size ${W}x$H tile:"$TEXTURE" "$T/cork.png"

# place GROUND THING X Y WIDTH NAME [DEGREES]: THING (any size) scaled to WIDTH and turned clockwise by
# DEGREES about its centre, its box's corner at X, Y (before turning), with a soft shadow offset by
# 9, 11 px; prints the polygon of the thing.
place() {
    ground=$1 thing=$2 x=$3 y=$4 width=$5 name=$6 turn=${7:-0}
    $IM "$thing" -resize "${width}x" "$T/flat.png"
    tw=$($IM "$T/flat.png" -format %w info:)
    th=$($IM "$T/flat.png" -format %h info:)
    $IM "$T/flat.png" -alpha set -background none -rotate "$turn" "$T/thing.png"
    rw=$($IM "$T/thing.png" -format %w info:)
    rh=$($IM "$T/thing.png" -format %h info:)
    rx=$((x + (tw - rw) / 2))
    ry=$((y + (th - rh) / 2))
    $IM "$T/thing.png" -alpha extract -background black -alpha shape -bordercolor none -border 30 \
        -channel A -blur 0x12 -evaluate multiply 0.55 +channel "$T/shadow.png"
    $IM "$T/$ground.png" "$T/shadow.png" -geometry +$((rx + 9 - 30))+$((ry + 11 - 30)) -composite \
        "$T/thing.png" -geometry +$rx+$ry -composite -quality 90 "$OUT/$name.jpg"
    echo "$name $x $y $tw $th $turn" | awk -v W=$W -v H=$H '{
        cx = $2 + $4 / 2; cy = $3 + $5 / 2; a = $6 * 3.14159265 / 180
        split("-1 1 1 -1", sx); split("-1 -1 1 1", sy)
        printf "\"%s\" [", $1
        for (i = 1; i <= 4; ++i) {
            dx = sx[i] * $4 / 2; dy = sy[i] * $5 / 2
            px = cx + dx * cos(a) - dy * sin(a); py = cy + dx * sin(a) + dy * cos(a)
            printf "%s[%.1f,%.1f]", (i > 1 ? ", " : ""), px / W * 100, py / H * 100
        }
        print "]"
    }'
}

# A development board on white, grey, wood and cork.
place white "$OPENCV/board.jpg" 20 15 600 board-white
place white "$OPENCV/board.jpg" 30 22 580 board-white-turned 8
place grey "$OPENCV/board.jpg" 25 19 590 board-grey
place grey "$OPENCV/board.jpg" 30 22 580 board-grey-turned -6
place wood "$OPENCV/board.jpg" 20 15 600 board-wood
place wood "$OPENCV/board.jpg" 90 70 440 board-wood-small
place cork "$OPENCV/board.jpg" 170 120 300 board-cork

# A boxed game: OpenCV's box of biscuits, a picture on its lid, on the wooden table.
place wood "$OPENCV/box.png" 20 20 600 boxed-game

# A book: a painting as its cover (Van Gogh's Père Tanguy), pages showing on the right, on grey.
$IM "$DETAILS/PortraitOfPereTanguy_background.webp" -resize 260x \
    -gravity east -background '#efe9dc' -splice 6x0 -gravity east -background '#d8d0bf' -splice 2x0 \
    -bordercolor '#3a2a1c' -border 2 "$T/book.png"
place grey "$T/book.png" 150 12 330 book

# A phone showing a photograph: a black body, the screen filled by a picture, on the wooden table.
$IM "$DETAILS/VincentVanGoghBridge_background.webp" -resize 170x300^ -gravity center -extent 170x300 \
    -bordercolor '#101012' -border 12 -gravity north -background '#101012' -splice 0x26 \
    -gravity south -splice 0x30 "$T/phone.png"
place wood "$T/phone.png" 200 8 226 phone

# A keyboard: no photograph of one ships in Debian; its keys are drawn, a coloured logo on one of them.
$IM -size 600x200 xc:'#2b2b2e' "$T/keys0.png"
i=0
args=""
for r in 0 1 2 3; do
    for c in 0 1 2 3 4 5 6 7 8 9 10 11 12; do
        x0=$((12 + c * 41 + r * 8)); y0=$((12 + r * 42))
        args="$args -draw 'roundrectangle $x0,$y0 $((x0 + 34)),$((y0 + 34)) 4,4'"
    done
done
eval $IM "$T/keys0.png" -fill "'#e9e9e6'" -stroke "'#b0b0ab'" $args \
    -draw "'roundrectangle 140,182 420,196 4,4'" \
    -fill "'#d2232a'" -stroke none -draw "'circle 33,29 33,20'" -fill "'#1f6fd1'" -draw "'circle 28,33 28,28'" \
    "$T/keyboard.png"
place white "$T/keyboard.png" 12 110 616 keyboard

# A multimeter on a white ground, as photographed (GCompris' tools), at 640 px high.
$IM "$TOOLS/multimeter1.webp" -resize x640 -quality 90 "$OUT/multimeter.jpg"

# A T-shirt with a print on its chest, on grey: the shirt drawn as a shape of cloth (seeded noise for its
# weave), the print a painting (Van Gogh's wheat field) laid on it.
$IM -size ${W}x$H xc:none -fill '#3f6fb0' \
    -draw "polygon 230,50 280,40 320,62 360,40 410,50 500,120 460,175 420,150 425,440 215,440 220,150 180,175 140,120" \
    -seed 15 -attenuate 0.25 +noise Gaussian "$T/shirt.png"
$IM "$DETAILS/VincentVanGogh0019_background.webp" -resize 150x110^ -gravity center -extent 150x110 "$T/print.png"
$IM "$T/grey.png" \( "$T/shirt.png" -channel A -morphology Dilate Disk:2 -blur 0x8 -evaluate multiply 0.5 \
    +channel -fill black -colorize 100 \) -geometry +8+10 -composite \
    "$T/shirt.png" -geometry +0+0 -composite "$T/print.png" -geometry +245+120 -compose multiply -composite \
    -quality 90 "$OUT/tshirt.jpg"
echo '"tshirt" [[35.9,10.4], [43.8,8.3], [50,12.9], [56.3,8.3], [64.1,10.4], [78.1,25], [71.9,36.5], [65.6,31.3], [66.4,91.7], [33.6,91.7], [34.4,31.3], [28.1,36.5], [21.9,25]]'
