#!/bin/sh
# F3: the sysop ends the call. Standard output is the caller's line.
printf '\r\nThe sysop has ended your call. Thank you for calling, goodbye!\r\n'
