#!/bin/sh
# Draws the program's built-in pictures with ImageMagick (our own drawings; rerun to regenerate).
set -e
cd "$(dirname "$0")"
# The sample photo: a small landscape with sky, sun, hills and a lake.
convert -size 320x240 gradient:'#5b8fd6'-'#d8e8f8' \
  -fill '#ffd84a' -draw 'circle 250,60 250,84' \
  -fill '#3f7d3a' -draw 'ellipse 80,200 160,70 180,360' \
  -fill '#2e6b35' -draw 'ellipse 240,210 150,80 180,360' \
  -fill '#3a78b8' -draw 'rectangle 0,205 320,240' \
  -fill '#ffffff' -draw 'ellipse 90,50 40,12 0,360' -draw 'ellipse 120,45 30,10 0,360' \
  -quality 85 -strip -sampling-factor 2x2 SAMPLEIMAGE.jpg
icon() { convert -size 16x16 xc:'#ff00ff' "$@" -strip "PNG24:$N.png"; }
N=RESOURCEFILE icon -fill '#ffffff' -stroke '#404040' -draw 'rectangle 3,1 12,14' -fill '#3060c0' -stroke none -draw 'rectangle 5,4 10,6' -draw 'rectangle 5,8 10,9' -draw 'rectangle 5,11 10,12'
N=FOLDER icon -fill '#f0c040' -stroke '#a07820' -draw 'rectangle 1,4 14,13' -draw 'rectangle 1,2 6,4'
N=FOLDERUP icon -fill '#f0c040' -stroke '#a07820' -draw 'rectangle 1,4 14,13' -stroke '#204080' -draw 'line 8,11 8,6' -draw 'line 8,6 5,9' -draw 'line 8,6 11,9'
N=SELECTED icon -fill '#ffffff' -stroke '#404040' -draw 'rectangle 2,2 13,13' -stroke '#208020' -strokewidth 2 -draw 'line 4,8 7,11' -draw 'line 7,11 12,4'
N=UNSELECTED icon -fill '#ffffff' -stroke '#404040' -draw 'rectangle 2,2 13,13'
N=CATALOG icon -fill '#c04040' -stroke '#602020' -draw 'rectangle 2,1 13,14' -fill '#ffffff' -stroke none -draw 'rectangle 4,3 11,6'
for i in 0 1 2 3 4 5; do
  N=RATINGSTAR_$i icon -fill "$( [ $i -eq 0 ] && echo '#c0c0c0' || echo '#f0b000')" -stroke '#806000' \
    -draw 'polygon 8,1 10,6 15,6 11,9 13,15 8,11 3,15 5,9 1,6 6,6' -fill '#000000' -stroke none -pointsize 7 -draw "text 6,11 '$i'"
done
N=MENUBUMP icon -fill '#808080' -draw 'rectangle 7,2 8,13'
N=PEN icon -stroke '#303030' -strokewidth 2 -draw 'line 3,13 12,4' -fill '#f0c040' -draw 'line 11,3 13,5'
N=LOCK icon -fill '#d0a020' -stroke '#604000' -draw 'rectangle 3,7 12,14' -fill none -draw 'arc 4,2 11,11 180,360'
N=CHECK icon -stroke '#208020' -strokewidth 2 -draw 'line 3,8 6,12' -draw 'line 6,12 13,3'
N=SPEAKER icon -fill '#404040' -draw 'polygon 2,6 5,6 9,2 9,14 5,10 2,10' -stroke '#404040' -fill none -draw 'arc 8,4 14,12 300,60'
N=PREVIEW icon -fill '#ffffff' -stroke '#404040' -draw 'rectangle 1,3 14,12' -fill '#60a0e0' -stroke none -draw 'rectangle 3,5 12,10'
N=VERSION icon -fill '#ffffff' -stroke '#404040' -draw 'rectangle 1,1 9,10' -draw 'rectangle 6,5 14,14'
N=OFFLINE icon -fill '#c03030' -draw 'circle 8,8 8,2'
N=ONLINE icon -fill '#30a030' -draw 'circle 8,8 8,2'
# Cursors: a footprint and an empty (invisible) cursor, 32x32 with transparency.
convert -size 32x32 xc:none -fill '#000000' -stroke '#ffffff' -draw 'ellipse 12,18 5,9 0,360' \
  -draw 'circle 9,6 9,8' -draw 'circle 13,5 13,7' -draw 'circle 17,7 17,9' -strip PNG32:FOOTPRINT.png
convert -size 32x32 xc:none -strip PNG32:NOCURSOR.png
# The open dialog's preview button: a magnifier, with transparency.
convert -size 16x16 xc:none -fill '#ffffff' -stroke '#303030' -draw 'circle 6,6 6,1' \
  -stroke '#303030' -strokewidth 3 -draw 'line 10,10 14,14' -strip PNG32:ZQPREVIEWGLYPH.png
# The preview of a new page template: a 200x145 page sketch with a heading and a grid of thumbnails, 8-bit palette.
convert -size 200x145 gradient:'#ff973f'-'#3fa7ff' -fill '#ffffff' -stroke '#404040' -draw 'rectangle 14,14 186,40' \
  -fill '#f0fbff' -draw 'rectangle 14,52 56,94' -draw 'rectangle 64,52 106,94' -draw 'rectangle 114,52 156,94' \
  -draw 'rectangle 14,100 56,132' -draw 'rectangle 64,100 106,132' -draw 'rectangle 114,100 156,132' \
  -colors 256 -strip PNG8:NEWTEMPLATE.png
# What a fractal (".STN") file shows: the file is not read, this stands for it; 24-bit.
convert -size 160x120 radial-gradient:'#fff3c0'-'#6a1b7a' -fill none -stroke '#ffd040' -strokewidth 2 \
  -draw 'circle 80,60 80,20' -draw 'circle 80,60 80,35' -draw 'circle 80,60 80,48' \
  -draw 'line 0,60 160,60' -draw 'line 80,0 80,120' -strip PNG24:STNBITMAP.png
