#!/bin/sh
# prepare_stream.sh <product dir> <output stream>
# Packs the product's UlvekLumena with tar and xz alone, as a stream prepared
# outside the build would be: the build step refuses these products (no
# install script, or one without execute permission), but a prepared stream
# is embedded as it is.
set -e
tar --format=gnu --owner=0 --group=0 --numeric-owner --sort=name --mtime=@0 \
  -C "$1" -cf - UlvekLumena | xz --format=lzma -c > "$2.partial"
mv "$2.partial" "$2"
