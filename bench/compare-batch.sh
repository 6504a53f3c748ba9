#!/usr/bin/env bash
# The main job side by side: bench/vx-batch against ImageMagick on the same photos (800 px, Lanczos,
# sharpened, a 10 px border, a 200 KB budget). ImageMagick runs one photo at a time and then spread over
# every core with xargs -P; Vendrix runs one photo per process and then the whole batch in one process.
# Prints median wall times, their ratios (above 1: ImageMagick is slower) and the quality each tool chose.
#
#   bench/compare-batch.sh [-n RUNS] [-c COUNT] [IN ...]
#
# Without inputs COUNT (default 20) 6048 x 4032 camera-like photos are made with ImageMagick and exiftool.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
. "$here/compare-common.sh"
runs=3
count=20
while getopts "n:c:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    c) count=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-c COUNT] [IN ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

vx=${VX_BATCH:-$root/build/bench/vx-batch}
[ -x "$vx" ] || { echo "compare-batch: $vx not built (make build)" >&2; exit 1; }
im=$(find_imagemagick)
[ -n "$im" ] || { echo "compare-batch: ImageMagick not found" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
inputs=("$@")
if [ ${#inputs[@]} -eq 0 ]; then
  echo "compare-batch: making $count 6048x4032 photos..." >&2
  for ((i = 1; i <= count; i++)); do
    "$im" -seed "$i" -size 1512x1008 plasma:fractal -blur 0x1 -resize 6048x4032! -attenuate 0.4 +noise Gaussian \
      -quality 92 "$work/photo$i.jpg"
  done
  exiftool -q -overwrite_original -Make=Canon -Model="EOS R6" "-DateTimeOriginal=2024:05:06 07:08:09" \
    -Keywords=harbour "$work"/photo*.jpg
  inputs=("$work"/photo*.jpg)
fi

im_one() {  # IN OUTDIR
  "$im" "$1" -filter Lanczos -resize 800x800 -unsharp 0x1 -bordercolor white -border 10 \
    -define jpeg:extent=200kb "$2/$(basename "${1%.*}").jpg"
}
export -f im_one
export im

vx_args=(--size 800 --method 1 --sharpen --frame 1 --sign "© 2026 Vendrix" --budget 200 --keep-meta)

# median of the wall times (ms) of RUNS runs of the command, after one warm-up; the output folder is
# emptied before each run so every file is written.
median() {
  local out=$1; shift
  rm -rf "$out"; mkdir -p "$out"; "$@" >/dev/null 2>&1 || { echo FAILED; return; }
  local times=()
  for ((r = 0; r < runs; r++)); do
    rm -rf "$out"; mkdir -p "$out"
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000000)))
  done
  median_of "${times[@]}"
}

first=${inputs[0]}
one_vx=$(median "$work/vx1" "$vx" "${vx_args[@]}" "$work/vx1" "$first")
one_im=$(median "$work/im1" bash -c 'im_one "$0" "$1"' "$first" "$work/im1")
all_vx=$(median "$work/vxa" "$vx" "${vx_args[@]}" "$work/vxa" "${inputs[@]}")
all_im=$(median "$work/ima" bash -c 'printf "%s\n" "${@:1}" | xargs -P "$(nproc)" -I{} bash -c "im_one {} $0"' \
  "$work/ima" "${inputs[@]}")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
echo "one photo:   vendrix ${one_vx} ms   imagemagick ${one_im} ms   ratio $(ratio "$one_im" "$one_vx")"
echo "batch of ${#inputs[@]}: vendrix ${all_vx} ms (one process)   imagemagick ${all_im} ms (xargs -P $(nproc))   ratio $(ratio "$all_im" "$all_vx")"
echo "qualities (file vendrix imagemagick):"
"$vx" "${vx_args[@]}" "$work/vxq" "${inputs[@]}" 2>/dev/null | while read -r out q bytes; do
  base=$(basename "$out"); base=${base%.*}
  imq=$(identify -format '%Q' "$work/ima/$base.jpg" 2>/dev/null || echo -)
  echo "  $base $q ($bytes bytes) $imq ($(stat -c %s "$work/ima/$base.jpg" 2>/dev/null || echo -) bytes)"
done
