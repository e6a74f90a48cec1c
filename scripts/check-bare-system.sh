#!/usr/bin/env bash
# make test-bare: the README's build and package on a minimal Debian 12 that has nothing but
# make, git and what scripts/install-deps.sh installs, so a package the script forgets fails
# here even when this machine happens to have it.
#
# As root: a debootstrap --variant=minbase root from the Debian mirror this machine's apt uses,
# kept clean as a tarball in the cache folder (KORVINET_BARE_CACHE, /var/cache/korvinet-bare)
# and unpacked afresh on every run; the .debs apt downloads are kept there too. The working tree
# (tracked and untracked files, not the ignored build folders) is copied into the root, where
# install-deps.sh and then make package run as root. Each step's output goes to build-bare/logs/;
# a failing step prints the end of its own and leaves the root in build-bare/root to look at.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd -P)
suite=bookworm
cache=${KORVINET_BARE_CACHE:-/var/cache/korvinet-bare}
out=$src/build-bare
target=$out/root
logs=$out/logs
tarball=$cache/$suite-minbase.tar.gz

if [ "$(id -u)" -ne 0 ]; then
  echo "make test-bare precisa de root (debootstrap, chroot, mount)." >&2
  exit 1
fi

# The first URI apt has for SUITE, from the one-line .list files or the deb822 .sources files.
apt_uri() { # SUITE
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case $f in
      *.sources) awk -v want="$1" '
        function stanza() {
          if (enabled != "no" && (" " types " ") ~ / deb / && (" " suites " ") ~ (" " want " ") && uris != "") {
            split(uris, u, " "); print u[1]; found = 1; exit
          }
          types = uris = suites = ""; enabled = ""
        }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { stanza(); next }
        { key = tolower($0); sub(/[ \t]*:.*/, "", key); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
          if (key == "types") types = value; else if (key == "uris") uris = value
          else if (key == "suites") suites = value; else if (key == "enabled") enabled = tolower(value) }
        END { if (!found) stanza() }' "$f" ;;
      *) awk -v want="$1" '
        /^[ \t]*deb[ \t]/ { line = $0; gsub(/\[[^]]*\]/, "", line); $0 = line
                            if ($3 == want) { print $2; exit } }' "$f" ;;
    esac
  done | head -n 1
}

mirror=${KORVINET_BARE_MIRROR:-$(apt_uri "$suite")}
security=$(apt_uri "$suite-security")
if [ -z "$mirror" ]; then
  echo "Nenhum espelho do Debian $suite em /etc/apt/sources.list*; defina KORVINET_BARE_MIRROR." >&2
  exit 1
fi
command -v debootstrap >/dev/null || { apt-get update -qq && apt-get install -y -qq debootstrap >/dev/null; }

mkdir -p "$out" "$cache/archives/partial"
exec 9>"$out/lock"
flock -n 9 || { echo "Outro make test-bare está usando $out." >&2; exit 1; }

if grep -q " ${target}[/ ]" /proc/mounts; then
  echo "$target tem pastas montadas de uma execução anterior; desmonte-as antes." >&2
  exit 1
fi

mounts=()
cleanup() {
  local status=$? pid i
  set +e
  # A daemon a package started inside the root would hold its mounts.
  for pid in /proc/[0-9]*; do
    if [ "$(readlink "$pid/root" 2>/dev/null)" = "$target" ]; then
      kill "${pid#/proc/}" 2>/dev/null && sleep 1
    fi
  done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || true
  done
  # The host's /dev was bound in there: nothing is deleted while anything is still mounted.
  if grep -q " ${target}[/ ]" /proc/mounts; then
    echo "Ainda há pastas montadas em $target; ela fica." >&2
  elif [ "$status" -eq 0 ]; then
    rm -rf --one-file-system "$target"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

rm -rf --one-file-system "$target" "$logs"
mkdir -p "$target" "$logs"

started=$SECONDS
count=0
# Runs one step with its output in its own log; on failure, shows the end of that log.
# errexit does not hold inside a command that is tested, so the functions given here chain with &&.
step() { # NAME COMMAND...
  local name=$1 begun=$SECONDS log
  shift
  count=$((count + 1))
  log=$logs/$(printf %02d "$count")-$name.log
  echo "== $name"
  if ! "$@" >"$log" 2>&1; then
    echo "== $name falhou em $((SECONDS - begun)) s; o fim da saída (inteira em $log):" >&2
    tail -n 80 "$log" >&2
    echo "== a raiz ficou em $target" >&2
    exit 1
  fi
  echo "   $((SECONDS - begun)) s"
}

inside() { # COMMAND: a root shell in the root, with none of this machine's environment
  env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    TERM=dumb DEBIAN_FRONTEND=noninteractive chroot "$target" /bin/bash -ec "$1"
}

make_root() {
  debootstrap --variant=minbase "$suite" "$target" "$mirror" &&
  # The suites a Debian 12 installation has, from the same mirror.
  {
    echo "deb $mirror $suite main"
    echo "deb $mirror $suite-updates main"
    if [ -n "$security" ]; then echo "deb $security $suite-security main"; fi
  } >"$target/etc/apt/sources.list" &&
  tar -C "$target" --numeric-owner -czf "$tarball.new" . &&
  mv "$tarball.new" "$tarball"
}

if [ -f "$tarball" ]; then
  step unpack tar -C "$target" --numeric-owner -xzpf "$tarball"
else
  step debootstrap make_root
fi

# Packages start no services in the root: a Firebird server there would hold the mounts and
# take the port of the host's.
printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
chmod 755 "$target/usr/sbin/policy-rc.d"
cp -L --remove-destination /etc/resolv.conf "$target/etc/resolv.conf"
mount -t proc proc "$target/proc"
mounts+=("$target/proc")
mount --bind /dev "$target/dev"
mounts+=("$target/dev")
mount --bind /dev/pts "$target/dev/pts"
mounts+=("$target/dev/pts")
mount --bind "$cache/archives" "$target/var/cache/apt/archives"
mounts+=("$target/var/cache/apt/archives")

copy_tree() {
  mkdir -p "$target/root/korvinet" &&
  # A tracked file deleted in the working tree is simply not there.
  git -C "$src" ls-files -z --cached --others --exclude-standard \
    | tar -C "$src" --null --ignore-failed-read -T - -cf - \
    | tar -C "$target/root/korvinet" -xf -
}

step make-git inside "apt-get update -qq && apt-get install -y -qq make git"
step copy-tree copy_tree
step install-deps inside "cd /root/korvinet && scripts/install-deps.sh"
step make-package inside "cd /root/korvinet && make package"
echo "make test-bare: o build e o pacote passaram no Debian mínimo em $((SECONDS - started)) s"
