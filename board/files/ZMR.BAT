#!/bin/sh
# Zmodem upload: $1 port, $2 connect speed, $3 where the node looks for the file.
# The caller's line is this script's standard input and output. rz names the
# file as the caller's program sends it, so it receives into an empty directory
# of its own and the file is then moved to the name the caller gave.
dest=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf -- "$work"' EXIT
trap 'exit 1' HUP INT TERM
(cd "$work" && rz -b -q -R)
for f in "$work"/* "$work"/.[!.]*; do
  [ -f "$f" ] || continue
  # A disk that cannot take the whole file must not leave part of it for the node.
  mv -f -- "$f" "$dest" || { rm -f -- "$dest"; exit 1; }
  exit 0
done
exit 1
