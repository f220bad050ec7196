#!/usr/bin/env bash
# debian-source on a multiarch machine: with the package installed for two
# architectures, dpkg-query -W prints each field once per architecture, and
# only the native one may be asked for. A fake dpkg-query stands for such a
# machine, and the source is already unpacked, so nothing is fetched.
set -euo pipefail
script=${1:?usage: debian_source_test.sh DEBIAN-SOURCE}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/dest/fakesrc-1.2"
echo "1.2-3" >"$work/dest/fakesrc-1.2/.debian-source-version"
native=$(dpkg --print-architecture)
cat >"$work/bin/dpkg-query" <<FAKE
#!/bin/sh
for a; do package=\$a; done
case "\$*" in *source:Version*) field=1.2-3 ;; *) field=fakesrc ;; esac
case "\$package" in
  fakepkg:$native) printf %s "\$field" ;;
  fakepkg) printf %s%s "\$field" "\$field" ;;
  *) exit 1 ;;
esac
FAKE
# Anything that would go to the network fails instead.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/apt-get"
chmod +x "$work/bin/dpkg-query" "$work/bin/apt-get"
PATH="$work/bin:$PATH" bash "$script" fakepkg "$work/dest"
echo "debian-source: the native architecture's version, 1.2-3, found unpacked"
