# End to end with Debian's ssh client and PuTTY's plink: the Ed25519 and RSA host keys
# are made once (mode 0600) and kept, SHA-1 is refused; exec, subsystem and forwarding requests are refused; garbage and silent
# connections are let go; a call with a pty rings the line, a program under zunline
# answers, CP437 reaches a UTF-8 terminal as UTF-8 and its typing comes back as
# CP437 (on a :cp437 listener, untouched), and the program's hang-up ends ssh.
#   ssh_e2e.py ZUNMODEM ZUNLINE DOOR
import os
import re
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import time

import pexpect

zunmodem, zunline, door = sys.argv[1:4]
work = tempfile.mkdtemp(prefix="zunmodem-ssh")
line = os.path.join(work, "l1")
key = os.path.join(work, "host_key")
log_path = os.path.join(work, "zunmodem.log")
calls_path = os.path.join(work, "calls.log")
env = dict(os.environ, ZUN_CLOCK_RATE="10")
SSH = ["ssh", "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null",
       "-o", "LogLevel=ERROR", "-o", "BatchMode=no", "-o", "ConnectTimeout=5"]
modem = None


def fail(why):
    print("FAIL:", why)
    for path in (log_path, calls_path):
        if os.path.exists(path):
            print(open(path, errors="replace").read())
    sys.exit(1)


def start_modem():
    global modem
    with open(log_path, "w") as log:
        modem = subprocess.Popen([zunmodem, "--line", line, "--ssh", "0", "--ssh", "0:cp437",
                                  "--ssh-key", key, "--log", calls_path, "--per-address", "0",
                                  "--rate", "0"], stderr=log, env=env)
    for _ in range(250):
        ports = re.findall(r"ssh callers on [^ ]*:(\d+)", open(log_path, errors="replace").read())
        if len(ports) == 2:
            return [int(p) for p in ports]
        time.sleep(0.02)
    fail("zunmodem did not start")


def host_key(port):
    out = subprocess.run(["ssh-keyscan", "-p", str(port), "127.0.0.1"], capture_output=True,
                         text=True, timeout=10).stdout
    keys = sorted(l.split(None, 1)[1] for l in out.splitlines() if l and not l.startswith("#"))
    if not keys:
        fail("no host key offered")
    return keys


def stop_modem():
    modem.terminate()
    modem.wait(timeout=10)


def ssh(port, *args, timeout=15):
    return subprocess.run(SSH + ["-p", str(port)] + list(args), capture_output=True, text=True,
                          timeout=timeout, stdin=subprocess.DEVNULL)


def call(port, hexdump, leave=False):
    """One call through the door in hex mode; returns what the door saw of "café".
    With leave, the caller's client goes away instead of saying BYE."""
    zl = subprocess.Popen([zunline, line, "--", "/usr/bin/python3", door, "hex"], env=env)
    for _ in range(250):
        if open(log_path, errors="replace").read().count("UART connected") > call.count:
            break
        time.sleep(0.02)
    call.count += 1
    time.sleep(0.1)
    child = pexpect.spawn("ssh", SSH[1:] + ["-tt", "-A", "-p", str(port), "caller@127.0.0.1"],
                          timeout=10, env=dict(os.environ, TERM="xterm-256color"))
    child.expect(b"READY")
    child.expect(hexdump)  # the door's frame corner
    child.send("café")
    child.expect(rb"\[([0-9a-f]+)\]")
    seen = child.match.group(1)
    if leave:
        child.close(force=True)  # the carrier drops: the program on the line is hung up
        zl.wait(timeout=10)
        return seen
    child.send("BYE")
    child.expect(pexpect.EOF)
    zl.wait(timeout=10)
    if zl.returncode != 0:
        fail("zunline ended with %d" % zl.returncode)
    return seen


call.count = 0

try:
    utf8_port, cp437_port = start_modem()
    mode = stat.S_IMODE(os.stat(key).st_mode)
    if mode != 0o600:
        fail("host key mode %o" % mode)
    first = host_key(utf8_port)
    stop_modem()
    utf8_port, cp437_port = start_modem()
    if host_key(utf8_port) != first:
        fail("the host key changed across a restart")

    # An RSA host key beside the Ed25519 one, kept as it is: a client that takes RSA
    # only gets in (OpenSSH and PuTTY's plink), one that asks for SHA-1 does not.
    if sorted(k.split()[0] for k in first) != ["ssh-ed25519", "ssh-rsa"]:
        fail("host keys offered: %r" % first)
    if stat.S_IMODE(os.stat(key + "_rsa").st_mode) != 0o600:
        fail("RSA host key mode")
    for options, gets_in in ((["-o", "HostKeyAlgorithms=rsa-sha2-256"], True),
                             (["-o", "HostKeyAlgorithms=ssh-rsa"], False),
                             (["-o", "KexAlgorithms=diffie-hellman-group14-sha1"], False),
                             (["-c", "aes128-ctr", "-o", "MACs=hmac-sha1"], False)):
        client = pexpect.spawn("ssh", SSH[1:] + options + ["-tt", "-p", str(utf8_port), "guest@127.0.0.1"],
                               timeout=10)
        got_in = client.expect([b"All lines are busy", pexpect.EOF]) == 0
        client.close(force=True)
        if got_in != gets_in:
            fail("ssh %s: %r" % (" ".join(options), client.before))
    rsa_public = os.path.join(work, "rsa.pub")
    open(rsa_public, "w").write(next(k for k in first if k.startswith("ssh-rsa ")) + "\n")
    fingerprint = subprocess.run(["ssh-keygen", "-l", "-E", "sha256", "-f", rsa_public],
                                 capture_output=True, text=True).stdout.split()[1]
    putty_home = os.path.join(work, "putty-home")
    os.makedirs(os.path.join(putty_home, ".putty", "sessions"))
    open(os.path.join(putty_home, ".putty", "sessions", "rsa-only"), "w").write(
        "HostKey=rsa,WARN,ed25519,ecdsa,dsa\n")
    client = pexpect.spawn("plink", ["-load", "rsa-only", "-batch", "-ssh", "-P", str(utf8_port),
                                     "-hostkey", fingerprint, "-l", "guest", "-t", "127.0.0.1"],
                           timeout=10, env=dict(os.environ, HOME=putty_home))
    if client.expect([b"All lines are busy", pexpect.EOF]) != 0:
        fail("plink with RSA only: %r" % client.before)
    client.close(force=True)

    r = ssh(utf8_port, "guest@127.0.0.1", "cat /etc/passwd")
    if r.returncode == 0 or "root:" in r.stdout:
        fail("exec was not refused: %r %r" % (r.stdout, r.stderr))
    r = ssh(utf8_port, "-s", "guest@127.0.0.1", "sftp")
    if r.returncode == 0:
        fail("the sftp subsystem was not refused")
    r = ssh(utf8_port, "-N", "-o", "ExitOnForwardFailure=yes", "-R", "0:127.0.0.1:9",
            "guest@127.0.0.1")
    if r.returncode == 0:
        fail("remote forwarding was not refused")

    # Garbage before the key exchange, and a client that says nothing at all.
    junk = socket.create_connection(("127.0.0.1", utf8_port))
    junk.sendall(os.urandom(3000))
    silent = socket.create_connection(("127.0.0.1", utf8_port))
    banner_then_junk = socket.create_connection(("127.0.0.1", utf8_port))
    banner_then_junk.sendall(b"SSH-2.0-junk\r\n" + os.urandom(2000))
    for s in (junk, banner_then_junk):
        s.settimeout(5)
        try:
            while s.recv(4096):
                pass
        except (ConnectionResetError, socket.timeout):
            pass
    silent.settimeout(8)  # 30 s of the emulated clock
    try:
        while silent.recv(4096):
            pass
    except socket.timeout:
        fail("a silent connection was not closed")
    except ConnectionResetError:
        pass
    if modem.poll() is not None:
        fail("zunmodem ended")

    # No program on the line yet: the SSH caller hears the lines are busy, like telnet's.
    busy = pexpect.spawn("ssh", SSH[1:] + ["-tt", "-p", str(utf8_port), "caller@127.0.0.1"], timeout=10)
    busy.expect(b"All lines are busy")
    busy.expect(pexpect.EOF)

    seen = call(utf8_port, "╔═╗".encode())
    if seen != b"636166" + b"82":
        fail("a UTF-8 caller's café reached the line as %r" % seen)
    seen = call(cp437_port, b"\xc9\xcd\xbb")
    if seen != b"636166c3a9":
        fail("a CP437 listener changed the caller's bytes: %r" % seen)
    call(utf8_port, "╔═╗".encode(), leave=True)

    # ZMODEM both ways over SSH on the UTF-8 listener: sz or rz on the line under
    # zunline --transfer (the translation steps aside), the other behind `ssh -T`.
    if shutil.which("sz") and shutil.which("rz"):
        data = os.urandom(200000)
        for direction in ("download", "upload"):
            here, there = os.path.join(work, direction + "-caller"), os.path.join(work, direction + "-line")
            os.makedirs(here)
            os.makedirs(there)
            source = os.path.join(there if direction == "download" else here, "data.bin")
            open(source, "wb").write(data)
            door_args = ["sz", source] if direction == "download" else ["rz", there]
            zl = subprocess.Popen([zunline, "--transfer", line, "--", "/usr/bin/python3", door] + door_args, env=env)
            for _ in range(250):
                if open(log_path, errors="replace").read().count("UART connected") > call.count:
                    break
                time.sleep(0.02)
            call.count += 1
            time.sleep(0.1)
            fifo = os.path.join(work, direction + ".fifo")
            os.mkfifo(fifo)
            caller_side = "rz -b -q" if direction == "download" else "sz -b -q data.bin"
            r = subprocess.run(["/bin/sh", "-c", "ssh -T %s -p %d guest@127.0.0.1 < %s | %s > %s" %
                                (" ".join(SSH[1:]), utf8_port, fifo, caller_side, fifo)],
                               cwd=here, timeout=60, capture_output=True)
            zl.wait(timeout=20)
            arrived = os.path.join(here if direction == "download" else there, "data.bin")
            if not os.path.exists(arrived) or open(arrived, "rb").read() != data:
                fail("ZMODEM %s over SSH did not arrive whole: %r" % (direction, r.stderr))
    calls = open(calls_path, errors="replace").read()
    if not re.search(r"ended: caller left, line .*l1", calls):
        fail("an SSH caller that went away did not end the call")
    if not re.search(r"ssh 127\.0\.0\.1:%d from 127\.0\.0\.1:\d+ term xterm-256color \d+x\d+ rings line" % utf8_port, calls):
        fail("no ring with the terminal in the call log")
    if "ended: ATH" not in calls or "never negotiated" not in calls or "busy: all lines busy" not in calls:
        fail("call log ends missing")
    if "café" in calls or "BYE" in calls:
        fail("caller input in the call log")
    print("OK")
finally:
    if modem and modem.poll() is None:
        modem.terminate()
        modem.wait(timeout=5)
    shutil.rmtree(work, ignore_errors=True)
