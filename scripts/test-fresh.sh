#!/bin/bash
# make test-fresh: the game on a freshly installed Debian 12, as a new user gets it from the
# README alone. Bootstraps a minimal Debian 12 (debootstrap's minbase) into a temporary
# directory beside the build, makes a normal user who may use sudo, and as that user runs the
# README's first lines (the packages to install by hand, the clone: of this repository's
# current commit), then `make test`, `make package` and a short `make play` under Xvfb, each
# whatever the one before did. Prints each phase's time and result; fails if any failed.
# Passed, failed or stopped, everything it mounted is unmounted and the directory removed: the
# chroot lives in a mount and PID namespace of its own, which ends with the run.
#
#   JOBS=N                  parallel jobs of the builds inside (default: all cores)
#   FRESH_VARIANT=minbase   debootstrap's variant (minbase or the default, "default")
#   FRESH_SHOT=FILE         where the play phase's screenshot is kept (default build/test-fresh-play.png)
#
# The packages come from the archive this machine installs from, read from its own apt
# configuration at run time; the chroot's apt uses that configuration read-only.
set -euo pipefail

say() { echo "test-fresh: $*"; }
die() {
  echo "test-fresh: $*" >&2
  exit 1
}
# Archive addresses stay off the terminal: apt and debootstrap print the ones they fetch from.
mask() { sed -u -E 's#[a-z][a-z0-9+.-]*://[^ ]*#<archive>#g'; }

readonly suite=bookworm user=player

# --- Inside: the namespace that owns every mount ---------------------------------------------
mounted=()  # in the order made; unmounted in reverse when the inside ends, however it ends
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  mounted=()
}

inside() {
  local work=$1 jobs=$2 variant=$3 times=$1/times
  local root=$work/root
  trap unmount_all EXIT
  mount_at() {  # mount_at TARGET mount-arguments...
    local target=$1
    shift
    mount "$@" "$target"
    mounted+=("$target")
  }
  phase_start=0
  begin() {
    phase=$1
    phase_start=$(date +%s)
    say "--- $phase"
  }
  end() {  # end [RESULT]
    local took=$(($(date +%s) - phase_start)) result=${1:-ok}
    echo "$phase|$took|$result" >>"$times"
    say "--- $phase: $took s, $result"
  }
  # A command as the user, in a login shell as on a fresh login; its output masked.
  as_user() {
    chroot "$root" runuser -l "$user" -c "$1" </dev/null 2>&1 | mask
  }

  begin bootstrap
  local mirror
  mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' 2>/dev/null |
    awk -v suite="$suite" '$2 == suite { print $1; exit }')
  [ -n "$mirror" ] || die "this machine's apt sources name no $suite archive (run apt-get update?)"
  local args=(--variant="$variant")
  [ "$variant" = default ] && args=()
  if ! debootstrap "${args[@]}" "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
    mask <"$work/debootstrap.log" | tail -n 30 >&2
    die "debootstrap of $suite ($variant) failed"
  fi
  rm -f "$work/debootstrap.log"
  unset mirror
  # debootstrap wrote the archive into the chroot's sources.list: apt there reads this machine's
  # own source files instead, bound read-only.
  : >"$root/etc/apt/sources.list"
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ -s "$f" ] || continue
    touch "$root$f"
    mount_at "$root$f" --bind "$f"
    mount -o remount,bind,ro "$root$f"
  done
  end

  begin system
  mount_at "$root/proc" -t proc proc
  mount_at "$root/sys" --rbind /sys
  mount_at "$root/dev" --rbind /dev
  mount_at "$root/run" -t tmpfs tmpfs
  # The machine's /tmp, as schroot's default profile shares it: X servers claim their display
  # numbers by lock files there, and Xvfb's sockets would collide with the machine's otherwise.
  mount_at "$root/tmp" --bind /tmp
  # Nothing installed in the chroot starts a service on this machine.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  # What an installer's questions would have settled: no prompts, "yes" to apt's question.
  echo 'debconf debconf/frontend select Noninteractive' | chroot "$root" debconf-set-selections
  echo 'APT::Get::Assume-Yes "true";' >"$root/etc/apt/apt.conf.d/90assume-yes"
  grep -q "[[:space:]]$(hostname)\$" "$root/etc/hosts" 2>/dev/null || echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"
  # A normal user who may use sudo (without a password: nobody is there to type it).
  chroot "$root" apt-get update -qq 2>&1 | mask || die "apt-get update failed in the chroot"
  chroot "$root" apt-get install -qq --no-install-recommends sudo >/dev/null 2>&1 ||
    die "cannot install sudo in the chroot"
  chroot "$root" useradd --create-home --shell /bin/bash --groups sudo "$user"
  echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
  chmod 440 "$root/etc/sudoers.d/$user"
  cp "$work/lanehop.bundle" "$root/home/$user/lanehop.bundle"
  chroot "$root" chown "$user:$user" "/home/$user/lanehop.bundle"
  end

  begin readme
  # The packages the README names, with its own line.
  as_user "$(cat "$work/apt-line")" || die "the README's install line failed: $(cat "$work/apt-line")"
  end

  begin clone
  as_user "$(cat "$work/clone-line")" || die "the README's clone line failed"
  end

  # The three targets each run whatever the one before did, so that one run shows every fault.
  local dir failed=0
  dir=$(cat "$work/clone-dir")
  check() {  # check NAME COMMAND
    begin "$1"
    if as_user "$2"; then end ok; else end FAILED; failed=1; fi
  }
  check "make test" "cd $dir && JOBS=$jobs make test"
  check "make package" "cd $dir && JOBS=$jobs make package"
  # A few seconds of the game in a window under Xvfb: the main menu must come up, and is shot.
  local report=$root/home/$user/play.json
  begin "make play"
  if as_user "cd $dir && xvfb-run -a -s '-screen 0 1280x720x24' make play \
      ARGS='--frames 180 --screenshot /home/$user/play.png --state-out /home/$user/play.json'" &&
    tr -d ' \n' <"$report" | grep -q '"screens":\["MainMenu"\]'; then
    end ok
  else
    [ -f "$report" ] && say "the game's report: $(tr -d '\n' <"$report" | head -c 400)"
    end FAILED
    failed=1
  fi
  [ -f "$root/home/$user/play.png" ] && cp "$root/home/$user/play.png" "$work/play.png"
  return "$failed"
}

if [ "${1:-}" = --inside ]; then
  shift
  inside "$@"  # a failed phase fails the run (set -e)
  exit 0
fi

# --- Outside: what the chroot needs, the run, the clean-up -------------------------------------
cd "$(dirname "$0")/.."
repo=$PWD
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || die "debootstrap needs root, and there is no sudo"
  exec sudo JOBS="${JOBS:-}" FRESH_VARIANT="${FRESH_VARIANT:-}" FRESH_SHOT="${FRESH_SHOT:-}" "$repo/scripts/test-fresh.sh"
fi
jobs=${JOBS:-$(nproc)}
variant=${FRESH_VARIANT:-minbase}
shot=${FRESH_SHOT:-$repo/build/test-fresh-play.png}
case "$variant" in minbase | default) ;; *) die "FRESH_VARIANT is minbase or default, not $variant" ;; esac
"$repo/scripts/install-packages.sh" test-fresh debootstrap git

# The first shell block of the README: what a new user types.
block=$(awk '/^```sh$/ { inblock = 1; next } /^```/ { if (inblock) exit } inblock' README.md | sed 's/[[:space:]]*#.*$//')
apt_line=$(grep -E '^sudo apt(-get)? install ' <<<"$block" | head -n 1) ||
  die "the README's first shell block has no 'sudo apt install' line"
clone_line=$(grep -E '^git clone ' <<<"$block" | head -n 1) || die "the README's first shell block has no 'git clone' line"
grep -qx 'make play' <<<"$block" && grep -qx 'make test' <<<"$block" ||
  die "the README's first shell block does not end on 'make play' and 'make test'"
read -r _ _ url clone_dir _ <<<"$clone_line"
case "$clone_dir" in "" | "&&" | ";") clone_dir=$(basename "$url" .git) ;; esac

git diff --quiet HEAD 2>/dev/null || say "note: uncommitted changes are not in the clone: it is of HEAD"
mkdir -p "$repo/build"
work=$(mktemp -d "$repo/build/fresh.XXXXXX")
cleanup() {
  # The namespace is gone with its last process, and with it every mount; only then is the
  # tree removed, never across into another file system.
  if grep -qF " $work/" /proc/self/mountinfo; then
    say "still mounted under $work: not removed" >&2
    return
  fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
branch=$(git symbolic-ref -q --short HEAD || true)
git bundle create "$work/lanehop.bundle" HEAD ${branch:+"$branch"} 2>/dev/null || die "cannot bundle HEAD"
echo "$apt_line" >"$work/apt-line"
echo "${clone_line/"$url"/"/home/$user/lanehop.bundle"}" >"$work/clone-line"
echo "$clone_dir" >"$work/clone-dir"
say "Debian 12 ($variant) in $work, as user $user, commit $(git rev-parse --short HEAD), $jobs jobs"

started=$(date +%s)
status=0
# Stopped (Ctrl+C, kill), the run takes the namespace down with it: unshare passes its own end
# on to the namespace's first process, and the namespace's end ends every process inside.
unshare --mount --pid --fork --kill-child --propagation private "$repo/scripts/test-fresh.sh" --inside "$work" "$jobs" "$variant" &
inner=$!
trap 'kill -KILL "$inner" 2>/dev/null; wait "$inner" || true; say "stopped"; exit 130' INT TERM HUP
wait "$inner" || status=$?
trap - INT TERM HUP
total=$(($(date +%s) - started))
if [ -f "$work/play.png" ]; then
  mkdir -p "$(dirname "$shot")"
  cp "$work/play.png" "$shot"
  say "the play phase's screenshot: $shot"
fi
say "phase times (s):"
[ -f "$work/times" ] && awk -F'|' '{ printf "  %-14s %5d  %s\n", $1, $2, $3 }' "$work/times"
printf '  %-14s %5d\n' total "$total"
[ "$status" -eq 0 ] || die "FAILED (exit status $status)"
say "passed"
