#!/usr/bin/python3
"""A real telnet client calls zunmodem; the driver_echo program answers on the line.
Exit 0 when the call rang, bytes (0xFF and NUL among them) came back unchanged, and the
hang-up closed the client's connection. Usage: telnet_driver.py PORT"""
import sys

import pexpect

port = sys.argv[1]
client = pexpect.spawn("telnet", ["-8", "-E", "127.0.0.1", port], timeout=15)
client.expect("HELLO FROM THE DRIVER")
# Binary mode both ways: 0xFF goes as IAC IAC and comes back as one byte; NUL passes.
payload = b"ab\xff\x00cd"
client.send(payload)
client.expect_exact(payload)
client.send(b"Q")
client.expect("BYE")
client.expect(pexpect.EOF)
print("ok")
