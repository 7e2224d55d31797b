#!/bin/sh
# F4: the sysop locks the caller out. Standard output is the caller's line.
printf '\r\nYour account has been locked by the sysop. Goodbye.\r\n'
