#!/usr/bin/env bash
# The Debian packages as a player and an operator get them. Builds both from the build tree with CPack,
# runs lintian, compares their contents with the lists beside this script, checks the desktop entry,
# the AppStream metainfo, the manual pages and the systemd unit, then unpacks both into a scratch root
# and runs what is installed there: the server answers /health on a free loopback port, and the game
# plays headless from its installed files alone against it. Needs no root; leaves nothing behind but
# the installed game's screenshot in the build tree (installed_game.png).
#   usage: check-packages.sh BUILD_DIR VERSION
set -euo pipefail
build="$(cd "${1:?usage: check-packages.sh BUILD_DIR VERSION}" && pwd)"
version="${2:?usage: check-packages.sh BUILD_DIR VERSION}"
here="$(cd "$(dirname "$0")" && pwd)"

for tool in cpack dpkg-deb lintian appstreamcli desktop-file-validate systemd-analyze man; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (scripts/setup installs it)"
    exit 77
  fi
done

scratch="$(mktemp -d /tmp/brickmoor-packages-XXXXXX)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

echo "== both packages, from the build tree"
(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || {
  cat "$scratch/cpack.log"
  fail "cpack could not write the packages"
}
game_deb="$scratch/out/brickmoor_${version}_amd64.deb"
server_deb="$scratch/out/brickmoor-server_${version}_amd64.deb"
for deb in "$game_deb" "$server_deb"; do
  [ -f "$deb" ] || fail "no $(basename "$deb"); cpack wrote: $(ls "$scratch/out")"
done

echo "== lintian (errors fail; everything else is listed)"
lintian_rc=0
lintian --fail-on error --display-info "$game_deb" "$server_deb" >"$scratch/lintian.log" 2>&1 || lintian_rc=$?
grep -v 'running with root privileges' "$scratch/lintian.log" || true
[ "$lintian_rc" -eq 0 ] || fail "lintian reports errors"

echo "== contents"
# Mode, owner and path (and a link's target) of every entry, as dpkg-deb lists them.
listing() { dpkg-deb -c "$1" | awk '{ line = $1 " " $2; for (i = 6; i <= NF; ++i) line = line " " $i; print line }'; }
for package in brickmoor brickmoor-server; do
  diff -u "$here/$package.contents" <(listing "$scratch/out/${package}_${version}_amd64.deb") ||
    fail "$package holds other files than tests/packaging/$package.contents lists"
done

root="$scratch/root"
for deb in "$game_deb" "$server_deb"; do dpkg-deb -x "$deb" "$root"; done
# The game font comes from fonts-nanum, which the game depends on: installed as on this machine.
font=usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf
mkdir -p "$root/$(dirname "$font")"
cp "/$font" "$root/$font"
[ -f "$root/usr/share/games/brickmoor/fonts/SeoulNamsanB.ttf" ] || fail "the game font's link leads nowhere"

echo "== versions"
[ "$("$root/usr/games/brickmoor" --version)" = "brickmoor $version" ] || fail "brickmoor --version"
[ "$("$root/usr/bin/brickmoor-server" --version)" = "brickmoor-server $version" ] || fail "brickmoor-server --version"
for package in brickmoor brickmoor-server; do
  zcat "$root/usr/share/doc/$package/changelog.gz" | head -n 1 | grep -q "^brickmoor ($version) " ||
    fail "packaging/changelog does not start with version $version"
done
for page in usr/share/man/man6/brickmoor.6.gz usr/share/man/man8/brickmoor-server.8.gz; do
  zcat "$root/$page" | grep -q "^\.TH .* \"Brickmoor $version\"" || fail "$page is not that of version $version"
done
metainfo="$root/usr/share/metainfo/org.brickmoor.Brickmoor.metainfo.xml"
[ "$(grep -o -m 1 '<release version="[^"]*"' "$metainfo")" = "<release version=\"$version\"" ] ||
  fail "the metainfo's newest release is not $version"

echo "== desktop entry, metainfo, icons"
desktop="$root/usr/share/applications/org.brickmoor.Brickmoor.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
[ "$(sed -n 's/^Exec=//p' "$desktop")" = brickmoor ] && [ -x "$root/usr/games/brickmoor" ] ||
  fail "the desktop entry does not start the installed game"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
for size in 256x256 512x512; do
  [ -s "$root/usr/share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon named $icon"
done

echo "== manual pages name every option, and the settings file every variable, of --help"
# The page as text, without hyphenation or justification, so that an option is one word.
page_text() { LC_ALL=C MANWIDTH=200 man --nh --nj -l "$1" 2>/dev/null | col -b; }
options_of() { "$1" --help | grep -o -- '--[a-z][a-z-]*' | sort -u; }
for program in usr/games/brickmoor:usr/share/man/man6/brickmoor.6.gz \
  usr/bin/brickmoor-server:usr/share/man/man8/brickmoor-server.8.gz; do
  text="$(page_text "$root/${program#*:}")"
  for option in $(options_of "$root/${program%%:*}"); do
    grep -q -F -- "$option" <<<"$text" || fail "${program#*:} does not describe $option"
  done
done
settings="$root/etc/default/brickmoor-server"
for variable in $("$root/usr/bin/brickmoor-server" --help | grep -o 'BRICKMOOR_SERVER_[A-Z_]*' | sort -u); do
  grep -q "^#$variable=" "$settings" || fail "/etc/default/brickmoor-server has no line for $variable"
done

echo "== systemd unit"
unit="$root/lib/systemd/system/brickmoor-server.service"
# Checked where it will run, but with its program where it lies in the scratch root.
mkdir "$scratch/unit"
sed "s|^ExecStart=/|ExecStart=$root/|" "$unit" >"$scratch/unit/brickmoor-server.service"
MANPATH="$root/usr/share/man" systemd-analyze verify "$scratch/unit/brickmoor-server.service" ||
  fail "systemd-analyze verify"
# Exposure 0 (locked down) to 10 (none); a unit losing its hardening goes past 1.5.
systemd-analyze security --offline=yes --threshold=15 "$scratch/unit/brickmoor-server.service" |
  grep 'Overall exposure level' || fail "the unit's exposure is above 1.5 (systemd-analyze security)"

echo "== the installed server, with the service's settings, on a free port"
database="$(sed -n 's/^Environment=BRICKMOOR_SERVER_DB=sqlite://p' "$unit")"
[ -n "$database" ] || fail "the unit sets no default store"
mkdir -p "$root$(dirname "$database")" "$scratch/home"
(
  set -a
  # shellcheck source=/dev/null
  . "$settings"
  exec env HOME="$scratch/home" BRICKMOOR_SERVER_DB="sqlite:$root$database" \
    "$root/usr/bin/brickmoor-server" --listen 127.0.0.1:0
) 2>"$scratch/server.log" &
server_pid=$!
port=""
for _ in $(seq 200); do
  port="$(grep -o -m 1 'listening on http://127.0.0.1:[0-9]*' "$scratch/server.log" | sed 's/.*://')" || true
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.05
done
[ -n "$port" ] || fail "the installed server did not start: $(cat "$scratch/server.log")"
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
health="$(cat <&3)"
exec 3<&-
grep -q '^HTTP/1.1 200' <<<"$health" && grep -q '^ok' <<<"$health" || fail "/health answered: $health"
[ -f "$root$database" ] || fail "the store is not in the service's state folder"

echo "== the installed game, headless, from its installed files only"
# An empty current folder and a home of its own: nothing of the build tree is in reach.
mkdir "$scratch/run"
cd "$scratch/run"
play() { env -u XDG_DATA_HOME HOME="$scratch/home" "$root/usr/games/brickmoor" --headless "$@"; }
play --frames 30 --screenshot "$scratch/installed_game.png" --server "http://127.0.0.1:$port" 2>"$scratch/game.log" ||
  fail "the installed game did not run: $(cat "$scratch/game.log")"
[ -s "$scratch/installed_game.png" ] || fail "the installed game wrote no screenshot"
cp "$scratch/installed_game.png" "$build/installed_game.png"
[ -f "$scratch/home/.local/share/Brickmoor/Brickmoor/UserDefault.sqlite" ] ||
  fail "the save is not in the user's data folder"

printf 'settle\nadvance 1\nstate %s\n' "$scratch/state.json" >"$scratch/steps.txt"
play --script "$scratch/steps.txt" --server "http://127.0.0.1:$port" 2>"$scratch/game.log" ||
  fail "the installed game's script failed: $(cat "$scratch/game.log")"
grep -q '"defaultPopup":null' "$scratch/state.json" || fail "the game shows a message: $(cat "$scratch/state.json")"
grep -q '"serverTimeReceived":true' "$scratch/state.json" || fail "the game got no time from the installed server"

# The files it read are the installed ones: without one of them it says which.
rm "$root/usr/share/games/brickmoor/sound/click.mp3"
play --script "$scratch/steps.txt" 2>"$scratch/game.log" || true
grep -q -F '[sound/click.mp3] File Error' "$scratch/state.json" ||
  fail "without its installed click sound the game did not say so: $(cat "$scratch/state.json")"

kill "$server_pid"
wait "$server_pid" || fail "the server did not stop cleanly on SIGTERM: $(cat "$scratch/server.log")"
server_pid=""
echo "packages: checked brickmoor and brickmoor-server $version"
