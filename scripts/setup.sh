#!/usr/bin/env bash
# Installs what the build and the test rig need, and registers 32-bit ELF
# binaries with qemu-user so that 32-bit Wine runs on a 64-bit-only kernel.
# Idempotent: quick when everything is already in place.
set -euo pipefail

need_install=0
have() { command -v "$1" >/dev/null 2>&1; }

for tool in i686-w64-mingw32-g++-posix cmake ninja wine Xvfb qemu-i386-static xdpyinfo \
            ffmpeg ffprobe wavpack mpcenc clang-14 hyperfine zip unzip python3; do
  have "$tool" || need_install=1
done
[ -f /usr/lib/i386-linux-gnu/wine/i386-unix/ntdll.so ] || need_install=1
# Wine maps Japanese file names through the Unix locale.
locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$' || need_install=1
[ -d /usr/src/googletest ] || need_install=1
[ -f /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a ] || need_install=1
if have qemu-i386-static; then
  # qemu 7.2 works but makes every 32-bit Wine start take about a minute.
  qemu_major=$(qemu-i386-static --version | sed -n 's/.*version \([0-9]*\).*/\1/p' | head -1)
  [ "${qemu_major:-0}" -ge 10 ] || need_install=1
fi

if [ "$need_install" = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  src=/etc/apt/sources.list.d/debian.sources
  if [ -f "$src" ] && ! grep -q 'bookworm-backports' "$src"; then
    sed -i '0,/^Suites: bookworm bookworm-updates$/s//Suites: bookworm bookworm-updates bookworm-backports/' "$src"
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends \
    g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686 cmake make ninja-build \
    wine wine32:i386 wine64 xvfb xauth x11-utils \
    googletest ffmpeg wavpack musepack-tools clang-14 libclang-rt-14-dev hyperfine zip unzip \
    python3 locales >/dev/null
  if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$'; then
    sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  fi
  apt-get install -y -qq --no-install-recommends -t bookworm-backports qemu-user-static >/dev/null
fi

# binfmt_misc: route i386 ELF through qemu-user, with F so the interpreter is
# opened once at registration and works inside any mount namespace.
if [ ! -f /proc/sys/fs/binfmt_misc/register ]; then
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
fi
entry=/proc/sys/fs/binfmt_misc/qemu-i386
if [ -f "$entry" ]; then
  # An entry registered before an upgrade keeps the old interpreter open.
  if [ "$need_install" = 1 ] || ! grep -q '^flags: .*F' "$entry" \
     || ! grep -q 'interpreter /usr/bin/qemu-i386-static' "$entry"; then
    echo -1 > "$entry"
  fi
fi
if [ ! -f "$entry" ]; then
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
    > /proc/sys/fs/binfmt_misc/register
fi
