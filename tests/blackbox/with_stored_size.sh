#!/bin/sh
# with_stored_size.sh <LZMA-alone stream> <size>
# Writes the stream to standard output with <size> as its stored size: eight
# bytes, least significant first, in place of bytes 6 to 13 of its header.
set -e
stream=$1
size=$2
head -c 5 "$stream"
i=0
while [ $i -lt 8 ]; do
  printf "\\$(printf '%03o' $(((size >> (8 * i)) & 255)))"
  i=$((i + 1))
done
tail -c +14 "$stream"
