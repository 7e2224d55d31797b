# End to end with Debian's telnet client: a call rings, a program on the line run by
# zunline answers it and echoes, bytes pass both ways (0xFF and NUL included), and
# the program's hang-up ends the client's connection.
#   telnet_e2e.py ZUNMODEM ZUNLINE DOOR
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import pexpect

zunmodem, zunline, door = sys.argv[1:4]
work = tempfile.mkdtemp(prefix="zunmodem-e2e")
line = os.path.join(work, "l1")
log_path = os.path.join(work, "zunmodem.log")
env = dict(os.environ, ZUN_CLOCK_RATE="10")
procs = []


def fail(why):
    print("FAIL:", why)
    print(open(log_path).read())
    sys.exit(1)


try:
    with open(log_path, "w") as log:
        procs.append(subprocess.Popen([zunmodem, "--line", line + ":2400", "--telnet", "0:cp437",
                                       "--log", os.path.join(work, "calls.log")],
                                      stderr=log, env=env))
    port = None
    for _ in range(200):
        m = re.search(r"telnet callers on [^ ]*:(\d+)", open(log_path).read())
        if m:
            port = int(m.group(1))
            break
        time.sleep(0.02)
    if port is None:
        fail("zunmodem did not start")
    zl = subprocess.Popen([zunline, line, "--", "/usr/bin/python3", door, "hangup"], env=env)
    procs.append(zl)
    # zunline connects as the line's UART and raises DTR; until then callers hear busy.
    for _ in range(250):
        if "UART connected" in open(log_path).read():
            break
        time.sleep(0.02)
    time.sleep(0.1)

    child = pexpect.spawn("telnet", ["-8", "-E", "127.0.0.1", str(port)], timeout=10)
    child.expect(b"READY")
    payload = b"\xff\x00\x01abc\xfe"
    child.send(payload)
    child.expect_exact(payload)
    child.send(b"BYE")
    child.expect_exact(b"BYE+++")
    child.expect(pexpect.EOF)
    zl.wait(timeout=10)
    if zl.returncode != 0:
        fail("zunline ended with %d" % zl.returncode)
    print("OK")
finally:
    for p in procs:
        if p.poll() is None:
            p.terminate()
            p.wait(timeout=5)
    shutil.rmtree(work, ignore_errors=True)
