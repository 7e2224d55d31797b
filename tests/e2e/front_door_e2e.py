# The starter board through its front door, with Debian's clients in a UTF-8
# terminal: ssh reaches the login prompt, the menu and logs off; telnet sees the
# banner's double lines as the right Unicode box characters and enters a message
# with accented letters, stored as CP437 bytes; a CP437 BBS client (a telnet client
# that says it is SyncTERM) reads it back as the same CP437 letters.
#   front_door_e2e.py ZUNRUN ZUN ZUNMODEM ZUNLINE ZUNNEWBOARD
import os
import sys
import time

import pexpect

from starter_board import StarterBoard

starter = StarterBoard(*sys.argv[1:6], prefix="zun-frontdoor")
board = starter.path
TEXT = "Crème brûlée à la café"
CP437 = TEXT.encode("cp437")


def fail(why, child=None):
    print("FAIL:", why)
    if child is not None:
        print("seen:", child.before[-800:] if child.before else b"")
    print(starter.logs())
    sys.exit(1)


def call(command, args, env):
    """Calls until a line answers: right after a call the node is still hanging up.
    Every try counts against the address's calls a minute: they are spaced, and a
    refusal waits for the minute to move on."""
    for _ in range(30):
        child = pexpect.spawn(command, args, timeout=20, env=env)
        answer = child.expect([b"Would you like ANSI colour\\? \\(Y/N\\):", b"All lines are busy",
                               b"Too many calls", pexpect.EOF])
        if answer == 0:
            return child
        child.close()
        time.sleep(10 if answer == 2 else 2)
    fail("the lines stayed busy")


def log_in(child, colour):
    child.send(b"Y\r" if colour else b"N\r")
    child.expect(b"Enter your first and last name:")
    banner = child.before
    child.send(b"JANE DOE\r")
    child.expect(b"Enter your password:")
    child.send(b"SECRET\r")
    for _ in range(20):
        i = child.expect([b"Press any key to continue", b"More: Enter=next page", b" - Command\\?"])
        if i == 2:
            return banner
        child.send(b"\r")
    fail("no menu after logging in", child)


def log_off(child):
    child.send(b"G\r")
    for _ in range(10):
        i = child.expect([pexpect.EOF, b"\\(Y/N\\)", b"Press any key to continue"])
        if i == 0:
            return
        child.send(b"Y\r" if i == 1 else b"\r")
    fail("the call did not end", child)


def wait_ready(count):
    if not starter.wait_ready(count):
        fail("the node did not come back to the line")


try:
    trouble = starter.start("JANE DOE", "SECRET")
    if trouble:
        fail(trouble)
    telnet_port, ssh_port = starter.telnet_port, starter.ssh_port
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")

    ssh = call("ssh", ["-tt", "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null",
                       "-o", "LogLevel=ERROR", "-p", str(ssh_port), "caller@127.0.0.1"], env)
    banner = log_in(ssh, colour=True)
    if "╔══════".encode() not in banner or "║".encode() not in banner:
        fail("the SSH caller's banner has no box characters", ssh)
    log_off(ssh)

    telnet = call("telnet", ["127.0.0.1", str(telnet_port)], env)
    banner = log_in(telnet, colour=True)
    if "╔══════".encode() not in banner or "╚══".encode() not in banner:
        fail("the telnet caller's banner has no box characters", telnet)
    telnet.send(b"E\r")
    telnet.expect(b"To \\(Enter for ALL\\):")
    telnet.send(b"\r")
    telnet.expect(b"Subject:")
    telnet.send("Désert\r".encode())
    telnet.expect(b"\\(Y/N\\)")
    telnet.send(b"N\r")
    telnet.expect(b"full-screen editor\\? \\(Y/N\\)")  # the starter board offers both editors
    telnet.send(b"N\r")
    telnet.expect(b"1: ")
    telnet.send(TEXT.encode() + b"\r")
    telnet.expect(b"2: ")
    telnet.send(b"\r")
    telnet.expect(b"S\\)ave")
    telnet.send(b"S\r")
    telnet.expect(b"Saved")
    telnet.expect(b" - Command\\?")
    log_off(telnet)
    texts = b""
    for name in os.listdir(board):
        if name.upper().endswith(".TXT") and name.upper().startswith("M"):
            texts += open(os.path.join(board, name), "rb").read()
    if CP437 not in texts:
        fail("the message text is not stored as CP437: %r" % texts[:200])

    bbs = call("telnet", ["-8", "127.0.0.1", str(telnet_port)], dict(os.environ, TERM="syncterm"))
    log_in(bbs, colour=False)
    bbs.send(b"R\r")
    try:
        bbs.expect(CP437, timeout=20)
    except pexpect.TIMEOUT:
        # The read prompt may ask where to start: take the first message.
        bbs.send(b"1\r")
        bbs.expect(CP437)
    bbs.expect(b"Quit: ")
    bbs.send(b"Q\r")
    bbs.expect(b" - Command\\?")
    log_off(bbs)
    print("OK")
finally:
    starter.stop()
