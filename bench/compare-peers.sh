#!/usr/bin/env bash
# Runs bench/vx-resize side by side with ImageMagick, libvips (vips resize, vipsthumbnail) and Pillow on the
# same inputs, each resizing the longest side to SIZE with a Lanczos-3 kernel and writing a JPEG at quality
# 90, once restricted to one thread and once on all cores. Prints the median wall time of each tool and its
# ratio to Vendrix (a ratio above 1 means the peer is slower).
#
#   bench/compare-peers.sh [-n RUNS] [-s SIZE] [IN ...]
#
# Without inputs a 6000 x 4000 test photo is made with ImageMagick. Peers: scripts/install-deps --bench.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
runs=5
size=800
while getopts "n:s:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    s) size=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-s SIZE] [IN ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

vx=${VX_RESIZE:-$root/build/bench/vx-resize}
[ -x "$vx" ] || { echo "compare-peers: $vx not built (make build)" >&2; exit 1; }
# The ImageMagick binary itself, not a wrapper script that may sit earlier on PATH.
im=""
for c in /usr/bin/convert-im6.q16 /usr/bin/magick /usr/bin/convert; do
  [ -x "$c" ] && { im=$c; break; }
done
py=/usr/bin/python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

inputs=("$@")
if [ ${#inputs[@]} -eq 0 ]; then
  echo "compare-peers: making a 6000x4000 test photo..." >&2
  "$im" -size 1500x1000 plasma:fractal -seed 7 -blur 0x1 -resize 6000x4000! -attenuate 0.4 +noise Gaussian \
    -quality 92 "$work/photo-6000x4000.jpg"
  inputs=("$work/photo-6000x4000.jpg")
fi

now_ns() { date +%s%N; }

# median_ms CMD...: runs the command $runs times (after one warm-up) and prints the median in milliseconds.
median_ms() {
  "$@" >/dev/null 2>&1 || { echo "FAILED"; return; }
  local times=() t0 t1
  for ((i = 0; i < runs; i++)); do
    t0=$(now_ns)
    "$@" >/dev/null 2>&1
    t1=$(now_ns)
    times+=($(((t1 - t0) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

pillow() {
  "$py" - "$1" "$2" "$3" <<'PY'
import sys
from PIL import Image
src, dst, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
im = Image.open(src)
w, h = im.size
scale = size / max(w, h)
im = im.convert("RGB").resize((max(1, round(w * scale)), max(1, round(h * scale))), Image.LANCZOS)
im.save(dst, quality=90)
PY
}

for in in "${inputs[@]}"; do
  dims=$("$im" identify -format '%w %h' "$in" 2>/dev/null || identify -format '%w %h' "$in")
  read -r w h <<<"$dims"
  long=$((w > h ? w : h))
  scale=$(awk -v s="$size" -v l="$long" 'BEGIN {printf "%.8f", s / l}')
  echo
  echo "== $(basename "$in") (${w}x${h}) -> longest side $size, Lanczos3, JPEG q90, median of $runs runs"
  printf '%-14s %12s %8s %12s %8s\n' tool "1 thread ms" ratio "all cores ms" ratio
  declare -A t1=() tn=()
  tools=(vendrix imagemagick "vips resize" vipsthumbnail pillow)
  for mode in one all; do
    if [ $mode = one ]; then
      export VX_THREADS=1 MAGICK_THREAD_LIMIT=1 VIPS_CONCURRENCY=1 OMP_NUM_THREADS=1
    else
      unset VX_THREADS MAGICK_THREAD_LIMIT VIPS_CONCURRENCY OMP_NUM_THREADS
    fi
    for tool in "${tools[@]}"; do
      case $tool in
        vendrix) ms=$(median_ms "$vx" "$in" "$work/vx.jpg" "$size" Lanczos3) ;;
        imagemagick) ms=$(median_ms "$im" "$in" -filter Lanczos -resize "${size}x${size}" -quality 90 "$work/im.jpg") ;;
        "vips resize") ms=$(median_ms vips resize "$in" "$work/vips.jpg[Q=90]" "$scale" --kernel lanczos3) ;;
        vipsthumbnail) ms=$(median_ms vipsthumbnail "$in" -s "$size" -o "$work/thumb.jpg[Q=90]") ;;
        pillow) ms=$(median_ms pillow "$in" "$work/pil.jpg" "$size") ;;
      esac
      if [ $mode = one ]; then t1[$tool]=$ms; else tn[$tool]=$ms; fi
    done
  done
  for tool in "${tools[@]}"; do
    r1=$(awk -v a="${t1[$tool]}" -v b="${t1[vendrix]}" 'BEGIN {if (a+0 > 0 && b+0 > 0) printf "%.2f", a / b; else print "-"}')
    rn=$(awk -v a="${tn[$tool]}" -v b="${tn[vendrix]}" 'BEGIN {if (a+0 > 0 && b+0 > 0) printf "%.2f", a / b; else print "-"}')
    printf '%-14s %12s %8s %12s %8s\n' "$tool" "${t1[$tool]}" "$r1" "${tn[$tool]}" "$rn"
  done
  unset t1 tn
done
echo
echo "vipsthumbnail decodes the JPEG at a reduced scale (shrink-on-load), so it does less work than the others."
