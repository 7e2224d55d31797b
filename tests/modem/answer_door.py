# A program for zunline tests: answers the call like a node would, then echoes.
#   echo      echo bytes until the line closes
#   bye       say "bye" and end, leaving the call up
#   stubborn  like echo, but ignores SIGHUP and SIGTERM
#   hangup    like echo until the caller types BYE, then +++ and ATH0 (run the
#             daemon with ZUN_CLOCK_RATE=10 or more, the pauses are 0.3 s)
#   hex       like hangup, but answers each read with its bytes in hex, and says
#             C9 CD BB (a CP437 frame corner and line) after READY
#   sz FILE   sends FILE with ZMODEM (sz) once the call is answered
#   rz DIR    receives with ZMODEM (rz) into DIR once the call is answered
#   deaf      closes its input and output after READY and waits (for the hang-up)
import os
import signal
import sys
import time

mode = sys.argv[1] if len(sys.argv) > 1 else "echo"
if mode == "stubborn":
    signal.signal(signal.SIGHUP, signal.SIG_IGN)
    signal.signal(signal.SIGTERM, signal.SIG_IGN)


def wait_for(word):
    """Reads until word has come, with the rest of its line."""
    seen = b""
    while word not in seen or not seen.endswith(b"\n"):
        data = os.read(0, 4096)
        if not data:
            sys.exit(3)
        seen += data


wait_for(b"RING")
os.write(1, b"ATA\r")
if mode in ("sz", "rz"):
    # Byte by byte: what the caller sends right after CONNECT is the protocol's.
    seen = b""
    while b"CONNECT" not in seen or not seen.endswith(b"\n"):
        data = os.read(0, 1)
        if not data:
            sys.exit(3)
        seen += data
    if mode == "rz":
        os.chdir(sys.argv[2])
        os.execvp("rz", ["rz", "-b", "-q"])
    os.execvp("sz", ["sz", "-b", "-q", sys.argv[2]])
wait_for(b"CONNECT")
if mode == "bye":
    os.write(1, b"bye")
    sys.exit(0)
os.write(1, b"READY")
if mode == "hex":
    os.write(1, b"\xc9\xcd\xbb\r\n")
if mode == "deaf":
    os.close(0)
    os.close(1)
    time.sleep(30)
    sys.exit(0)
seen = b""
while True:
    data = os.read(0, 4096)
    if not data:
        break
    os.write(1, b"[" + data.hex().encode() + b"]" if mode == "hex" else data)
    seen = (seen + data)[-3:]
    if mode in ("hangup", "hex") and seen == b"BYE":
        time.sleep(0.3)
        os.write(1, b"+++")
        wait_for(b"OK")
        signal.signal(signal.SIGHUP, signal.SIG_IGN)  # our own hang-up drops the carrier
        os.write(1, b"ATH0\r")
        wait_for(b"OK")
        sys.exit(0)
