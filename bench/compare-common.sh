# What the compare scripts share; sourced by them, not run.

# The ImageMagick binary itself, not a wrapper script that may sit earlier on PATH; nothing when missing.
find_imagemagick() {
  local c
  for c in /usr/bin/convert-im6.q16 /usr/bin/magick /usr/bin/convert; do
    [ -x "$c" ] && { echo "$c"; return 0; }
  done
  return 0
}

# median_of N...: the median of the numbers.
median_of() {
  printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}
