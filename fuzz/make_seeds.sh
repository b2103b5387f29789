#!/bin/sh
# make_seeds.sh <dir>: small LZMA-alone streams of every kind the decoder
# meets, made by xz-utils and lzma_alone, for the fuzzer to start from.
set -e
dir=$1
rm -rf "$dir"
mkdir -p "$dir"
text=$dir/text.in
{ seq 1 300; echo "Installation terminée"; seq 1 7 400; } >"$text"
head -c 3000 /dev/zero >"$dir/zeros.in"
: >"$dir/empty.in"

xz --format=lzma --lzma1=lc=3,lp=0,pb=2,dict=64KiB -c "$text" >"$dir/xz-end-marker"
xz --format=lzma --lzma1=lc=0,lp=4,pb=4,dict=4KiB -c "$dir/zeros.in" >"$dir/xz-zeros"
lzma_alone e "$text" "$dir/sdk-stored-size" -d16 >/dev/null 2>&1
lzma_alone e "$text" "$dir/sdk-lc8-lp4" -d16 -lc8 -lp4 -eos >/dev/null 2>&1
lzma_alone e "$dir/empty.in" "$dir/sdk-empty" -d12 >/dev/null 2>&1
head -c 200 "$dir/xz-end-marker" >"$dir/xz-cut"
rm -f "$dir"/*.in
touch "$dir/made"
