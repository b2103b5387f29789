#!/bin/sh
# Makes bench/cache/payload.lzma once: a product directory of about 190 MB of
# this machine's own files under UlvekLumena/, packed by the build step's own
# script, so the stream has the shipped form (GNU tar, LZMA-alone, lc 3, lp 0,
# pb 2, 8 MiB dictionary, end marker, no stored size).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
cache=$root/bench/cache
target_bytes=${BENCH_PAYLOAD_BYTES:-190000000}
[ -f "$cache/payload.lzma" ] && exit 0
mkdir -p "$cache"
product=$cache/product
rm -rf "$product"
mkdir -p "$product/UlvekLumena"

# Regular files in a fixed order until the wanted size is reached; a mix of
# binaries, libraries and text, like an installer's archives.
find /usr/lib /usr/share -xdev -type f -size +0 -readable 2>/dev/null | LC_ALL=C sort |
  while read -r f; do
    s=$(stat -c %s "$f")
    total=$(( ${total:-0} + s ))
    echo "$f"
    [ "$total" -ge "$target_bytes" ] && break
  done >"$cache/files.txt"
tar -cf - -T "$cache/files.txt" 2>/dev/null | tar -xf - -C "$product/UlvekLumena"
printf '#!/bin/sh\nexit 0\n' >"$product/UlvekLumena/INSTALL"
chmod 0755 "$product/UlvekLumena/INSTALL"
cmake -DPRODUCT_DIR="$product" -DOUTPUT="$cache/payload.lzma.tmp" -P "$root/payload/make_stream.cmake"
mv "$cache/payload.lzma.tmp" "$cache/payload.lzma"
