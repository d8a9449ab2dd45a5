#!/usr/bin/env bash
# Rebuilds the bundled sample photos, the missing-photo placeholder, the
# application icon, the game sounds and assets/ATTRIBUTION.md.
#
# Photos come from Debian data packages (fetched with `apt-get download` and
# unpacked into a temp dir, never installed), so every file has a traceable
# origin and a licence that allows redistribution. Sounds are synthesized,
# so we own them outright. Run as root on Debian 12: the converters are
# installed with apt-get when missing. Debian's own binaries are called by
# full path because a different python3/convert may come first on PATH.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
IMG="$ROOT/assets/images"
SND="$ROOT/assets/sounds"
PY=/usr/bin/python3 CONVERT=/usr/bin/convert SOX=/usr/bin/sox LAME=/usr/bin/lame
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

# --- tools ---------------------------------------------------------------
updated=0
apt_update() { ((updated)) || { apt-get update; updated=1; }; }
need=()
[ -x "$CONVERT" ] || need+=(imagemagick)
[ -x "$SOX" ] || need+=(sox)
[ -x "$LAME" ] || need+=(lame)
"$PY" -c 'import PIL' 2>/dev/null || need+=(python3-pil)
# mp3 reading in sox is only used to verify the encoded files below.
"$SOX" -h 2>/dev/null | grep -qw mp3 || need+=(libsox-fmt-mp3)
if ((${#need[@]})); then
    apt_update
    apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${need[@]}"
fi

# --- source packages -------------------------------------------------------
PKGS=(python3-skimage python3-scipy lomiri-wallpapers-16.04 lomiri-wallpapers-20.04 icc-profiles-free)
cd "$TMP"
apt-get download "${PKGS[@]}" 2>/dev/null || { apt_update; apt-get download "${PKGS[@]}"; }
declare -A VER
for p in "${PKGS[@]}"; do
    deb=$(ls "${p}"_*.deb)
    VER[$p]=$(dpkg-deb -f "$deb" Version)
    dpkg-deb -x "$deb" root
done
SK=root/usr/lib/python3/dist-packages/skimage/data
BG=root/usr/share/backgrounds
SRGB=root/usr/share/color/icc/sRGB.icc   # rocket.jpg carries an Adobe RGB profile

# --- photos ----------------------------------------------------------------
# out|package|file in package|title|author|licence
# Ordered for a good first round: the raccoon opens, people and animals alternate.
PHOTOS=(
"0|python3-scipy|root/usr/lib/python3/dist-packages/scipy/misc/face.dat|Raccoon face (raccoon-procyon-lotor.jpg, shipped as SciPy's misc.face)|unknown photographer, via public-domain-image.com|PD"
"1|python3-skimage|$SK/astronaut.png|Astronaut Eileen Collins|NASA|PD"
"2|lomiri-wallpapers-16.04|$BG/friends_by_Aitzol_Berasategi.jpg|friends|Aitzol Berasategi, 2018|CC-BY-4.0"
"3|lomiri-wallpapers-16.04|$BG/Picture_0B_by_freespace.jpg|Picture 0B|Trevor \"Freespace\", 2018|CC-BY-4.0"
"4|python3-skimage|$SK/chelsea.png|Chelsea the cat|Stefan van der Walt|CC0-1.0"
"5|python3-skimage|$SK/camera.png|camera (photographer with tripod camera)|Lav Varshney|CC0-1.0"
"6|lomiri-wallpapers-16.04|$BG/free_by_Peter_Nerlich.jpg|free|Peter Nerlich, 2018|CC-BY-SA-4.0"
"7|python3-skimage|$SK/rocket.jpg|Launch of DSCOVR on Falcon 9|SpaceX|PD"
"8|lomiri-wallpapers-20.04|$BG/Kleiber_by_Lukas_Baubkus.jpg|Kleiber|Lukas Baubkus, 2021|CC-BY-SA-3.0"
"9|lomiri-wallpapers-16.04|$BG/Wine_by_Jakkub_Mede.jpg|Wine|Jakub Mede, 2018|CC-BY-4.0"
)
mkdir -p "$IMG" "$SND"
for row in "${PHOTOS[@]}"; do
    IFS='|' read -r n _ src _ <<<"$row"
    in="$src"
    if [[ $src == *face.dat ]]; then   # raw 1024x768 RGB, bzip2-compressed
        bzcat "$src" >"$TMP/face.rgb"
        in="rgb:$TMP/face.rgb"; set -- -size 1024x768 -depth 8
    else
        set --
    fi
    # Shrink only (the app scales up itself), baseline sRGB JPEG, no metadata.
    "$CONVERT" "$@" "$in" -colorspace sRGB -type TrueColor \
        -profile "$SRGB" -strip -resize '1600x1600>' \
        -interlace none -sampling-factor 2x2 -quality 85 "$IMG/$n.jpg"
done

# --- placeholder -------------------------------------------------------------
"$PY" "$ROOT/tools/draw_placeholder.py" "$IMG/errorImage.png"

# --- application icon ---------------------------------------------------------
"$PY" "$ROOT/tools/draw_icon.py" "$ROOT/assets/icons"

# --- sounds ----------------------------------------------------------------
# -R makes sox's noise and dither repeatable, so reruns give identical files.
S() { "$SOX" -R "$@"; }
W="-c 1 -b 16"     # mono 16-bit intermediate WAVs, 44.1 kHz
cd "$TMP"

# camera: a bright shutter click, then a duller mirror/curtain click.
S -r 44100 -n $W c1.wav synth 0.03 whitenoise vol 0.4 highpass 1800 lowpass 7000 fade q 0.001 0.03 0.027 pad 0 0.07
S -r 44100 -n $W c2.wav synth 0.05 brownnoise vol 0.5 highpass 300 lowpass 4000 fade q 0.001 0.05 0.045 pad 0 0.05
S c1.wav c2.wav camera.wav gain -n -2

# po: a soft, quickly dying blip for each roulette step; it fires rapidly,
# so it must be over long before the next step (~70 ms of sound).
S -r 44100 -n $W po.wav synth 0.07 sine 1200-700 fade q 0.002 0.07 0.06 gain -n -2

# kime: two struck bell tones a fifth apart (fundamental, octave, twelfth),
# exponential-like decay.
bell() {
    S -r 44100 -c 3 -n $W "$1" synth 3 sine "$2" sine "$(echo "$2*2" | bc)" sine "$(echo "$2*3" | bc)" \
        remix -m 1v0.6,2v0.3,3v0.1 fade q 0.004 fade l 0 3 3 trim 0 1 fade t 0 1 0.2
}
bell k1.wav 1046.5
bell k2.wav 1568.0
S k2.wav k2d.wav pad 0.06
S -m k1.wav k2d.wav kime.wav trim 0 1 gain -n -1.5

# migoto: rising G-C-E-G arpeggio into a held C major chord. Square waves are
# rendered at 4x rate and low-passed so their harmonics do not alias.
tone() {
    local out=$1 len=$2 voices=() mix=""; shift 2
    for f in "$@"; do voices+=(square "$f"); mix+=",$((${#voices[@]} / 2))"; done
    S -r 176400 -c $# -n -r 44100 $W "$out" synth "$len" "${voices[@]}" remix -m "${mix#,}" \
        vol "$(echo "0.3/$#" | bc -l)" lowpass 3000 fade q 0.01 "$len" 0.04
}
tone m1.wav 0.12 392.00
tone m2.wav 0.12 523.25
tone m3.wav 0.12 659.25
tone m4.wav 0.12 783.99
tone m5.wav 1.45 1046.5 1318.5 1568.0
S m1.wav m2.wav m3.wav m4.wav m5.wav migoto.wav tremolo 7 15 fade t 0 -0 0.8 gain -n -1.5

# zanen: sad trombone, three sagging notes then a long one with vibrato.
slide() {
    local out=$1 len=$2 f=$3; shift 3
    S -r 44100 -n $W "$out" synth "$len" sawtooth "$f" vol 0.4 lowpass 1400 "$@"
}
slide z1.wav 0.50 247-233 fade h 0.04 0.50 0.12 pad 0 0.07
slide z2.wav 0.50 233-220 fade h 0.04 0.50 0.12 pad 0 0.07
slide z3.wav 0.50 220-208 fade h 0.04 0.50 0.12 pad 0 0.07
vib=(); for _ in 1 2 3 4 5 6; do vib+=(0,-45,.08 0,45,.08); done
slide z4.wav 1.40 208-196 bend .3,-20,.1 "${vib[@]}" highpass 90 fade h 0.04 1.40 0.5
S z1.wav z2.wav z3.wav z4.wav zanen.wav gain -n -1.5

# lame writes no timestamps, so the MP3s are reproducible too.
for s in camera po kime migoto zanen; do
    "$LAME" --quiet -m m -b 128 "$s.wav" "$SND/$s.mp3"
done

# Sanity checks: nothing silent or clipping; po short enough including the
# encoder's delay and padding.
for s in camera po kime migoto zanen; do
    "$SOX" "$SND/$s.mp3" -n stat 2>&1 | awk -v s="$s" '
        /^Length/ {len=$3} /^Maximum amp/ {mx=$3} /^Minimum amp/ {mn=-$3}
        END {pk = mx > mn ? mx : mn; printf "%-7s %.3f s  peak %.3f\n", s, len, pk
             if (pk < 0.1 || pk >= 1.0 || (s == "po" && len >= 0.15)) exit 1}'
done

# --- attribution -------------------------------------------------------------
lic_name() {
    case $1 in
        PD) echo "Public domain" ;;
        CC0-1.0) echo "CC0 1.0 Universal (https://creativecommons.org/publicdomain/zero/1.0/)" ;;
        CC-BY-4.0) echo "Creative Commons Attribution 4.0 International, CC BY 4.0 (https://creativecommons.org/licenses/by/4.0/)" ;;
        CC-BY-SA-4.0) echo "Creative Commons Attribution-ShareAlike 4.0 International, CC BY-SA 4.0 (https://creativecommons.org/licenses/by-sa/4.0/)" ;;
        CC-BY-SA-3.0) echo "Creative Commons Attribution-ShareAlike 3.0 Unported, CC BY-SA 3.0 (https://creativecommons.org/licenses/by-sa/3.0/)" ;;
    esac
}
{
cat <<EOF
# Asset attribution

All files under \`assets/\` except the fonts are rebuilt by \`tools/make_assets.sh\`;
the fonts are fetched by \`tools/fetch_fonts.sh\`. Package versions below are the
ones the files were built from.

## Fonts

| File | Source | Licence |
| --- | --- | --- |
| \`fonts/NotoSansJP_400Regular.ttf\`, \`fonts/NotoSansJP_900Black.ttf\` | Noto Sans JP 2.004 (Regular, Black), © 2014-2021 Adobe, with Reserved Font Name 'Source'; taken unmodified from the npm package \`@expo-google-fonts/noto-sans-jp\` 0.4.3 | SIL Open Font License 1.1, full text in \`fonts/OFL.txt\` |

## Sample photos

Each photo was scaled down where its long side exceeded 1600 px, converted to
sRGB where needed and recompressed as a baseline JPEG without metadata; the
exact changes are listed per file. The photos under a ShareAlike licence are
shared, in this changed form, under that same licence.

EOF
for row in "${PHOTOS[@]}"; do
    IFS='|' read -r n pkg src title author lic <<<"$row"
    if [[ $src == *face.dat ]]; then was=1024x768 icc=""; else
        was=$("$CONVERT" "$TMP/$src" -format '%wx%h' info:)
        icc=$("$CONVERT" "$TMP/$src" -format '%[icc:description]' info: 2>/dev/null || true)
    fi
    now=$("$CONVERT" "$IMG/$n.jpg" -format '%wx%h' info:)
    change="recompressed as JPEG, metadata removed"
    [[ $src != *.png ]] || change="converted from PNG to JPEG, metadata removed"
    [[ $was == "$now" ]] || change="scaled from $was to $now, $change"
    [[ -z $icc || $icc == sRGB* ]] || change="$change, colours converted from $icc to sRGB"
    cat <<EOF
### \`images/$n.jpg\`
- Title: "$title" by $author
- Source: Debian package \`$pkg\` ${VER[$pkg]}, file \`$(basename "$src")\`
- Licence: $(lic_name "$lic")
- Changes: $change

EOF
done
cat <<EOF
The lomiri-wallpapers photos are from the Lomiri wallpaper collection
(https://gitlab.com/ubports/development/core/lomiri-wallpapers); authors and
licences as given in that package's copyright file. The scikit-image photos'
authors and licences are as stated in skimage/data/_fetchers.py.

## Placeholder, icon and sounds

| File | Made by | Licence |
| --- | --- | --- |
| \`images/errorImage.png\` | drawn by \`tools/draw_placeholder.py\` | CC0 1.0 (https://creativecommons.org/publicdomain/zero/1.0/) |
| \`icons/pikarimo_roulette_*.png\` (16, 24, 32, 48, 64, 128 and 256 px), \`icons/pikarimo_roulette.ico\` | the application icon, a roulette wheel in the product's colours, drawn by \`tools/draw_icon.py\` | CC0 1.0 (https://creativecommons.org/publicdomain/zero/1.0/) |
| \`linux/pikarimo_roulette.desktop\` | written for this product | CC0 1.0 (https://creativecommons.org/publicdomain/zero/1.0/) |
| \`sounds/camera.mp3\`, \`sounds/po.mp3\`, \`sounds/kime.mp3\`, \`sounds/migoto.mp3\`, \`sounds/zanen.mp3\` | synthesized with SoX and encoded with LAME by \`tools/make_assets.sh\` | CC0 1.0 (https://creativecommons.org/publicdomain/zero/1.0/) |
EOF
} >"$ROOT/assets/ATTRIBUTION.md"

echo "assets written to $ROOT/assets"
