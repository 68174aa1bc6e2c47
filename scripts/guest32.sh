#!/bin/bash
# The 32-bit lane. This kind of machine runs no 32-bit x86 code, so the
# i686 build runs in an emulated machine: a Debian guest under qemu (pure
# emulation, no KVM) whose own kernel runs wine32.
#
#   guest32.sh rootfs           build the guest's file system once (no emulation)
#   guest32.sh image            build the guest once; later runs find it cached
#   guest32.sh run CMD [ARG...] boot the guest, run CMD there in the project's
#                               folder and exit with CMD's status
#
# The project's folder is shared into the guest by 9p at the same path, so
# the build trees' absolute paths hold there too. Output comes back on the
# guest's serial console. The guest image lives in $GUEST_CACHE (outside the
# project, so every clone of the project on this machine finds it) with a
# stamp of its recipe: a changed recipe builds it again.
set -euo pipefail
source "$(dirname "$0")/common.sh"

GUEST_CACHE="${XJ_GUEST_CACHE:-/var/cache/xjzp-guest32}"
GUEST_RUNS="$BUILD/guest32"
# A whole test lane takes 45 to 50 minutes under emulation on two busy
# cores; a guest that hangs is stopped after this long.
GUEST_TIMEOUT="${XJ_GUEST_TIMEOUT:-75m}"

GUEST_PACKAGES=(
  linux-image-amd64 kmod initramfs-tools e2fsprogs iproute2 procps
  wine wine32 wine64 libwine libwine:i386 fonts-wine
  xvfb xauth x11-utils locales fonts-wqy-microhei
  cmake unzip p7zip-full python3
)

# The first boot's init: mounts what programs expect, brings up the
# loopback interface (the tests' HTTP server listens there), mounts the
# shared folder and hands over to "guest32.sh inside" of the project.
GUEST_INIT='#!/bin/sh
export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
mountpoint -q /proc || mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sys /sys
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /run
mount -t tmpfs tmpfs /tmp
ip link set lo up
modprobe 9pnet_virtio
modprobe 9p
mkdir -p /mnt/host
# cache=mmap allows shared writable mappings of files in the share;
# programs and DLLs still run from local copies (local_programs), as
# their mapped pages could come back as zeros.
mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144,cache=mmap hostshare /mnt/host
run=$(sed -n "s/.*xj\.run=\([^ ]*\).*/\1/p" /proc/cmdline)
/bin/bash /mnt/host/scripts/guest32.sh inside "$run"
sync
echo o >/proc/sysrq-trigger
sleep 60'

# The archive this machine's apt uses for its own release, read from its
# configuration: "URI SUITE COMPONENT" for each Debian index of the release.
machine_archives() {
  local codename
  codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(IDENTIFIER)' |
    awk -v c="$codename" '$4 == "Packages" && ($2 == c || index($2, c "-") == 1) { print $1, $2, $3 }' | sort -u
}

build_rootfs() {  # DIR
  local dir="$1" codename archive
  codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  archive="$(machine_archives | awk -v c="$codename" '$2 == c { print $1; exit }')"
  [ -n "$archive" ] || { echo "guest32: no archive for $codename in this machine's apt configuration" >&2; exit 1; }
  debootstrap --variant=minbase --arch=amd64 "$codename" "$dir" "$archive" >/dev/null
  machine_archives | awk '{ print "deb", $1, $2, $3 }' >"$dir/etc/apt/sources.list"
  printf '#!/bin/sh\nexit 101\n' >"$dir/usr/sbin/policy-rc.d"
  chmod +x "$dir/usr/sbin/policy-rc.d"
  printf '127.0.0.1 localhost\n::1 localhost\n' >"$dir/etc/hosts"
  echo xjzp-guest32 >"$dir/etc/hostname"
  mount --bind /proc "$dir/proc"
  mount --bind /sys "$dir/sys"
  mount --bind /dev "$dir/dev"
  mount --bind /dev/pts "$dir/dev/pts"
  in_root() { chroot "$dir" env DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }
  in_root dpkg --add-architecture i386
  in_root apt-get update -qq
  in_root apt-get install -y -qq --no-install-recommends "${GUEST_PACKAGES[@]}" >/dev/null
  in_root apt-get clean
  sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' "$dir/etc/locale.gen"
  in_root locale-gen >/dev/null
  umount "$dir/dev/pts" "$dir/dev" "$dir/sys" "$dir/proc"
  printf '%s\n' "$GUEST_INIT" >"$dir/sbin/xj-init"
  chmod +x "$dir/sbin/xj-init"
  # Tells the project's scripts they run in the guest (see common.sh).
  touch "$dir/etc/xjzp-guest32"
  mkdir -p "$dir/var/lib/xjzp"
}

rootfs_stamp() {
  { declare -f machine_archives build_rootfs build_disk; printf '%s\n' "${GUEST_PACKAGES[@]}" "$GUEST_INIT"; } |
    md5sum | cut -c1-12
}

recipe_stamp() {
  { rootfs_stamp; declare -f build_image; cat "$ROOT/scripts/wineprefix.sh"; } | md5sum | cut -c1-12
}

# The guest's disk without its Wine prefix, in $GUEST_CACHE/rootfs: made
# with debootstrap and apt, no emulation, so it is built while the
# libraries compile (test.sh); the prefix is made later, when the
# emulated machine has the processors to itself.
build_disk() {
  local work="$GUEST_CACHE/rootfs" size
  rm -rf "$work"
  mkdir -p "$work/root"
  trap "for m in dev/pts dev sys proc; do umount '$work/root/'\$m 2>/dev/null || true; done" EXIT
  echo "guest32: building the guest's root file system (some minutes)"
  build_rootfs "$work/root"
  cp "$work"/root/boot/vmlinuz-* "$work/vmlinuz"
  cp "$work"/root/boot/initrd.img-* "$work/initrd.img"
  # The content, a third more, and room for the Wine prefix and the tests'
  # files; sparse, so only what is written takes space.
  size=$(( $(du -sxm "$work/root" | cut -f1) * 13 / 10 + 4096 ))
  mke2fs -q -t ext4 -m 0 -d "$work/root" -F "$work/disk.img" "${size}M" >/dev/null
  rm -rf "$work/root"
  trap - EXIT
}

# The disk made above, taken, with the Wine prefix made once inside the
# guest and kept in the image.
build_image() {
  local disk="$GUEST_CACHE/rootfs"
  echo "guest32: creating the 32-bit Wine prefix in the guest"
  GUEST_DISK="$disk/disk.img" GUEST_KERNEL="$disk/vmlinuz" GUEST_INITRD="$disk/initrd.img" GUEST_SNAPSHOT=off \
    boot_guest scripts/wineprefix.sh
  mv "$disk/vmlinuz" "$disk/initrd.img" "$disk/disk.img" "$GUEST_CACHE/"
  rm -rf "$disk"
}

# ensure_cached NAME STAMP-FILE WANTED BUILDER: runs BUILDER unless STAMP-FILE
# holds WANTED, one builder at a time on the machine (a second waits and
# then finds it ready).
ensure_cached() {
  local name="$1" stamp="$2" wanted="$3" builder="$4"
  [ "$(cat "$stamp" 2>/dev/null)" = "$wanted" ] && return
  command -v qemu-system-x86_64 >/dev/null && command -v debootstrap >/dev/null || {
    echo "guest32: qemu-system-x86 and debootstrap are missing (scripts/setup.sh installs them)" >&2; exit 1; }
  mkdir -p "$GUEST_CACHE"
  exec 9>"$GUEST_CACHE/lock"
  flock 9
  if [ "$(cat "$stamp" 2>/dev/null)" != "$wanted" ]; then
    local start=$SECONDS
    rm -f "$stamp"
    "$builder"
    echo "$wanted" >"$stamp"
    echo "guest32: $name built in $((SECONDS - start)) s: $GUEST_CACHE"
  fi
  exec 9>&-
}

ensure_rootfs() {
  [ "$(cat "$GUEST_CACHE/stamp" 2>/dev/null)" = "$(recipe_stamp)" ] && return
  ensure_cached "the guest's file system" "$GUEST_CACHE/rootfs/stamp" "$(rootfs_stamp)" build_disk
}

ensure_image() {
  [ "$(cat "$GUEST_CACHE/stamp" 2>/dev/null)" = "$(recipe_stamp)" ] && return
  ensure_rootfs
  ensure_cached "the guest image" "$GUEST_CACHE/stamp" "$(recipe_stamp)" build_image
}

# Boots the guest and runs CMD [ARG...] there; returns CMD's status.
boot_guest() {
  local run status
  mkdir -p "$GUEST_RUNS"
  run="$(mktemp -d "$GUEST_RUNS/run.XXXXXX")"
  printf '%s\n' "$ROOT" >"$run/root"
  printf '%q ' "$@" >"$run/command"
  # A worktree whose build/deps links to another checkout's: that folder is
  # shared too, at its own path.
  local deps=() target
  if [ -L "$BUILD/deps" ]; then
    target="$(readlink -f "$BUILD/deps")"
    printf '%s\n' "$target" >"$run/deps"
    deps=(-virtfs "local,path=$target,mount_tag=deps,security_model=none,id=deps")
  fi
  # Full emulation takes both cores; it yields to everything else. On a
  # busy machine the emulated timer can miss the kernel's early check of it,
  # which then stops the boot: skip the check (no_timer_check), and should
  # the guest's kernel stop anyway, end the emulator at once (panic=1 with
  # -no-reboot) rather than at the time-out.
  timeout "$GUEST_TIMEOUT" nice -n "${XJ_GUEST_NICE:-10}" qemu-system-x86_64 \
    -accel tcg,thread=multi -cpu max,-smap -smp 2 -m 4G \
    -display none -monitor none -serial stdio -no-reboot -nic none \
    -kernel "${GUEST_KERNEL:-$GUEST_CACHE/vmlinuz}" -initrd "${GUEST_INITRD:-$GUEST_CACHE/initrd.img}" \
    -append "console=ttyS0 quiet loglevel=3 no_timer_check panic=1 root=/dev/vda rw init=/sbin/xj-init xj.run=$(basename "$run")" \
    -drive "file=${GUEST_DISK:-$GUEST_CACHE/disk.img},format=raw,if=virtio,cache=unsafe,snapshot=${GUEST_SNAPSHOT:-on}" \
    -virtfs "local,path=$ROOT,mount_tag=hostshare,security_model=none,id=hostshare" "${deps[@]}" </dev/null |
    sed -u 's/\r$//' || true
  if [ -f "$run/status" ]; then
    status="$(cat "$run/status")"
  else
    echo "guest32: the guest stopped before the command ended" >&2
    status=1
  fi
  rm -rf "$run"
  return "$status"
}

# In the guest: every program and DLL of the build tree DIR is run from a
# copy on the guest's own disk, laid over the shared file. Wine maps
# programs into memory, and pages of a program mapped from the shared
# folder came back as zeros, cache=mmap or not (core_tests.exe crashed at
# its start on a page of zeros); a file read through arrives whole.
local_programs() {  # DIR
  local file copy
  [ -d "$1" ] || return 0
  while IFS= read -r -d '' file; do
    copy="/var/tmp/programs$file"
    mkdir -p "$(dirname "$copy")"
    cp "$file" "$copy"
    mount --bind "$copy" "$file"
  done < <(find "$1" -path '*/CMakeFiles' -prune -o -type f \( -name '*.exe' -o -name '*.dll' \) -print0)
}

# In the guest: the shared folder at the project's own path, then the
# command with Wine's display and server up, as test.sh has them.
inside() {  # RUN-NAME
  local share=/mnt/host run root status
  run="$share/build/guest32/$1"
  root="$(cat "$run/root")"
  mkdir -p "$root"
  mount --bind "$share" "$root"
  if [ -f "$run/deps" ]; then
    mkdir -p "$(cat "$run/deps")"
    mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 deps "$(cat "$run/deps")"
  fi
  cd "$root"
  local_programs "$root/build/win32"
  echo "guest32: up after $(cut -d. -f1 /proc/uptime) s; running $(cat "$run/command")"
  set +e
  (
    set -e
    source scripts/common.sh
    ensure_display
    wine_env
    # Emulation makes every program several times slower: the end-to-end
    # harness waits that much longer before it gives up.
    export XJ_TEST_PATIENCE=3
    trap 'wineserver -k 2>/dev/null || true; stop_display' EXIT
    if [ -f "$WINEPREFIX/.ready" ]; then
      # One Wine server for the whole run, as test.sh has it.
      wineserver -p
      "$WINE" wineboot >/dev/null 2>&1 </dev/null
      # A program that crashes gets its backtrace written and ends: Wine's
      # debugger would otherwise show its crash window, which nobody closes
      # here, and hold the run until its time-out.
      "$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null || true
    fi
    eval "$(cat "$run/command")"
  )
  status=$?
  echo "$status" >"$run/status"
  sync
}

main() {
  case "${1:-}" in
    rootfs) ensure_rootfs ;;
    image) ensure_image ;;
    run) shift; ensure_image; boot_guest "$@" ;;
    inside) inside "$2" ;;
    *) echo "usage: $0 rootfs | image | run COMMAND [ARG...]" >&2; exit 2 ;;
  esac
}

# On one line: bash reads a script as it runs it, and the guest runs this
# file from the shared folder, which may change meanwhile.
main "$@"; exit $?
