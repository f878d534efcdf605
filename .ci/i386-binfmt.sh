#!/usr/bin/env bash
# Makes 32-bit x86 Linux programs runnable on this machine. Where the kernel
# runs them itself, nothing is done. Otherwise (a kernel without 32-bit
# support) they go through qemu's user-mode emulator, registered with
# binfmt_misc, so that programs that start further 32-bit programs (ctest,
# wine) work as well. Needs root.
set -euo pipefail

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'int main(void) { return 0; }\n' >"$probe/p.c"

need=()
command -v gcc >/dev/null || need+=(gcc)
dpkg-query -W -f='${Status}' gcc-multilib 2>/dev/null | grep -q 'ok installed' ||
  need+=(gcc-multilib g++-multilib)
if ((${#need[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
gcc -m32 "$probe/p.c" -o "$probe/p"
if "$probe/p" 2>/dev/null; then
  exit 0
fi

if [[ ! -x /usr/bin/qemu-i386-static ]]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends qemu-user-static
fi
misc=/proc/sys/fs/binfmt_misc
mountpoint -q "$misc" || mount -t binfmt_misc binfmt_misc "$misc"
if [[ ! -e $misc/qemu-i386 ]]; then
  # ELF, 32-bit, little-endian, executable or shared object, machine i386.
  # "F": the emulator is opened now, so it works inside any mount namespace.
  echo ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
    >"$misc/register"
fi
"$probe/p"
