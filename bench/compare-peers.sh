#!/usr/bin/env bash
# Runs bench/vx-resize side by side with ImageMagick, libvips (vips resize, vipsthumbnail) and Pillow on the
# same inputs, each resizing the longest side to SIZE with a Lanczos-3 kernel and writing a JPEG at quality
# 90, once restricted to one thread and once on all cores. Prints the median wall time of each tool (and
# its processor time in the one-thread run) with its ratio to Vendrix (above 1: the peer is slower).
#
#   bench/compare-peers.sh [-n RUNS] [-s SIZE] [IN ...]
#
# Without inputs a 6000 x 4000 test photo is made with ImageMagick. Peers: scripts/install-deps --bench.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
. "$here/compare-common.sh"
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
im=$(find_imagemagick)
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

# measure CMD...: runs the command $runs times (after one warm-up) and prints the median wall time and the
# median processor time (user + system, all threads) in milliseconds. On a busy machine the processor time
# of a one-thread run is the steadier figure.
measure() {
  "$@" >/dev/null 2>&1 || { echo "FAILED FAILED"; return; }
  local walls=() cpus=() line
  for ((i = 0; i < runs; i++)); do
    line=$( { TIMEFORMAT='%R %U %S'; time "$@" >/dev/null 2>&1; } 2>&1 | tail -1)
    read -r real user sys <<<"$line"
    walls+=("$(awk -v r="$real" 'BEGIN {printf "%d", r * 1000}')")
    cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%d", (u + s) * 1000}')")
  done
  local w c
  w=$(median_of "${walls[@]}")
  c=$(median_of "${cpus[@]}")
  echo "$w $c"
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
  printf '%-14s %10s %8s %10s %8s %12s %8s\n' tool "1 thr ms" ratio "1 thr cpu" ratio "all cores ms" ratio
  declare -A t1=() c1=() tn=()
  tools=(vendrix imagemagick "vips resize" vipsthumbnail pillow)
  for mode in one all; do
    if [ $mode = one ]; then
      export VX_THREADS=1 MAGICK_THREAD_LIMIT=1 VIPS_CONCURRENCY=1 OMP_NUM_THREADS=1
    else
      unset VX_THREADS MAGICK_THREAD_LIMIT VIPS_CONCURRENCY OMP_NUM_THREADS
    fi
    for tool in "${tools[@]}"; do
      case $tool in
        vendrix) r=$(measure "$vx" "$in" "$work/vx.jpg" "$size" Lanczos3) ;;
        imagemagick) r=$(measure "$im" "$in" -filter Lanczos -resize "${size}x${size}" -quality 90 "$work/im.jpg") ;;
        "vips resize") r=$(measure vips resize "$in" "$work/vips.jpg[Q=90]" "$scale" --kernel lanczos3) ;;
        vipsthumbnail) r=$(measure vipsthumbnail "$in" -s "$size" -o "$work/thumb.jpg[Q=90]") ;;
        pillow) r=$(measure pillow "$in" "$work/pil.jpg" "$size") ;;
      esac
      read -r wall cpu <<<"$r"
      if [ $mode = one ]; then t1[$tool]=$wall c1[$tool]=$cpu; else tn[$tool]=$wall; fi
    done
  done
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a+0 > 0 && b+0 > 0) printf "%.2f", a / b; else print "-"}'; }
  for tool in "${tools[@]}"; do
    printf '%-14s %10s %8s %10s %8s %12s %8s\n' "$tool" "${t1[$tool]}" "$(ratio "${t1[$tool]}" "${t1[vendrix]}")" \
      "${c1[$tool]}" "$(ratio "${c1[$tool]}" "${c1[vendrix]}")" "${tn[$tool]}" "$(ratio "${tn[$tool]}" "${tn[vendrix]}")"
  done
  unset t1 c1 tn
done
echo
echo "vipsthumbnail decodes the JPEG at a reduced scale (shrink-on-load), so it does less work than the others."
