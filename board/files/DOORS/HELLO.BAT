#!/bin/sh
# HELLO: the starter board's example door (menu key O). The node writes DORINFO1.DEF
# into the current directory and runs this script with the caller's line as standard
# input and output; at the local console they are the sysop's terminal.
# DORINFO1.DEF lines used: 5 speed ("2400 BAUD,N,8,1"), 7 first name, 8 last name,
# 10 local console ("1") or remote ("0"), 12 minutes left.

INFO=DORINFO1.DEF
say() { printf '%s\r\n' "$*"; }

if [ ! -r "$INFO" ]; then
  say "HELLO: $INFO is not here; this door runs from the board's menu."
  exit 1
fi
field() { sed -n "${1}p" "$INFO" | tr -d '\r'; }

first=$(field 7)
[ -n "$first" ] || first=$(field 8)  # a one-word name is on the last-name line
# Names are kept in capitals: greet JOHN as John.
first=$(printf '%s\n' "$first" | awk '{ print toupper(substr($0, 1, 1)) tolower(substr($0, 2)) }')
speed=$(field 5)
speed=${speed%% *}
minutes=$(field 12)
local_console=$(field 10)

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
