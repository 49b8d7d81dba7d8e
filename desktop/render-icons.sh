#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its drawings into
# icons/hicolor/<size>x<size>/apps/ferrodex.png. The PNGs are kept in the
# repository, so building and installing need no SVG tools; run this after
# changing a drawing. Needs rsvg-convert (Debian package librsvg2-bin).
#
# 16 and 32 pixels come from ferrodex-small.svg, drawn with thicker strokes for
# so few pixels; the other sizes from the scalable icon.
set -euo pipefail
cd "$(dirname "$0")"
if ! command -v rsvg-convert >/dev/null 2>&1; then
  echo "render-icons: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2
  exit 1
fi
for size in 16 32 48 64 128 256; do
  source=icons/hicolor/scalable/apps/ferrodex.svg
  [ "$size" -le 32 ] && source=ferrodex-small.svg
  out="icons/hicolor/${size}x${size}/apps"
  mkdir -p "$out"
  rsvg-convert --width "$size" --height "$size" "$source" --output "$out/ferrodex.png"
done
