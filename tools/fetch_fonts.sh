#!/usr/bin/env bash
# Fetches the two Noto Sans JP weights the UI uses (Regular for body text,
# Black for the big captions) plus their OFL licence into assets/fonts/.
# The npm package is pinned so the bundled font files never change silently.
set -euo pipefail

PKG="@expo-google-fonts/noto-sans-jp@0.4.3"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DEST="$ROOT/assets/fonts"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

(cd "$TMP" && npm pack --silent "$PKG" >/dev/null)
tar -xzf "$TMP"/*.tgz -C "$TMP" \
    package/400Regular/NotoSansJP_400Regular.ttf \
    package/900Black/NotoSansJP_900Black.ttf \
    package/LICENSE_FONT

mkdir -p "$DEST"
install -m 644 "$TMP/package/400Regular/NotoSansJP_400Regular.ttf" "$DEST/"
install -m 644 "$TMP/package/900Black/NotoSansJP_900Black.ttf" "$DEST/"
install -m 644 "$TMP/package/LICENSE_FONT" "$DEST/OFL.txt"
echo "fonts written to $DEST"
