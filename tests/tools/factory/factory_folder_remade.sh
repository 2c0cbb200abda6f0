#!/usr/bin/env bash
# The Factory rule makes the whole folder again: after its art is deleted, and after the
# generator changed (a newer factory_data), the folder comes back complete and byte-identical.
set -euo pipefail
bin=$1
factory="$bin/Factory"
[ -f "$factory/Faces/VesperAmp/cockpit.webp" ] || { echo "FAIL: no Factory folder with art in $bin before the test"; exit 1; }

kept=$(mktemp -d)
cp -a "$factory/." "$kept/"
# Whatever happens, the build tree keeps a whole Factory folder for the tests after this one.
trap 'if [ ! -f "$factory/Faces/VesperAmp/cockpit.webp" ]; then rm -rf "$factory"; cp -a "$kept" "$factory"; fi; rm -rf "$kept"' EXIT

same_as_kept() { # label
  diff -r "$kept" "$factory" >/dev/null || { echo "FAIL: $1: the Factory folder differs from the one before"; diff -rq "$kept" "$factory" | head; exit 1; }
}

rm -rf "$factory/Faces"
cmake --build "$bin" --target factory_folder >/dev/null
same_as_kept "art deleted"

before=$(stat -c %Y "$bin/factory.stamp")
sleep 1
touch "$bin/factory_data"
cmake --build "$bin" --target factory_folder >/dev/null
after=$(stat -c %Y "$bin/factory.stamp")
[ "$after" != "$before" ] || { echo "FAIL: a newer generator did not remake the folder"; exit 1; }
same_as_kept "generator changed"
[ ! -e "$factory.next" ] || { echo "FAIL: the folder made beside it was left behind"; exit 1; }

echo "factory folder: remade whole and identical after the art was deleted and after the generator changed"
