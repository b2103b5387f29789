#!/bin/sh
# make_bad_streams.sh <good LZMA-alone stream> <output dir>
# Writes four streams that must fail: truncated.lzma (the second half cut
# off, end marker included), badprops.lzma (properties byte 225), short.lzma
# (12 bytes, shorter than the header) and oversized.lzma (whole, end marker
# intact, but a stored size one byte more than the archive, so that the
# archive arrives whole while the decoder fails).
set -e
good=$1
out=$2
size=$(wc -c < "$good")
head -c $((size / 2)) "$good" > "$out/truncated.lzma"
{ printf '\341'; tail -c +2 "$good"; } > "$out/badprops.lzma"
head -c 12 "$good" > "$out/short.lzma"
stored=$(($(xz --format=lzma -dc "$good" | wc -c) + 1))
sh "$(dirname "$0")/with_stored_size.sh" "$good" "$stored" > "$out/oversized.lzma"
