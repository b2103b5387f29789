#!/bin/sh
# make_bad_streams.sh <good LZMA-alone stream> <output dir>
# Writes three streams that must not decode: truncated.lzma (the second half
# cut off, end marker included), badprops.lzma (properties byte 225) and
# short.lzma (12 bytes, shorter than the header).
set -e
good=$1
out=$2
size=$(wc -c < "$good")
head -c $((size / 2)) "$good" > "$out/truncated.lzma"
{ printf '\341'; tail -c +2 "$good"; } > "$out/badprops.lzma"
head -c 12 "$good" > "$out/short.lzma"
