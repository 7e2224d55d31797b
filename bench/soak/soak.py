#!/usr/bin/python3
"""Soak and fault harness: N nodes on one zunmodem under tools/zunrun, callers that
register, log in, read, post, reply, send node messages, upload and download with
Zmodem, run the example door and drop the carrier at random points, while the
harness kill -9s a random node (and now and then zunmodem) and the runner restarts
them. At the end every file of the board is checked and the figures printed.

  bench/soak/soak.py --build BUILD_DIR [--nodes 20] [--minutes 30] [--callers N]
  bench/soak/soak.py --build BUILD_DIR --nodes 500 --typing --minutes 5   (scale)

Exit status 0 when nothing was lost or torn (and, with --typing, no call failed)."""
import argparse
import os
import random
import re
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "caller"))
import board_check  # noqa: E402
import zun_caller  # noqa: E402
PASSWORD = "SOAKPASS"


class Dropped(Exception):
    """The call ended: carrier dropped by us, the node went away, or a stall."""


class Figures:
    def __init__(self):
        self.lock = threading.Lock()
        self.counts = {}
        self.echo_ms = []

    def add(self, key, n=1):
        with self.lock:
            self.counts[key] = self.counts.get(key, 0) + n

    def get(self, key):
        with self.lock:
            return self.counts.get(key, 0)


class Ledger:
    """What the callers did that the board must keep: confirmed registrations and
    messages (the node said so), and the ones a fault interrupted (may be there once)."""

    def __init__(self):
        self.lock = threading.Lock()
        self.messages = {}  # token -> (lines, confirmed)
        self.users = {}     # name -> confirmed

    def message(self, token, lines, confirmed):
        with self.lock:
            old = self.messages.get(token)
            self.messages[token] = (lines, confirmed or (old is not None and old[1]))

    def user(self, name, confirmed):
        with self.lock:
            self.users[name] = confirmed or self.users.get(name, False)


class Call(zun_caller.Caller):
    """One caller's connection to the raw port and the prompt dialogue on it; every way
    it goes wrong is Dropped."""

    def __init__(self, port, stall_s):
        super().__init__(port)
        self.stall_s = stall_s

    def close(self, hard=True):  # the carrier drops: no orderly close
        super().close(hard)

    @property
    def buf(self):
        """What arrived after the last expected text, as text."""
        return self.pending.decode("latin1")

    @buf.setter
    def buf(self, text):
        self.pending = text.encode("latin1")

    def wait(self, patterns, timeout=None):
        """Reads until one of patterns matches (multi-line mode); its index. The text up
        to there is dropped from buf."""
        try:
            return self.expect(patterns, timeout or self.stall_s)
        except zun_caller.TimedOut:
            raise Dropped("stalled at %r" % self.buf[-120:])
        except zun_caller.Closed:
            raise Dropped("closed")

    def send(self, text):
        try:
            super().send(text)
        except OSError:
            raise Dropped("send")

    def line(self, text):
        self.send(text + "\r")


MENU = r"Command\? $"
PAUSE = (r"Press any key to continue\.\.\.$|More: Enter=next page.*$|read the rules: $"
         r"|Press Enter to go back to the board\. $")


class Caller(threading.Thread):
    def __init__(self, number, opts, figures, ledger, stop):
        super().__init__(daemon=True)
        self.number = number
        self.opts = opts
        self.figures = figures
        self.ledger = ledger
        self.stop = stop
        self.rng = random.Random(opts.seed * 1000 + number)
        self.name = "SOAK CALLER%d" % number
        self.registered = False
        self.seq = 0
        self.work = tempfile.mkdtemp(prefix="zunsoak")

    # ---- faults on our side --------------------------------------------------------
    def maybe_drop(self, call, where):
        if self.rng.random() < self.opts.drop_rate:
            self.figures.add("carrier drops")
            self.figures.add("drop at " + where)
            call.close()
            raise Dropped("dropped at " + where)

    # ---- dialogue ------------------------------------------------------------------
    def answer_pauses(self, call, until, timeout=None):
        """Waits for one of until, pressing Enter at every pause on the way."""
        while True:
            k = call.wait(list(until) + [PAUSE], timeout)
            if k < len(until):
                return k
            call.line("")

    def log_in(self, call):
        call.wait([r"\(Y/N\): $"], 30)
        self.in_session = True
        call.line("N")
        call.wait([r"first and last name: $"])
        call.line(self.name)
        k = call.wait([r"Enter your password: $", r"Register as a new user\? \(Y/N\): $"])
        if k == 0:
            call.line(PASSWORD)
            self.answer_pauses(call, [MENU])
            self.registered = True
            self.figures.add("logins")
            return
        self.register(call)

    def register(self, call):
        call.line("Y")
        answers = [
            (r"read the rules: $", ""),
            (r"^> $", "AGREE"),
            (r"first AND last name\? $", self.name),
            (r"calling from\? .*: $", "Springfield, IL"),
            (r"phone number\? .*: $", "(555)123-4567"),
            (r"date of birth .*: $", "01/01/90"),
            (r"computer do you have\? .*: $", "IBM PC"),
            (r"N\)o Graphics: $", "N"),
            (r"password to be\? .*: $", PASSWORD),
            (r"password for verification\. .*: $", PASSWORD),
            (r"information correct\? \(Y/N\): $", "Y"),
        ]
        patterns = [p for p, _ in answers] + [MENU, PAUSE]
        self.ledger.user(self.name, False)
        while True:
            k = call.wait(patterns)
            if k == len(answers):
                break
            if k == len(answers) + 1:
                call.line("")
                continue
            if answers[k][0].startswith("information correct"):
                self.maybe_drop(call, "registration save")
            call.line(answers[k][1])
        self.registered = True
        self.ledger.user(self.name, True)
        self.figures.add("registrations")

    def type_message(self, call, token, kind):
        lines = ["soak %s" % token] + ["%s line %d of %s" % (kind, k, token)
                                        for k in range(1, self.rng.randint(1, 6))]
        for k, text in enumerate(lines):
            call.wait([r"\s*\d+: $"])
            call.line(text)
            if k:
                self.maybe_drop(call, "typing")
        call.wait([r"\s*\d+: $"])
        call.line("")
        call.wait([r"U\)pload: $"])
        self.ledger.message(token, lines, False)
        call.line("S")
        self.maybe_drop(call, "message save")
        call.wait([r"Saved\. .*#\d+"])
        self.ledger.message(token, lines, True)
        self.figures.add({"post": "posts", "reply": "replies"}[kind])

    def post(self, call):
        self.seq += 1
        token = "%d-%d" % (self.number, self.seq)
        call.line("E")
        call.wait([r"To \(Enter for ALL\): $"])
        call.line("ALL")
        call.wait([r"Subject: $"])
        call.line("Soak %s" % token)
        call.wait([r"Private message\? \(Y/N\): $"])
        call.line("N")
        self.type_message(call, token, "post")
        self.answer_pauses(call, [MENU])

    def read_and_reply(self, call):
        call.line("R")
        k = self.answer_pauses(call, [r"Read Quit: $|Read \d+\[\+\]: $|- Read.*: $", MENU])
        if k == 1:
            return
        call.line("")  # the next message
        k = self.answer_pauses(call, [r"- Read.*: $", MENU])
        if k == 1:
            return
        self.figures.add("reads")
        if self.rng.random() < 0.5:
            self.seq += 1
            token = "%d-%d" % (self.number, self.seq)
            call.line("R")
            k = call.wait([r"Private message\? \(Y/N\): $", r"- Read.*: $"])
            if k == 0:
                call.line("N")
                self.type_message(call, token, "reply")
                self.answer_pauses(call, [r"- Read.*: $"])
        call.line("Q")
        self.answer_pauses(call, [MENU])

    def node_message(self, call):
        call.line("N")
        call.wait([r"Which node \(number\): $"])
        call.line(str(self.rng.randint(1, self.opts.nodes)))
        k = self.answer_pauses(call, [r"Your message \(one line\): $", MENU])
        if k == 0:
            call.line("hello from %s" % self.name)
            self.answer_pauses(call, [MENU])
            self.figures.add("node messages")

    def transfer(self, call, argv, cwd):
        """Runs sz or rz on the call's socket; True when it ended well."""
        call.sock.settimeout(None)
        fd = call.sock.fileno()
        try:
            proc = subprocess.run(argv, stdin=fd, stdout=fd, stderr=subprocess.DEVNULL,
                                  cwd=cwd, timeout=120)
            ok = proc.returncode == 0
        except subprocess.TimeoutExpired:
            ok = False
        call.sock.settimeout(0.2)
        return ok

    def upload(self, call):
        self.seq += 1
        name = "S%d_%d.TXT" % (self.number, self.seq)
        path = os.path.join(self.work, name)
        with open(path, "wb") as f:
            f.write(os.urandom(self.rng.randint(100, 20000)))
        call.line("U")
        call.wait([r"upload \(like NAME\.ZIP\): $"])
        call.line(name)
        k = call.wait([r"\(49 Chars max\): *$", MENU])
        if k == 1:
            return
        call.line("soak upload %s" % name)
        call.wait([r"which file list \(number\): $"])
        call.line("2")
        call.wait([r"Protocol letter \(Enter to cancel\): $"])
        call.line("Z")
        self.maybe_drop(call, "upload")
        if self.transfer(call, ["sz", "-b", "-q", name], self.work):
            self.figures.add("uploads")
        self.answer_pauses(call, [MENU])
        os.unlink(path)

    def download(self, call):
        call.line("D")
        call.wait([r"file to download: $"])
        call.line("ZUNINFO.TXT")
        k = call.wait([r"Protocol letter \(Enter to cancel\): $", MENU])
        if k == 1:
            return
        call.line("Z")
        self.maybe_drop(call, "download")
        into = tempfile.mkdtemp(dir=self.work)
        if self.transfer(call, ["rz", "-b", "-q", "-y"], into):
            self.figures.add("downloads")
        shutil.rmtree(into, ignore_errors=True)
        self.answer_pauses(call, [MENU])

    def door(self, call):
        call.line("O")
        call.wait([r"favourite colour\? $"])
        self.maybe_drop(call, "door")
        call.line("green")
        self.answer_pauses(call, [MENU])
        self.figures.add("doors")

    def session(self, call):
        self.log_in(call)
        actions = [self.post, self.read_and_reply, self.node_message, self.door,
                   self.upload, self.download]
        weights = [4, 4, 2, 1, 1, 1]
        for _ in range(self.rng.randint(1, 6)):
            if self.stop.is_set():
                break
            self.rng.choices(actions, weights)[0](call)
            self.maybe_drop(call, "menu")
        call.line("G")
        try:
            call.wait([r"(?s)."], 5)
        except Dropped:
            pass
        self.figures.add("log-offs")

    def typing_session(self, call, until):
        """Scale mode: at the menu, one key at a person's pace, each echo timed."""
        self.log_in(call)
        while time.time() < until and not self.stop.is_set():
            time.sleep(self.rng.uniform(0.15, 0.4))
            call.buf = ""
            sent = time.time()
            call.send("?")
            call.wait([r"\?"], 10)
            self.figures.echo_ms.append((time.time() - sent) * 1000.0)
            call.send("\x08")
            call.wait([r"\x08"], 10)

    def run(self):
        until = time.time() + self.opts.minutes * 60
        while not self.stop.is_set() and time.time() < until:
            try:
                call = Call(self.opts.port, self.opts.stall)
            except OSError:
                self.figures.add("connections refused")
                time.sleep(1)
                continue
            self.figures.add("calls")
            self.in_session = False
            try:
                if self.opts.typing:
                    self.typing_session(call, until)
                    self.figures.add("typing calls done")
                else:
                    self.session(call)
            except Dropped as e:
                reason = str(e)
                if reason.startswith("stalled"):
                    self.figures.add("stalls")
                    if self.opts.verbose:
                        print("caller %d stalled: %s" % (self.number, reason), flush=True)
                elif "All lines are busy" in call.buf:
                    self.figures.add("busy signals")
                elif not self.in_session:
                    self.figures.add("calls not answered")
                elif not reason.startswith("dropped"):
                    self.figures.add("calls cut by the board side")
                    if self.opts.verbose:
                        print("caller %d cut: %s after %r" % (self.number, reason, call.buf[-100:]), flush=True)
            finally:
                call.close()
            time.sleep(self.rng.uniform(0.1, 1.0))
        shutil.rmtree(self.work, ignore_errors=True)


class Faults(threading.Thread):
    """kill -9 of a random node every few seconds, of zunmodem now and then."""

    def __init__(self, opts, figures, stop):
        super().__init__(daemon=True)
        self.opts = opts
        self.figures = figures
        self.stop = stop
        self.rng = random.Random(opts.seed)

    def pids(self, name):
        return board_pids(self.opts.board, name)

    def run(self):
        kills = 0
        while not self.stop.wait(self.rng.uniform(0.5, 2.0) * self.opts.kill_every):
            if self.opts.modem_kill_every and kills and kills % self.opts.modem_kill_every == 0:
                targets, what = self.pids("zunmodem"), "zunmodem kills"
            else:
                targets, what = self.pids("zun"), "node kills"
            kills += 1
            if not targets:
                continue
            try:
                os.kill(self.rng.choice(targets), signal.SIGKILL)
                self.figures.add(what)
            except ProcessLookupError:
                pass


def board_pids(board, name):
    """The processes called name that run in the board directory."""
    out = subprocess.run(["pgrep", "-x", name], capture_output=True, text=True).stdout
    pids = []
    for p in out.split():
        try:
            if os.path.realpath(os.readlink("/proc/%s/cwd" % p)) == os.path.realpath(board):
                pids.append(int(p))
        except OSError:
            pass
    return pids


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def enrol_callers(opts, board, figures, ledger, stop):
    """Scale mode measures the menu, not registration (which new callers pass one at a
    time): caller 1 registers through the board, and the others get copies of its record
    under their own names, with their index lines, before anyone calls."""
    first = Caller(1, opts, figures, ledger, stop)
    call = Call(opts.port, 120)
    try:
        first.log_in(call)
        call.line("G")
        time.sleep(2)
    finally:
        call.close()
    users = board_check.find(board, "ZUN.USR")
    index = board_check.find(board, "Users.Idx")
    data = board_check.read(users)
    size = board_check.USER_SIZE
    template = data[-size:]
    records, lines = [], []
    number = len(data) // size
    for k in range(2, opts.callers + 1):
        name = ("SOAK CALLER%d" % k).encode("latin1")
        record = bytes([len(name)]) + name.ljust(board_check.NAME_WIDTH, b"\0") + template[41:]
        records.append(record)
        number += 1
        lines.append(("%-10d%s\r\n" % (number, name.decode())).encode("latin1"))
        ledger.user(name.decode(), True)
    with open(users, "ab") as f:
        f.write(b"".join(records))
    with open(index, "ab") as f:
        f.write(b"".join(lines))


def start_board(opts):
    board = opts.board or tempfile.mkdtemp(prefix="zunsoak-board")
    if os.path.exists(os.path.join(board, "ZUN1.CNF")):
        shutil.rmtree(board)
    subprocess.run([os.path.join(opts.build, "tools", "zunnewboard"), board,
                    "--nodes", str(opts.nodes)], check=True, stdout=subprocess.DEVNULL)
    # Every caller comes from 127.0.0.1: the modem bank's per-address limits are off.
    modem = os.path.join(board, "soak-zunmodem")
    with open(modem, "w") as f:
        f.write("#!/bin/sh\nexec %s --per-address 0 --rate 0 --connections-per-address 0 \"$@\"\n"
                % os.path.join(opts.build, "src", "modem", "zunmodem"))
    os.chmod(modem, 0o755)
    env = dict(os.environ,
               ZUN_BIN=os.path.join(opts.build, "src", "node", "zun"),
               ZUNMODEM_BIN=modem,
               ZUNLINE_BIN=os.path.join(opts.build, "src", "modem", "zunline"),
               ZUNRUN_BACKOFF_MS="200")
    runner = subprocess.Popen([os.path.join(REPO, "tools", "zunrun"), "--nodes", str(opts.nodes),
                               "--raw", "127.0.0.1:%d" % opts.port,
                               "--telnet", "127.0.0.1:%d" % opts.telnet_port],
                              cwd=board, env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True)
    return board, runner


def wait_for_nodes(opts, runner, timeout):
    end = time.time() + timeout
    while time.time() < end:
        if len(board_pids(opts.board, "zun")) >= opts.nodes:
            return True
        time.sleep(0.5)
    return False


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(REPO, "build"))
    ap.add_argument("--board", help="board directory (made afresh); a temporary one by default")
    ap.add_argument("--nodes", type=int, default=4)
    ap.add_argument("--callers", type=int, help="default: one per node")
    ap.add_argument("--minutes", type=float, default=2)
    ap.add_argument("--port", type=int, help="raw port (telnet one above); free ones by default")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--drop-rate", type=float, default=0.04, help="per step")
    ap.add_argument("--kill-every", type=float, default=20, help="mean seconds between kills; 0: none")
    ap.add_argument("--modem-kill-every", type=int, default=10, help="every n-th kill is zunmodem; 0: never")
    ap.add_argument("--stall", type=float, default=60, help="seconds without the expected text")
    ap.add_argument("--typing", action="store_true", help="scale: callers type at the menu")
    ap.add_argument("--keep", action="store_true", help="keep the board afterwards")
    ap.add_argument("--verbose", action="store_true")
    opts = ap.parse_args()
    # A socket per caller, and the runner's and nodes' descriptors are inherited from us.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    opts.build = os.path.abspath(opts.build)  # the runner starts the programs in the board
    opts.callers = opts.callers or opts.nodes
    opts.telnet_port = opts.port + 1 if opts.port else zun_caller.free_port()
    opts.port = opts.port or zun_caller.free_port()
    if opts.typing:
        opts.drop_rate = 0
        opts.kill_every = 0

    board, runner = start_board(opts)
    opts.board = board
    figures, ledger, stop = Figures(), Ledger(), threading.Event()
    started = time.time()
    try:
        if not wait_for_nodes(opts, runner, 60 + opts.nodes * 0.2):
            print("soak: the nodes did not all start", file=sys.stderr)
        idle = {}
        if opts.typing:
            nodes = board_pids(board, "zun")
            idle["node"] = statistics.mean(rss_kb(int(p)) for p in nodes) if nodes else 0
        if opts.typing:
            enrol_callers(opts, board, figures, ledger, stop)
        callers = [Caller(k + 1, opts, figures, ledger, stop) for k in range(opts.callers)]
        for c in callers:
            c.start()
            time.sleep(0.02)
        faults = None
        if opts.kill_every > 0:
            faults = Faults(opts, figures, stop)
            faults.start()
        busy = {}
        end = started + opts.minutes * 60
        while time.time() < end:
            time.sleep(min(5, max(0.1, end - time.time())))
            if opts.typing and "node" not in busy and time.time() > started + 60:
                nodes = board_pids(board, "zun")
                modem = board_pids(board, "zunmodem")
                busy["node"] = statistics.mean(rss_kb(int(p)) for p in nodes) if nodes else 0
                busy["modem"] = rss_kb(int(modem[0])) if modem else 0
                busy["nodes up"] = len(nodes)
        stop.set()
        for c in callers:
            c.join(timeout=150)
    finally:
        stop.set()
        subprocess.run([os.path.join(REPO, "tools", "zunrun"), "--stop"], cwd=board,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        try:
            runner.wait(timeout=60)
        except subprocess.TimeoutExpired:
            os.killpg(runner.pid, signal.SIGKILL)

    report = board_check.check_board(board, ledger.messages, ledger.users)
    minutes = (time.time() - started) / 60
    print("soak: %d nodes, %d callers, %.1f minutes" % (opts.nodes, opts.callers, minutes))
    for key in sorted(figures.counts):
        print("  %-28s %d" % (key, figures.counts[key]))
    if opts.typing:
        echoes = sorted(figures.echo_ms)
        if echoes:
            p50 = echoes[len(echoes) // 2]
            p99 = echoes[min(len(echoes) - 1, int(len(echoes) * 0.99))]
            print("  keystroke echo               p50 %.1f ms, p99 %.1f ms over %d keys"
                  % (p50, p99, len(echoes)))
        print("  memory per node              idle %.1f MB, with a caller %.1f MB (RSS)"
              % (idle.get("node", 0) / 1024, busy.get("node", 0) / 1024))
        print("  memory of zunmodem           %.1f MB (RSS)" % (busy.get("modem", 0) / 1024))
        print("  nodes up under load          %s" % busy.get("nodes up", "?"))
    for line in report.lines:
        print("  " + line)
    failed = report.lost or report.torn
    if opts.typing:
        failed = failed or figures.get("stalls") or figures.get("calls cut by the board side")
    if not opts.keep:
        shutil.rmtree(board, ignore_errors=True)
    else:
        print("  board kept in", board)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
