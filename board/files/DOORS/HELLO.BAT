#!/bin/sh
# HELLO: the starter board's example door (menu key O). The node writes the drop files
# (DOOR.SYS, DOOR32.SYS, DORINFO1.DEF) into the door's current directory, named also
# by ZUN_DROP_DIR, and runs this script with the caller's line as standard input and
# output; at the local console they are the sysop's terminal.
# DOOR.SYS lines used: 1 port ("COM0:" at the local console), 2 connect speed,
# 10 the caller's name, 19 minutes left.

INFO=${ZUN_DROP_DIR:-.}/DOOR.SYS
say() { printf '%s\r\n' "$*"; }

if [ ! -r "$INFO" ]; then
  say "HELLO: DOOR.SYS is not here; this door runs from the board's menu."
  exit 1
fi
field() { sed -n "${1}p" "$INFO" | tr -d '\r'; }

first=$(field 10)
first=${first%% *}
# Names are kept in capitals: greet JOHN as John.
first=$(printf '%s\n' "$first" | awk '{ print toupper(substr($0, 1, 1)) tolower(substr($0, 2)) }')
speed=$(field 2)
minutes=$(field 19)
local_console=0
[ "$(field 1)" != COM0: ] || local_console=1

# One key from a remote caller as its decimal code; empty at the end of input. Bytes
# are read one at a time, so nothing typed after this door ends is taken from the node.
LAST=13
key() { dd bs=1 count=1 2>/dev/null | od -An -tu1 | tr -d ' \n'; }
# Skips the LF or NUL that some terminals send after a CR already taken as Enter.
next_key() {
  while :; do
    k=$(key)
    prev=$LAST LAST=${k:-none}
    [ "$prev" = 13 ] && { [ "$k" = 10 ] || [ "$k" = 0 ]; } && continue
    printf '%s' "$k"
    return
  done
}

# A line from the caller, echoed as typed (the caller's terminal does not echo),
# Backspace or DEL rubbing out, at most 40 characters. The console's terminal echoes
# and edits the line itself.
read_answer() {
  ANSWER=
  if [ "$local_console" = 1 ]; then
    IFS= read -r ANSWER
    ANSWER=$(printf '%s' "$ANSWER" | tr -d '\r')
    return
  fi
  while :; do
    k=$(next_key)
    case $k in
      ''|13) say ""; return ;;
      10) [ -z "$ANSWER" ] || { say ""; return; } ;;
      8|127) if [ -n "$ANSWER" ]; then ANSWER=${ANSWER%?}; printf '\b \b'; fi ;;
      *) if [ "$k" -ge 32 ] && [ "$k" -ne 127 ] && [ "$k" -lt 255 ] && [ ${#ANSWER} -lt 40 ]; then
           c=$(printf "\\$(printf '%03o' "$k")")
           ANSWER=$ANSWER$c
           printf '%s' "$c"
         fi ;;
    esac
  done
}

say ""
say "Hello, $first! Welcome to the example door."
if [ "$speed" = 0 ]; then say "You are at the local console."
else say "You are connected at $speed bps."; fi
say "You have $minutes minutes left today."
say ""
printf 'What is your favourite colour? '
read_answer
if [ -n "$ANSWER" ]; then say "$ANSWER? A fine choice, $first."
else say "No colour at all? Black and white it is, then."; fi
say ""
printf 'Press Enter to go back to the board. '
if [ "$local_console" = 1 ]; then
  IFS= read -r _
else
  while :; do
    case $(next_key) in ''|13|10) break ;; esac
  done
  say ""
fi
exit 0
