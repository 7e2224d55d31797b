#!/usr/bin/python3
"""zunrun against a fake node, a fake modem bank and a fake zunline.

The fake zun records every run in runs.log and then does the next step of its node's
plan (plan.<n> in the board: one shell line per run, run with eval; no step left means
exit code 6). The fake zunmodem records its arguments and SIGTERM and makes the line
sockets; the fake zunline records its calls and sends the program's output to line.out,
which stands for the caller's line.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE_DIR = os.environ.get("ZUN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
ZUNRUN = os.path.join(SOURCE_DIR, "tools", "zunrun")
BIN_DIR = os.environ.get("ZUN_BIN_DIR", os.path.join(SOURCE_DIR, "build"))
ZUNNEWBOARD = os.path.join(BIN_DIR, "tools", "zunnewboard")
ZUNCNF = os.path.join(BIN_DIR, "tools", "zuncnf")

FAKE_ZUN = r"""#!/bin/sh
n=$1
printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$n" "$*" "${ZUN_COM1-}" "${ZUN_DRIVE_D-}" \
  "${ZUN_SCREEN-}" "$(date +%s.%N)" "$$" >>runs.log
step=
if [ -f "plan.$n" ]; then
  step=$(head -n 1 "plan.$n")
  tail -n +2 "plan.$n" >"plan.$n.tmp" && mv "plan.$n.tmp" "plan.$n"
fi
[ -n "$step" ] || exit 6
eval "$step"
"""

FAKE_MODEM = r"""#!/bin/sh
echo "$*" >>modem.log
socks=
while [ $# -gt 0 ]; do
  [ "$1" = --line ] && socks="$socks ${2%:*}"
  shift
done
trap 'echo TERM >>modem.log; rm -f $socks; exit 0' TERM
trap 'echo HUP >>modem.log' HUP
/usr/bin/python3 -c 'import socket, sys
for p in sys.argv[1:]: socket.socket(socket.AF_UNIX).bind(p)' $socks
while :; do sleep 0.2 & wait $!; done
"""

BAD_MODEM = "#!/bin/sh\necho 'zunmodem: cannot listen on 127.0.0.1:2323' >&2\nexit 1\n"

FAKE_ZUNLINE = r"""#!/bin/sh
sock=$1; shift; [ "$1" = -- ] && shift
printf '%s\t%s\n' "$sock" "$*" >>zunline.log
"$@" >>line.out
"""

# Batch lines the runner must skip would run these if it passed them to the shell.
TRIPWIRE = "#!/bin/sh\necho \"$0 $*\" >>tripwire.log\n"


def write(path, text, mode=0o644):
    with open(path, "w", newline="") as f:
        f.write(text)
    os.chmod(path, mode)


def read(path):
    with open(path, newline="") as f:
        return f.read()


class Runner(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zunrun-")
        self.board = os.path.join(self.tmp, "board")
        self.bin = os.path.join(self.tmp, "bin")
        os.mkdir(self.board, 0o700)  # as zunnewboard makes it: nothing to warn of
        os.mkdir(self.bin)
        for name, text in (("zun", FAKE_ZUN), ("zunmodem", FAKE_MODEM), ("zunline", FAKE_ZUNLINE),
                           ("badmodem", BAD_MODEM), ("ECHO", TRIPWIRE), ("CLS", TRIPWIRE),
                           ("OFF", TRIPWIRE)):
            write(os.path.join(self.bin, name), text, 0o755)
        self.env = dict(os.environ)
        self.env["PATH"] = self.bin + ":" + self.env.get("PATH", "/usr/bin:/bin")
        self.env["ZUNRUN_BACKOFF_MS"] = "20"
        self.env["ZUNNEWBOARD_BIN"] = ZUNNEWBOARD
        self.env["TMUX_TMPDIR"] = self.tmp
        for key in ("ZUN_MAINT", "ZUN_CONFIG", "ZUN_COMM", "ZUN_DRIVE_D", "TMUX", "ZUN_DROP_DIR"):
            self.env.pop(key, None)
        self.cnf(1)

    def tearDown(self):
        subprocess.run(["tmux", "kill-server"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def cnf(self, node, com_port=1):
        record = bytearray(2746)
        record[127] = com_port
        with open(self.path("ZUN%d.CNF" % node), "wb") as f:
            f.write(record)

    def path(self, name):
        return os.path.join(self.board, name)

    def plan(self, node, *steps):
        write(self.path("plan.%d" % node), "".join(s + "\n" for s in steps))

    def sock(self, node):
        return self.path("lines/line%d.sock" % node)

    def command(self, *args, modem="zunmodem"):
        return ["/bin/sh", ZUNRUN, "--zun", os.path.join(self.bin, "zun"),
                "--zunmodem", os.path.join(self.bin, modem),
                "--zunline", os.path.join(self.bin, "zunline")] + list(args)

    def run_board(self, *args, modem="zunmodem", timeout=10):
        done = subprocess.run(self.command(*args, modem=modem), cwd=self.board, env=self.env,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=timeout)
        self.stdout, self.stderr = done.stdout, done.stderr
        return done.returncode

    def start_board(self, *args):
        return subprocess.Popen(self.command(*args), cwd=self.board, env=self.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def runs(self, node=None):
        if not os.path.exists(self.path("runs.log")):
            return []
        rows = [line.split("\t") for line in read(self.path("runs.log")).splitlines()]
        runs = [dict(node=r[0], args=r[1], com1=r[2], drive_d=r[3], screen=r[4],
                     time=float(r[5]), pid=int(r[6])) for r in rows]
        return [r for r in runs if node is None or r["node"] == str(node)]

    def log(self):
        return read(self.path("zunrun.log"))

    def modem_files(self):
        """The log and the board name file the runner names to zunmodem with a web port."""
        board = os.path.realpath(self.board)
        return "--log %s/zunmodem.log --board-name-file %s/lines/board-name" % (board, board)

    def wait_until(self, condition, seconds=8):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if condition():
                return True
            time.sleep(0.05)
        return False

    def assert_modem_stopped(self):
        modem = read(self.path("modem.log")).splitlines()
        self.assertEqual(modem[-1], "TERM")
        self.assertFalse(os.path.exists(self.path("zunrun.pid")))


class Restarts(Runner):
    def test_restarts_after_normal_and_refused_endings_until_exit_6(self):
        # Left from a runner that died: never acted on, since no caller is on line now.
        write(self.path("DO1.BAT"), "echo stale > stale.out\r\n")
        write(self.path("rr1.8"), "")
        write(self.path("BATCH1.BAT"), "echo stale > stale.out\r\n")
        self.plan(1, "exit 0", "exit 1", "exit 4", ": > ZUN1.OUT; : > RR1.6; exit 6")
        self.assertEqual(self.run_board(), 0, self.stderr)
        runs = self.runs()
        self.assertEqual([r["args"] for r in runs], ["1"] * 4)
        self.assertEqual({r["com1"] for r in runs}, {"line:" + self.sock(1)})
        self.assertEqual({r["drive_d"] for r in runs}, {""})
        self.assertFalse(os.path.exists(self.path("stale.out")))
        for name in ("DO1.BAT", "rr1.8", "RR1.6", "ZUN1.OUT"):
            self.assertFalse(os.path.exists(self.path(name)), name)
        self.assertEqual(read(self.path("modem.log")).splitlines()[0],
                         "--line %s --telnet 127.0.0.1:2323 --ssh 127.0.0.1:2222 --web 127.0.0.1:8023 %s"
                         % (self.sock(1), self.modem_files()))
        self.assert_modem_stopped()
        log = self.log()
        self.assertIn("removed DO1.BAT left from an earlier run", log)
        self.assertIn("ended with exit code 1\n", log)
        self.assertIn("the sysop left to DOS; the node stops", log)
        self.assertIn("every node has stopped; zunrun ends", log)

    def test_configuration_missing_stops_the_node(self):
        # The node's answer to a missing CNF: exit code 0 with RR<n>.6 and ZUN<n>.OUT.
        self.plan(1, ": > ZUN1.OUT; : > RR1.6; exit 0")
        self.assertEqual(self.run_board("--speed", "2400", "--raw", "5000"), 0, self.stderr)
        self.assertEqual(len(self.runs()), 1)
        self.assertEqual(read(self.path("modem.log")).splitlines()[0],
                         "--line %s:2400 --raw 5000 --log %s/zunmodem.log" % (self.sock(1), os.path.realpath(self.board)))

    def test_quick_failures_back_off(self):
        self.env["ZUNRUN_BACKOFF_MS"] = "100"
        self.plan(1, "kill -SEGV $$", "exit 3", "exit 3", "exit 3", "exit 3")
        self.assertEqual(self.run_board(), 0, self.stderr)
        starts = [r["time"] for r in self.runs()]
        self.assertEqual(len(starts), 6)
        gaps = [b - a for a, b in zip(starts, starts[1:])]
        # Two quick endings restart at once; from the third the wait doubles.
        for gap, least in zip(gaps[2:], (0.1, 0.2, 0.4)):
            self.assertGreaterEqual(gap, least, gaps)
        log = self.log()
        self.assertIn("ended with status 139 (as by signal 11)", log)
        self.assertIn("ended with exit code 3\n", log)
        for wait in ("0.100", "0.200", "0.400"):
            self.assertIn("ended quickly", log)
            self.assertIn("waiting %s s" % wait, log)

    def test_sigterm_stops_the_node_and_the_modem(self):
        self.plan(1, "exec sleep 30")
        runner = self.start_board()
        try:
            self.assertTrue(self.wait_until(lambda: self.runs()))
            node_pid = self.runs()[0]["pid"]
            runner.send_signal(signal.SIGTERM)
            self.assertEqual(runner.wait(timeout=5), 0)
        finally:
            runner.kill()
        with self.assertRaises(ProcessLookupError):
            os.kill(node_pid, 0)
        self.assert_modem_stopped()
        self.assertIn("Node 1: stopped by the runner", self.log())
        self.assertEqual(len(self.runs()), 1)


    def test_sighup_reopens_the_logs_and_the_board_runs_on(self):
        self.plan(1, "exec sleep 30")
        self.env["ZUNCNF_BIN"] = ZUNCNF
        runner = self.start_board("--web", "127.0.0.1:0")
        try:
            self.assertTrue(self.wait_until(lambda: self.runs()))
            self.assertIn("--log %s/zunmodem.log" % os.path.realpath(self.board), read(self.path("modem.log")))
            self.assertIn("--board-name-file %s/lines/board-name" % os.path.realpath(self.board),
                          read(self.path("modem.log")))
            self.assertEqual(read(self.path("lines/board-name")), "ZUN\n")  # a CNF without a name
            os.kill(runner.pid, signal.SIGHUP)
            self.assertTrue(self.wait_until(lambda: "HUP" in read(self.path("modem.log"))))
            self.assertIn("SIGHUP: the logs are opened again", self.log())
            # The board's new name reaches the web page on --reload.
            subprocess.run([ZUNCNF, "set", self.path("ZUN1.CNF"), 'SystemName = "The Den"'], check=True)
            self.assertEqual(self.run_board("--reload"), 0, self.stderr)
            self.assertEqual(read(self.path("lines/board-name")), "The Den\n")
            self.assertTrue(self.wait_until(lambda: read(self.path("modem.log")).count("HUP") == 2))
            self.assertIsNone(runner.poll())
            self.assertEqual(len(self.runs()), 1)  # the node was never restarted
            runner.terminate()
            self.assertEqual(runner.wait(timeout=10), 0)
        finally:
            runner.kill()

    def test_a_killed_modem_bank_is_started_again_and_stopped_with_the_runner(self):
        self.env["ZUNRUN_BACKOFF_MS"] = "300"
        self.plan(1, "exec sleep 30")
        runner = self.start_board()
        pid_file = self.path("lines/zunmodem.pid")
        starts = lambda: read(self.path("modem.log")).count("--line")
        killed = []

        def new_modem():
            # The pid file of the modem bank started after the last kill, once it runs.
            try:
                pid = int(read(pid_file))
                os.kill(pid, 0)
            except (OSError, ValueError):
                return None
            return pid if pid not in killed and starts() == len(killed) + 1 else None

        try:
            self.assertTrue(self.wait_until(lambda: self.runs()))
            for _ in range(4):
                self.assertTrue(self.wait_until(lambda: new_modem() is not None))
                killed.append(new_modem())
                os.kill(killed[-1], signal.SIGKILL)
            self.assertTrue(self.wait_until(lambda: new_modem() is not None))
            runner.send_signal(signal.SIGTERM)
            self.assertEqual(runner.wait(timeout=5), 0)
        finally:
            runner.kill()
        self.assert_modem_stopped()
        log = self.log()
        self.assertEqual(log.count("zunmodem ended with exit code 137\n"), 4, log)
        self.assertEqual(log.count("restarting zunmodem (calls in progress were lost)\n"), 4, log)
        # The third quick ending in a row waits, as a node's would; the node ran on.
        self.assertIn("zunmodem: ended quickly 3 times in a row; waiting 0.300 s", log)
        self.assertIn("zunmodem: ended quickly 4 times in a row; waiting 0.600 s", log)
        self.assertEqual(len(self.runs()), 1)


class Batches(Runner):
    def test_event_runs_batch_on_host_and_restarts(self):
        write(self.path("Nightly.Bat"), 'echo "ran $1" > nightly.out\n')
        self.plan(1, r"printf 'ECHO OFF\r\nCLS\r\necho one > event.out\r\nnightly two\r\n"
                     r"\032\r\necho after > after.out\r\n' > BATCH1.BAT; : > RR1.8; exit 8")
        self.assertEqual(self.run_board(), 0, self.stderr)
        self.assertEqual(len(self.runs()), 2)
        self.assertEqual(read(self.path("event.out")), "one\r\n")
        self.assertEqual(read(self.path("nightly.out")), "ran two\n")
        self.assertFalse(os.path.exists(self.path("after.out")))
        self.assertFalse(os.path.exists(self.path("tripwire.log")))
        self.assertFalse(os.path.exists(self.path("RR1.8")))
        self.assertFalse(os.path.exists(self.path("zunline.log")))

    def test_an_event_finds_zunftn_on_its_path(self):
        tools = self.path("tools-dir")
        os.mkdir(tools)
        write(os.path.join(tools, "zunftn"), '#!/bin/sh\necho "zunftn $*" > zunftn.out\n')
        os.chmod(os.path.join(tools, "zunftn"), 0o755)
        self.env["ZUNFTN_BIN"] = os.path.join(tools, "zunftn")
        self.plan(1, r"printf 'zunftn scan\r\n' > BATCH1.BAT; : > RR1.8; exit 8")
        self.assertEqual(self.run_board(), 0, self.stderr)
        self.assertEqual(read(self.path("zunftn.out")), "zunftn scan\n")

    def test_batch_door_runs_on_the_line_and_resumes_with_c(self):
        os.mkdir(self.path("doors"))
        write(self.path("doors/Door.bat"), 'echo "door $1"\n')
        for speed, on_line in (("2400", True), ("0", False)):
            with self.subTest(speed=speed):
                for name in ("runs.log", "zunline.log", "line.out"):
                    if os.path.exists(self.path(name)):
                        os.remove(self.path(name))
                self.plan(1, r"printf '%s\r\n7\r\nZUN1.TXT\r\nMENU1.DEF\r\n600\r\n' > USER1.OUT;"
                             r" printf 'DOORS\\DOOR x\r\n' > DO1.BAT; exit 0" % speed,
                          "rm USER1.OUT; exit 6")
                self.assertEqual(self.run_board(), 0, self.stderr)
                self.assertEqual([r["args"] for r in self.runs()], ["1", "1 /C"])
                self.assertFalse(os.path.exists(self.path("DO1.BAT")))
                if on_line:
                    sock, command = read(self.path("zunline.log")).rstrip("\n").split("\t")
                    self.assertEqual(sock, self.sock(1))
                    self.assertTrue(command.startswith("env ZUN_DROP_DIR=%s /bin/sh -c " % self.board), command)
                    self.assertEqual(read(self.path("line.out")), "door x\n")
                else:
                    self.assertFalse(os.path.exists(self.path("zunline.log")))
                    self.assertIn("door x\n", self.stdout)

    def test_nextdo_runs_on_the_line_after_inbat_and_on_the_host_after_rr9(self):
        write(self.path("inbat1.bat"), "echo inbat ran\n")
        write(self.path("BF1.BAT"), "echo bf1 ran\n")
        inbat = (r"printf 'ECHO OFF\r\nCLS\r\nECHO Running INBAT1...\r\nINBAT1\r\n' > NEXTDO1.BAT;"
                 r" printf 'COM1\r\n2400 BAUD,N,8,1\r\n' > INBAT1.DAT; exit 0")
        other = r"printf 'ECHO OFF\r\nCLS\r\nBF1\r\n' > NEXTDO1.BAT; : > RR1.9; exit 0"
        self.plan(1, inbat, other)
        self.assertEqual(self.run_board(), 0, self.stderr)
        self.assertEqual([r["args"] for r in self.runs()], ["1"] * 3)
        self.assertEqual(read(self.path("line.out")), "Running INBAT1...\r\ninbat ran\n")
        self.assertEqual(len(read(self.path("zunline.log")).splitlines()), 2)
        self.assertIn("bf1 ran\n", self.stdout)
        self.assertFalse(os.path.exists(self.path("NEXTDO1.BAT")))
        self.assertFalse(os.path.exists(self.path("RR1.9")))
        self.assertFalse(os.path.exists(self.path("tripwire.log")))

    def test_console_exits_run_the_sysop_programs_when_set(self):
        self.env["ZUN_MAINT"] = 'echo "maint $1 $2" > maint.out'
        self.plan(1, ": > RR1.7; exit 7", ": > RR1.4; exit 4", ": > RR1.5; exit 5")
        self.assertEqual(self.run_board(), 0, self.stderr)
        self.assertEqual(len(self.runs()), 4)
        self.assertEqual(read(self.path("maint.out")), "maint 1 %s\n" % self.sock(1))
        log = self.log()
        self.assertIn("no configuration program: ZUN_CONFIG is not set", log)
        self.assertIn("no communications program: ZUN_COMM is not set", log)
        for marker in ("RR1.7", "RR1.4", "RR1.5"):
            self.assertFalse(os.path.exists(self.path(marker)))


class Nodes(Runner):
    def test_two_nodes_share_drive_d_and_end_when_both_stopped(self):
        self.cnf(2, com_port=2)
        self.plan(1, "exit 0", ": > ZUN1.OUT; : > RR1.6; exit 6")
        self.plan(2, "echo $ZUN_COM2 > com2.out; : > RR2.6; exit 0")
        self.assertEqual(self.run_board("--nodes", "2", "--", "/g"), 0, self.stderr)
        self.assertEqual([r["args"] for r in self.runs(1)], ["1 /g /MU"] * 2)
        self.assertEqual([r["args"] for r in self.runs(2)], ["2 /g /MU"])
        self.assertEqual(read(self.path("com2.out")), "line:%s\n" % self.sock(2))
        self.assertEqual({r["drive_d"] for r in self.runs()}, {self.path("D")})
        self.assertTrue(os.path.isdir(self.path("D")))
        self.assertEqual(self.runs(2)[0]["screen"], self.path("lines/screen2.txt"))
        self.assertEqual(self.runs(1)[0]["screen"], "")
        self.assertEqual(read(self.path("modem.log")).splitlines()[0],
                         "--line %s --line %s --telnet 127.0.0.1:2323 --ssh 127.0.0.1:2222 --web 127.0.0.1:8023 %s"
                         % (self.sock(1), self.sock(2), self.modem_files()))
        self.assert_modem_stopped()
        self.assertFalse(os.path.exists(self.path("RR2.6")))

    def test_batch_door_of_a_second_node_runs_in_its_drop_directory(self):
        self.cnf(2)
        write(self.path("DOOR.BAT"), 'pwd > "$ZUN_DROP_DIR/../door.out"; echo "$ZUN_DROP_DIR $1" >> ../door.out\n')
        self.plan(1, ": > RR1.6; exit 6")
        self.plan(2, r"mkdir -p NODE2; printf '0\r\n' > USER2.OUT; printf 'DOOR two\r\n' > DO2.BAT; exit 0",
                  ": > RR2.6; exit 6")
        self.assertEqual(self.run_board("--nodes", "2"), 0, self.stderr)
        node_dir = self.path("NODE2")
        self.assertEqual(read(self.path("door.out")), "%s\n%s two\n" % (node_dir, node_dir))

    def test_missing_node_files_are_added_from_node_1(self):
        with open(self.path("ZUN1.CNF"), "r+b") as f:
            f.write(b"\x04DEN!")  # the sysop's own system name
        self.plan(1, ": > RR1.6; exit 6")
        self.plan(2, ": > RR2.6; exit 6")
        self.assertEqual(self.run_board("--nodes", "2"), 0, self.stderr)
        self.assertEqual(read(self.path("ZUN2.CNF")), read(self.path("ZUN1.CNF")))
        self.assertTrue(os.path.exists(self.path("MENU2.DEF")))
        self.assertEqual([r["args"] for r in self.runs(2)], ["2 /MU"])
        self.assertIn("added the files of node(s) 2", self.stdout)
        self.assertIn("added the files of node(s) 2 (zunnewboard --nodes 2)", self.log())

    def test_without_console_node_1_runs_like_the_others_and_actions_go_to_stdout(self):
        self.plan(1, "exit 0", ": > RR1.6; exit 6")
        self.assertEqual(self.run_board("--no-console"), 0, self.stderr)
        self.assertEqual([r["screen"] for r in self.runs()], [self.path("lines/screen1.txt")] * 2)
        self.assertTrue(os.path.exists(self.path("lines/keys1")))
        self.assertIn("Node 1: ended with exit code 0\n", self.stdout)
        self.assertIn("every node has stopped; zunrun ends\n", self.stdout)

    def test_without_console_on_a_board_of_one_node_two_nodes_start_cleanly(self):
        self.plan(1, ": > RR1.6; exit 6")
        self.plan(2, ": > RR2.6; exit 6")
        self.assertEqual(self.run_board("--no-console", "--nodes", "2"), 0, self.stderr)
        self.assertEqual(self.stderr, "")
        self.assertIn("added the files of node(s) 2 (zunnewboard --nodes 2)\n", self.stdout)

    def test_zunmodem_options_pass_through_and_private_files_are_warned_of(self):
        self.plan(1, ": > made-by-node; exit 6")
        write(self.path("ZUN.USR"), "")  # as a board made before files were private
        os.chmod(self.board, 0o755)
        self.assertEqual(self.run_board("--modem", "--per-address=4", "--modem", "--rate=20",
                                        "--telnet", "127.0.0.1:0"), 0, self.stderr)
        self.assertIn("--per-address=4 --rate=20", read(self.path("modem.log")))
        self.assertIn("other accounts of this machine can read ZUN.USR", self.stderr)
        self.assertIn("chmod go= ZUN.USR", self.stderr)
        # What the board makes under the runner is the owner's alone.
        self.assertEqual(os.stat(self.path("made-by-node")).st_mode & 0o777, 0o600)
        os.chmod(self.board, 0o700)  # a board others cannot enter: nothing to warn of
        self.plan(1, ": > RR1.6; exit 6")
        self.assertEqual(self.run_board(), 0, self.stderr)
        self.assertNotIn("warning", self.stderr)

    def test_reload_marks_every_node_and_a_start_clears_the_mark(self):
        self.cnf(2)
        self.plan(1, "while [ ! -f RELOAD1 ]; do sleep 0.05; done; exit 0",
                  "[ -f RELOAD1 ] && : > stale.out; : > RR1.6; exit 6")
        self.plan(2, ": > RR2.6; exit 6")
        self.assertEqual(self.run_board("--reload"), 2)
        self.assertIn("no zunrun runs this board", self.stderr)
        runner = self.start_board()
        try:
            self.assertTrue(self.wait_until(lambda: self.runs(1)))
            self.assertEqual(self.run_board("--reload"), 0, self.stderr)
            self.assertIn("node(s) 1 2 read their configuration again", self.stdout)
            self.assertEqual(runner.wait(timeout=10), 0)
        finally:
            runner.kill()
        self.assertEqual(len(self.runs(1)), 2)
        self.assertFalse(os.path.exists(self.path("stale.out")))
        self.assertIn("reload asked: node(s) 1 2", self.log())

    def test_local_node_runs_without_a_modem(self):
        self.plan(1, "exit 0")
        code = subprocess.run(["/bin/sh", ZUNRUN, "--local", "--zun", os.path.join(self.bin, "zun")],
                              cwd=self.board, env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=10).returncode
        self.assertEqual(code, 0)
        self.assertEqual([(r["args"], r["com1"]) for r in self.runs()], [("1 /L", "")] * 2)
        self.assertFalse(os.path.exists(self.path("modem.log")))

    def test_refuses_to_start_with_a_clear_message(self):
        os.mkdir(self.path("empty"))
        write(self.path("zunrun.pid"), "%d\n" % os.getpid())
        cases = [
            (["--nodes", "2", "--zunnewboard", "/nonexistent/zunnewboard"], "zunmodem", 2,
             "node(s) 2 have no files yet and zunnewboard is not found"),
            (["--local", "--no-console"], "zunmodem", 2, "--local needs the console"),
            (["--bogus"], "zunmodem", 2, "unknown option --bogus"),
            (["--nodes", "0"], "zunmodem", 2, "--nodes needs a number"),
            ([], "zunmodem", 2, "another zunrun (pid %d) runs this board" % os.getpid()),
        ]
        for args, modem, code, message in cases:
            with self.subTest(args=args):
                self.assertEqual(self.run_board(*args, modem=modem), code)
                self.assertIn(message, self.stderr)
        os.remove(self.path("zunrun.pid"))
        self.assertEqual(self.run_board(modem="badmodem"), 1)
        # The reason, from what this start wrote to zunmodem.log.
        self.assertIn("zunmodem could not start (exit code 1): cannot listen on 127.0.0.1:2323; see zunmodem.log",
                      self.stderr)
        self.assertFalse(os.path.exists(self.path("zunrun.pid")))
        self.assertEqual(self.runs(), [])
        self.assertEqual(self.run_board("--help"), 0)
        self.assertIn("Usage: zunrun", self.stdout)


class Backups(Runner):
    def test_backup_is_owner_only_outside_the_board_and_restore_keeps_modes(self):
        write(self.path("ZUN.USR"), "records", 0o600)
        write(self.path("zunmodem_host_key"), "key", 0o600)
        os.mkdir(self.path("TEXT"), 0o755)
        write(self.path("TEXT/TEXT.0"), "welcome\r\n", 0o644)
        write(self.path("zunrun.log"), "not kept")
        os.mkdir(self.path("lines"))
        archive = os.path.join(self.tmp, "copy.tar.gz")
        for args, message in ((["--backup", self.path("inside.tar.gz")], "cannot go into the board"),
                              (["--restore", archive], "no archive")):
            with self.subTest(args=args):
                self.assertEqual(self.run_board(*args), 2)
                self.assertIn(message, self.stderr)
        self.assertEqual(self.run_board("--backup", archive), 0, self.stderr)
        self.assertEqual(os.stat(archive).st_mode & 0o777, 0o600)
        self.assertEqual(self.run_board("--backup", archive), 2)  # never over an older one
        names = subprocess.run(["tar", "-tzf", archive], capture_output=True, text=True).stdout.split()
        self.assertIn("./ZUN.USR", names)
        self.assertFalse([n for n in names if n.startswith(("./lines", "./zunrun.log"))], names)
        # The default place is outside the board, in a directory of the owner's alone.
        self.env["ZUN_BACKUP_DIR"] = os.path.join(self.tmp, "backups")
        self.assertEqual(self.run_board("--backup"), 0, self.stderr)
        made = os.listdir(self.env["ZUN_BACKUP_DIR"])
        self.assertEqual(len(made), 1)
        self.assertTrue(made[0].startswith("board-") and made[0].endswith(".tar.gz"), made)

        self.assertEqual(self.run_board("--restore", archive), 2)
        self.assertIn("holds a board already", self.stderr)
        restored = os.path.join(self.tmp, "restored")
        os.mkdir(restored)
        done = subprocess.run(["/bin/sh", ZUNRUN, "--restore", archive], cwd=restored, env=self.env,
                              capture_output=True, text=True, timeout=10)
        self.assertEqual(done.returncode, 0, done.stderr)
        for name in ("ZUN.USR", "zunmodem_host_key", "TEXT", "TEXT/TEXT.0", "ZUN1.CNF"):
            with self.subTest(name=name):
                self.assertEqual(os.stat(os.path.join(restored, name)).st_mode,
                                 os.stat(self.path(name)).st_mode)
        self.assertEqual(read(os.path.join(restored, "ZUN.USR")), "records")


class Failures(Runner):
    def test_a_node_without_sign_of_life_is_ended_and_started_again(self):
        self.env["ZUNRUN_WATCHDOG"] = "2"
        beating = ('i=0; while [ $i -lt 8 ]; do touch "$ZUN_HEARTBEAT"; sleep 0.5; i=$((i+1)); done; '
                   'exit 0')
        # Alive for 4 s (twice the watchdog's time), then hung, then stopped by a signal.
        self.plan(1, beating, "exec sleep 30", "kill -STOP $$", ": > RR1.6; exit 6")
        self.assertEqual(self.run_board(timeout=40), 0, self.stderr)
        runs = self.runs()
        self.assertEqual(len(runs), 4)
        self.assertTrue(all(r["args"] == "1" for r in runs))
        gaps = [b["time"] - a["time"] for a, b in zip(runs, runs[1:])]
        self.assertGreaterEqual(gaps[0], 4, gaps)  # the beating node was left alone
        for gap in gaps[1:]:
            self.assertGreaterEqual(gap, 2, gaps)
            self.assertLess(gap, 10, gaps)
        log = self.log()
        self.assertEqual(log.count("no sign of life"), 2, log)
        self.assertIn("ended with status 143 (as by signal 15)", log)

    def small_board(self, kilobytes):
        """The board on a tmpfs of its own; skipped where mounting is not allowed."""
        small = os.path.join(self.tmp, "small")
        os.mkdir(small)
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dk" % kilobytes, "zuntest", small],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if done.returncode != 0:
            self.skipTest("cannot mount a small tmpfs here: the full-disk cases need the right to mount")
        self.addCleanup(subprocess.run, ["umount", "-l", small])
        self.board = small
        self.cnf(1)

    def fill(self, pages_left=0):
        fd = os.open(self.path(".filler"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
        try:
            while os.write(fd, b"f" * 4096) == 4096:
                pass
        except OSError:
            pass
        os.ftruncate(fd, max(0, os.fstat(fd).st_size // 4096 - pages_left) * 4096)
        os.close(fd)

    def test_on_a_full_disk_the_node_waits_for_room_and_the_log_tears_no_line(self):
        self.small_board(1024)
        self.env["ZUNRUN_ROOM_POLL_MS"] = "200"
        self.plan(1, ": > RR1.6; exit 6")
        os.mkdir(self.path("lines"))
        # The log's last page has 20 bytes left when the disk is full: a line the disk
        # takes part of.
        old = "".join("2000-01-01 00:00:00 an older line %04d\n" % k for k in range(104))
        old += "x" * (4096 - 20 - len(old) - 1) + "\n"
        write(self.path("zunrun.log"), old)
        self.fill(pages_left=1)  # for zunrun.pid
        runner = subprocess.Popen(self.command(), cwd=self.board, env=self.env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, text=True)
        try:
            time.sleep(1.5)
            self.assertEqual(self.runs(), [])  # no start, and so no crash loop
            self.assertEqual(read(self.path("zunrun.log")), old)
            os.remove(self.path(".filler"))
            _, stderr = runner.communicate(timeout=10)
        finally:
            runner.kill()
        self.assertEqual(runner.returncode, 0, stderr)
        self.assertIn("Node 1: waiting to start: the disk of %s is full or read-only" % self.board, stderr)
        self.assertEqual(len(self.runs()), 1)
        log = read(self.path("zunrun.log"))
        self.assertTrue(log.startswith(old))
        for line in log[len(old):].splitlines():
            self.assertRegex(line, r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \S")
        self.assertRegex(log, r"\d+ log lines were lost: the disk was full\n")
        self.assertIn("Node 1: the disk has room again", log)


class Tmux(Runner):
    def session_alive(self):
        return subprocess.run(["tmux", "has-session", "-t", "=zun"], env=self.env,
                              stderr=subprocess.DEVNULL).returncode == 0

    def test_nodes_in_windows_and_the_runner_ends_when_they_stop(self):
        self.cnf(2)
        self.plan(1, "exit 0")
        self.plan(2, "exit 1")
        self.assertEqual(self.run_board("--tmux", "--nodes", "2"), 0, self.stderr)
        self.assertIn("tmux session zun", self.stdout)
        self.assertTrue(self.wait_until(lambda: not self.session_alive()))
        self.assertEqual([r["args"] for r in self.runs(1)], ["1 /MU"] * 2)
        self.assertEqual([r["com1"] for r in self.runs(2)], ["line:" + self.sock(2)] * 2)
        self.assert_modem_stopped()
        self.assertIn("every node has stopped; zunrun ends", self.log())

    def test_stop_ends_a_detached_runner(self):
        self.plan(1, "exec sleep 30")
        self.assertEqual(self.run_board("--tmux"), 0, self.stderr)
        self.assertTrue(self.wait_until(lambda: self.runs()))
        self.assertEqual(self.run_board("--stop"), 0, self.stderr)
        with self.assertRaises(ProcessLookupError):
            os.kill(self.runs()[0]["pid"], 0)
        self.assertTrue(self.wait_until(lambda: not self.session_alive()))
        self.assert_modem_stopped()


class Service(Runner):
    def test_the_unit_runs_this_board_with_the_options_and_passes_verify(self):
        unit = os.path.join(self.tmp, "zun-test.service")
        self.assertEqual(self.run_board("--install-service", "--unit-file", unit, "--nodes", "2",
                                        "--telnet", "0.0.0.0:2323", "--", "/G"), 0, self.stderr)
        self.assertIn("(not installed)", self.stdout)
        self.assertIn("cp '%s' /etc/systemd/system/" % unit, self.stdout)
        self.assertIn("systemctl enable --now zun-test.service", self.stdout)
        self.assertIn("journalctl -u zun-test.service", self.stdout)
        text = read(unit)
        lines = dict(line.split("=", 1) for line in text.splitlines() if "=" in line and not line.startswith("#"))
        self.assertEqual(lines["WorkingDirectory"], os.path.realpath(self.board))
        self.assertEqual(lines["User"], "zun")  # never root by default
        self.assertIn("chown -R zun:zun '%s'" % os.path.realpath(self.board), self.stdout)
        # A unit to look at changes nothing else: no account was made for it.
        if subprocess.run(["id", "-u", "zun"], capture_output=True).returncode != 0:
            self.assertIn("the account zun is made when", self.stdout)
        for key, value in (("NoNewPrivileges", "yes"), ("ProtectSystem", "strict"), ("PrivateTmp", "yes"),
                           ("ReadWritePaths", os.path.realpath(self.board)), ("CapabilityBoundingSet", ""),
                           ("UMask", "0077")):
            self.assertEqual(lines[key], value, key)
        self.assertIn(lines["ProtectHome"], ("yes", "read-only"))
        self.assertEqual(lines["ExecStart"],
                         "'%s' --no-console --nodes 2 --zun '%s/zun' --zunmodem '%s/zunmodem' --zunline '%s/zunline' "
                         "--zunnewboard '%s' --telnet '0.0.0.0:2323' -- '/G'"
                         % (os.path.realpath(ZUNRUN), self.bin, self.bin, self.bin, ZUNNEWBOARD))
        self.assertEqual(lines["ExecReload"], "'%s' --reload" % os.path.realpath(ZUNRUN))
        self.assertEqual(lines["Restart"], "on-failure")
        self.assertEqual(lines["WantedBy"], "multi-user.target")
        self.assertFalse(os.path.exists(self.path("ZUN2.CNF")))  # made when the service runs
        if shutil.which("systemd-analyze"):
            verify = subprocess.run(["systemd-analyze", "verify", unit], capture_output=True, text=True)
            self.assertEqual(verify.returncode, 0, verify.stderr)
            self.assertNotIn("zun-test.service", verify.stderr)
            self.assertLess(self.exposure(unit), 2.0)
            # A port below 1024 keeps the one capability binding it needs, and no other.
            self.assertEqual(self.run_board("--install-service", "--unit-file", unit, "--telnet", "0.0.0.0:23"), 0)
            low = dict(line.split("=", 1) for line in read(unit).splitlines() if "=" in line and not line.startswith("#"))
            self.assertEqual(low["CapabilityBoundingSet"], "CAP_NET_BIND_SERVICE")
            self.assertEqual(low["AmbientCapabilities"], "CAP_NET_BIND_SERVICE")
            self.assertLess(self.exposure(unit), 2.0)

    def exposure(self, unit):
        done = subprocess.run(["systemd-analyze", "security", "--offline=yes", unit], capture_output=True, text=True)
        line = [l for l in done.stdout.splitlines() if "Overall exposure level" in l]
        self.assertTrue(line, done.stdout + done.stderr)
        value = float(line[0].split(":")[1].split()[0])
        print("systemd-analyze security: %s exposure %.1f" % (os.path.basename(unit), value))
        return value

    def test_words_systemd_would_misread_are_refused(self):
        unit = os.path.join(self.tmp, "zun-test.service")
        for args, message in ((["--telnet", "127.0.0.1:23 x"], 'cannot put "127.0.0.1:23 x" into a unit file'),
                              (["--", "/E%h"], 'cannot put "/E%h"'),
                              (["--service-user", "nobody-here-at-all"], "no account nobody-here-at-all"),
                              (["--local"], "--local cannot go with --install-service")):
            with self.subTest(args=args):
                self.assertEqual(self.run_board("--install-service", "--unit-file", unit, *args), 2)
                self.assertIn(message, self.stderr)
                self.assertFalse(os.path.exists(unit))


if __name__ == "__main__":
    unittest.main()
