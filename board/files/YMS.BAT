#!/bin/sh
# Ymodem download: $1 port, $2 connect speed, $3 the file to send.
# The caller's line is this script's standard input and output.
exec sb -b -q -- "$3"
