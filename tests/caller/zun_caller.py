"""The one Python caller of the tests, the soak and the sysop guide's check (the C++ one
is TcpCaller): a TCP connection to a board's raw or telnet port, the telnet options
answered as a plain client answers them, and what arrives read in order against
patterns. Also free_port, for a program that must be told its port before it starts."""
import re
import select
import socket
import struct
import time


def free_port():
    """A free TCP port on 127.0.0.1 (bound once and released)."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class CallerError(Exception):
    """The expected text did not come; pending holds what came instead."""

    def __init__(self, why, pending):
        super().__init__(why)
        self.pending = pending


class Closed(CallerError):
    pass


class TimedOut(CallerError):
    pass


class Line:
    """A caller's line read in order: a subclass gives receive(timeout) (the bytes, b""
    when nothing came in time, None when the line closed) and send(data)."""

    pending = b""  # arrived after the last expected text
    seen = b""  # up to the end of the last expected text, since the one before

    def expect(self, patterns, timeout=30):
        """Reads until one of the patterns (bytes, or str matched on the text as Latin-1;
        multi-line mode) shows; gives its index. What follows it stays pending."""
        text = isinstance(patterns[0], str)
        compiled = [re.compile(p, re.M) for p in patterns]
        deadline = time.time() + timeout
        while True:
            haystack = self.pending.decode("latin1") if text else self.pending
            for k, rx in enumerate(compiled):
                m = rx.search(haystack)
                if m:
                    self.seen = self.pending[:m.end()]
                    self.pending = self.pending[m.end():]
                    return k
            left = deadline - time.time()
            if left <= 0:
                raise TimedOut("waited for %r" % (patterns,), self.pending)
            data = self.receive(left)
            if data is None:
                raise Closed("the line closed while waiting for %r" % (patterns,), self.pending)
            self.pending += data


class Caller(Line):
    """A call over TCP to the raw port, or the telnet port with telnet=True."""

    IAC, WILL, WONT, DO, DONT, SB, SE = 255, 251, 252, 253, 254, 250, 240
    AGREED = {0, 1, 3}  # binary, echo, suppress go-ahead

    def __init__(self, port, telnet=False, host="127.0.0.1", connect_timeout=10):
        self.sock = socket.create_connection((host, port), timeout=connect_timeout)
        self.sock.settimeout(None)
        self.telnet = telnet
        self.state = None

    def fileno(self):
        return self.sock.fileno()

    def send(self, data):
        if isinstance(data, str):
            data = data.encode("latin1")
        if self.telnet:
            data = data.replace(b"\xff", b"\xff\xff")
        self.sock.sendall(data)

    def receive(self, timeout=None):
        """What arrives (waiting at most timeout seconds; None: until something does): the
        bytes, b"" when nothing came in time, None when the connection closed."""
        if timeout is not None:
            ready, _, _ = select.select([self.sock], [], [], max(timeout, 0))
            if not ready:
                return b""
        try:
            raw = self.sock.recv(65536)
        except (ConnectionResetError, socket.timeout, OSError):
            return None
        if not raw:
            return None
        return self._decode(raw) if self.telnet else raw

    def close(self, hard=False):
        """hard: the carrier drops, no orderly close."""
        try:
            if hard:
                self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.sock.close()
        except OSError:
            pass

    def _answer(self, verb, option):
        if verb == self.WILL:
            reply = self.DO if option in self.AGREED else self.DONT
        elif verb == self.DO:
            reply = self.WILL if option in (0, 3) else self.WONT
        else:
            return
        self.sock.sendall(bytes([self.IAC, reply, option]))

    def _decode(self, raw):
        out = bytearray()
        for b in raw:
            s = self.state
            if s is None:
                if b == self.IAC:
                    self.state = "iac"
                else:
                    out.append(b)
            elif s == "iac":
                if b == self.IAC:
                    out.append(b)
                    self.state = None
                elif b in (self.WILL, self.WONT, self.DO, self.DONT):
                    self.state = b
                elif b == self.SB:
                    self.state = "sb"
                else:
                    self.state = None
            elif s == "sb":
                self.state = "sb-iac" if b == self.IAC else "sb"
            elif s == "sb-iac":
                self.state = None if b == self.SE else "sb"
            else:
                self._answer(s, b)
                self.state = None
        return bytes(out)
