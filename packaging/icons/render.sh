#!/bin/sh
# Makes the icon's PNG sizes (the hicolor theme's and those the program shows) from kuramasu.svg with
# rsvg-convert (librsvg2-bin). Run it after changing the SVG and commit the PNGs with it.
set -eu
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" kuramasu.svg -o "kuramasu-$size.png"
done
