#!/bin/sh
# make_large_streams.sh <install script> <output dir>
# Packs a product whose archive passes 4 GiB, which no 32-bit count holds:
# the install script and a 4352 MiB file of zeros. The file is sparse and
# the archive is never written out, so the build needs neither the disk nor
# the time for 4 GiB; the stream is about a megabyte. Writes large.lzma (end
# marker, no stored size, as the build step makes streams), large_sized.lzma
# (the same with the archive's length stored) and large.tar-size (that
# length, as tar counted it).
set -e
script=$1
out=$2
work=$out/large.product
rm -rf "$work"
mkdir -p "$work/UlvekLumena"
cp "$script" "$work/UlvekLumena/INSTALL"
truncate -s 4352M "$work/UlvekLumena/zeros"
# The shipped stream's properties; the fast encoder, since zeros need no search.
tar --format=gnu --owner=0 --group=0 --numeric-owner --sort=name --mtime=@0 --totals \
  -C "$work" -cf - UlvekLumena 2> "$out/large.totals" |
  xz --format=lzma --lzma1=lc=3,lp=0,pb=2,dict=8MiB,mode=fast,mf=hc3,nice=273,depth=1 -T1 -c \
    > "$out/large.lzma.partial"
rm -rf "$work"
sed -n 's/^Total bytes written: \([0-9]*\) .*/\1/p' "$out/large.totals" > "$out/large.tar-size"
size=$(cat "$out/large.tar-size")
[ "$size" -gt 4294967296 ]
sh "$(dirname "$0")/with_stored_size.sh" "$out/large.lzma.partial" "$size" > "$out/large_sized.lzma"
mv "$out/large.lzma.partial" "$out/large.lzma"
