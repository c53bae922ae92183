#!/usr/bin/env bash
# Installs the .deb the way a technician would (apt-get install ./file.deb) on a fresh
# Debian 12 system that has never seen the project, a chroot made with debootstrap,
# then starts the program there under Xvfb, without any network, and checks that its
# window draws a first frame and that it tried no network connection on the way.
#
# Usage (as root): scripts/check-package.sh [path/to/tessaro-tools.deb]
#   Without a path the package is made first with scripts/package.sh.
# Needs root (debootstrap, chroot, mounts) and takes minutes, so it runs on demand, not
# under ctest. The clean chroot (with Xvfb and the X tools the check uses, nothing of
# ours) is cached as a tarball under build-release/check-package/, so reruns are quick;
# delete that folder to start from nothing. The chroot's apt uses the host's own apt
# sources. On success the first frame is saved as first-frame.png there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work="${TESSARO_RELEASE_DIR:-$root/build-release}/check-package"
# Only what the check itself uses; the package must bring everything else.
check_tools="xvfb,xauth,x11-utils,x11-apps,strace"
base_tar="$work/bookworm-base-$(echo "$check_tools" | md5sum | cut -c1-8).tar"
chroot_dir="$work/root"
title="Quorvel Tessaro+ Tools"
display=":77"
started=$SECONDS

say() { printf '[%4ds] %s\n' $((SECONDS - started)) "$*"; }
fail() { say "FAILED: $*"; exit 1; }

[ "$(id -u)" = 0 ] || { echo "check-package.sh needs root (debootstrap, chroot and mounts)" >&2; exit 2; }

deb="${1:-}"
if [ -z "$deb" ]; then
  say "making the package (scripts/package.sh)"
  deb=$("$root/scripts/package.sh")
fi
deb=$(realpath "$deb")
[ -f "$deb" ] || fail "no package at $deb"

if ! command -v debootstrap >/dev/null; then
  say "installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
fi

# The host's apt source for Debian 12's main archive, read from its own configuration
# (deb822 .sources files first, then one-line .list files).
host_mirror() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      { uri = ""; suite = 0; enabled = 1
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^URIs:/) { split($i, a, /[ \t]+/); uri = a[2] }
          if ($i ~ /^Suites:/ && $i ~ /[ \t]bookworm([ \t]|$)/) suite = 1
          if ($i ~ /^Enabled:[ \t]*no/) enabled = 0
        }
        if (uri != "" && suite && enabled) { print uri; exit } }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                       if ($(i + 1) == "bookworm") { print $i; exit } }' "$f"
  done
}

# The host's apt sources, and the keyrings they name, so the chroot installs from the
# same archives the host does.
copy_apt_sources() {
  local f key
  rm -f "$chroot_dir/etc/apt/sources.list"
  rm -f "$chroot_dir"/etc/apt/sources.list.d/*.list "$chroot_dir"/etc/apt/sources.list.d/*.sources
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    cp "$f" "$chroot_dir$f"
    for key in $(grep -ohE '(Signed-By:[[:space:]]*|signed-by=)/[^] ]+' "$f" | sed -E 's/^(Signed-By:[[:space:]]*|signed-by=)//'); do
      if [ -f "$key" ] && [ ! -f "$chroot_dir$key" ]; then
        install -D -m 644 "$key" "$chroot_dir$key"
      fi
    done
  done
}

mounted=()
mount_into_chroot() {
  mount "$@"
  mounted+=("${*: -1}")
}

# The processes this script started inside the chroot (the program, Xvfb and their
# children): those whose root directory is the chroot.
chroot_pids() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$chroot_dir" ] && echo "${p#/proc/}"
  done
  return 0
}

app_pid=""
cleanup() {
  set +e
  local pids i
  pids=$(chroot_pids)
  if [ -n "$pids" ]; then
    kill $pids 2>/dev/null
    for i in $(seq 50); do
      [ -z "$(chroot_pids)" ] && break
      sleep 0.1
    done
    pids=$(chroot_pids)
    [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
    sleep 0.2
  fi
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" || umount -l "${mounted[i]}"
  done
  mounted=()
}
trap cleanup EXIT

# Never delete a tree that still has something mounted in it (a bound /dev above all).
remove_chroot() {
  if grep -q " $chroot_dir/" /proc/mounts; then
    fail "something is still mounted under $chroot_dir; unmount it first"
  fi
  rm -rf "$chroot_dir"
}

in_chroot() { chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

mkdir -p "$work"
remove_chroot
mkdir -p "$chroot_dir"

if [ ! -f "$base_tar" ]; then
  mirror=$(host_mirror | head -1)
  [ -n "$mirror" ] || fail "found no Debian 12 (bookworm) apt source on this machine"
  say "making a clean Debian 12 chroot with debootstrap (cached for next time)"
  debootstrap --variant=minbase --include="$check_tools" \
    bookworm "$chroot_dir" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    fail "debootstrap failed; see $work/debootstrap.log"
  in_chroot apt-get clean
  tar -C "$chroot_dir" -cf "$base_tar.part" . && mv "$base_tar.part" "$base_tar"
else
  say "unpacking the cached clean chroot"
  tar -C "$chroot_dir" -xf "$base_tar"
fi

mount_into_chroot -t proc proc "$chroot_dir/proc"
mount_into_chroot -t sysfs sysfs "$chroot_dir/sys"
mount_into_chroot --bind /dev "$chroot_dir/dev"
cp -L /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
copy_apt_sources

say "installing $(basename "$deb") with apt-get install ./$(basename "$deb")"
cp "$deb" "$chroot_dir/tmp/"
in_chroot apt-get update -qq >"$work/apt.log" 2>&1 || fail "apt-get update failed; see $work/apt.log"
chroot "$chroot_dir" /bin/sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y './$(basename "$deb")'" \
  >>"$work/apt.log" 2>&1 || fail "apt-get install failed; see $work/apt.log"
in_chroot dpkg-query -W -f='${Package} ${Version} ${Status}\n' tessaro-tools | grep -q 'install ok installed' ||
  fail "tessaro-tools is not installed after apt-get install"
say "installed: $(in_chroot dpkg-query -W -f='${Package} ${Version}' tessaro-tools)"
for f in /usr/bin/tessaro-tools /usr/share/applications/tessaro-tools.desktop \
  /usr/share/icons/hicolor/scalable/apps/tessaro-tools.svg; do
  [ -f "$chroot_dir$f" ] || fail "the package did not install $f"
done

# A technician's account, not root, runs the program.
in_chroot useradd --create-home --uid 4242 technician
install -d -m 700 -o 4242 -g 4242 "$chroot_dir/run/user/4242"

say "starting Xvfb and the program"
chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/bin:/bin \
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
for _ in $(seq 100); do
  [ -S "$chroot_dir/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
[ -S "$chroot_dir/tmp/.X11-unix/X${display#:}" ] || fail "Xvfb did not start; see $work/xvfb.log"

# In a network namespace of its own (no interface but a downed loopback; the X server
# is reached through its socket file), traced for every connection it attempts.
launched=$SECONDS
unshare --net chroot --userspec=4242:4242 "$chroot_dir" /usr/bin/env -i PATH=/usr/bin:/bin LANG=C.UTF-8 \
  HOME=/home/technician USER=technician XDG_RUNTIME_DIR=/run/user/4242 DISPLAY="$display" \
  strace -f -qq -e trace=connect,sendto,sendmsg -e signal=none -o /tmp/network.trace \
  tessaro-tools >"$work/app.log" 2>&1 &
app_pid=$!

# The first frame: the window with our title exists and a capture of it is not blank.
window=""
frame="$chroot_dir/tmp/first-frame.xwd"
verdict=""
for _ in $(seq 120); do
  kill -0 "$app_pid" 2>/dev/null || { cat "$work/app.log"; fail "the program exited before showing its window"; }
  if [ -z "$window" ]; then
    window=$(in_chroot env DISPLAY="$display" xwininfo -name "$title" 2>/dev/null |
      sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p' || true)
  fi
  if [ -n "$window" ] && in_chroot env DISPLAY="$display" xwd -silent -id "$window" -out /tmp/first-frame.xwd 2>/dev/null; then
    if verdict=$(python3 "$root/scripts/xwd-frame.py" "$frame" "$work/first-frame.png"); then
      break
    fi
  fi
  verdict=""
  sleep 0.5
done
[ -n "$window" ] || { cat "$work/app.log"; fail "no window titled \"$title\" appeared"; }
[ -n "$verdict" ] || { cat "$work/app.log"; fail "the window \"$title\" stayed blank"; }

say "window \"$title\" ($window) drew its first frame $((SECONDS - launched))s after start: $verdict"
say "first frame saved as $work/first-frame.png"

# Give it a few seconds past the first frame before judging what it tried to reach.
sleep 5
kill -0 "$app_pid" 2>/dev/null || { cat "$work/app.log"; fail "the program exited after its first frame"; }
cleanup
cp "$chroot_dir/tmp/network.trace" "$work/network.trace"
if grep -E 'AF_INET' "$work/network.trace"; then
  fail "the program tried to reach the network on its own (above; full trace in $work/network.trace)"
fi
say "no network connection attempted ($(grep -c . "$work/network.trace") traced calls, all local)"
remove_chroot
say "package check passed"
