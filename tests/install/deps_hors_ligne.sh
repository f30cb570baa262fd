#!/usr/bin/env bash
# scripts/deps on a machine that has everything: it must neither ask for the network nor
# install anything. apt-get and sudo are replaced by stand-ins that fail loudly.
set -euo pipefail
root=$1
leurres=$(mktemp -d)
trap 'rm -rf "$leurres"' EXIT
for outil in apt-get sudo; do
  printf '#!/bin/sh\necho "%s appelé : $*" >&2\nexit 1\n' "$outil" > "$leurres/$outil"
  chmod +x "$leurres/$outil"
done
PATH=$leurres:$PATH "$root/scripts/deps"
