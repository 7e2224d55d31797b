#!/bin/sh
# Zmodem download: $1 port, $2 connect speed, $3 the file to send.
# The caller's line is this script's standard input and output.
exec sz -b -q -- "$3"
