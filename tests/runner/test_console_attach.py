#!/usr/bin/python3
"""zunrun --console on real terminals (ptys): the real node of a board run without a
console, drawn live on two terminals at once, typed on, detached from, and left
running when a terminal goes away."""
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import pexpect

SOURCE_DIR = os.environ.get("ZUN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BIN_DIR = os.environ.get("ZUN_BIN_DIR", os.path.join(SOURCE_DIR, "build"))
ZUNRUN = os.path.join(SOURCE_DIR, "tools", "zunrun")


class ConsoleAttach(unittest.TestCase):
    def setUp(self):
        self.board = tempfile.mkdtemp(prefix="zun-attach-")
        self.addCleanup(shutil.rmtree, self.board, True)
        subprocess.run([os.path.join(BIN_DIR, "tools", "zunnewboard"), self.board], check=True,
                       stdout=subprocess.DEVNULL)
        self.env = dict(os.environ, ZUN_CLOCK="1990-01-02T12:00:00", TERM="xterm",
                        ZUN_BIN=os.path.join(BIN_DIR, "src", "node", "zun"),
                        ZUNMODEM_BIN=os.path.join(BIN_DIR, "src", "modem", "zunmodem"),
                        ZUNLINE_BIN=os.path.join(BIN_DIR, "src", "modem", "zunline"),
                        ZUNCNF_BIN=os.path.join(BIN_DIR, "tools", "zuncnf"))
        for key in ("ZUN_SCREEN", "ZUN_SPEAKER", "TMUX"):
            self.env.pop(key, None)
        self.runner = subprocess.Popen(["/bin/sh", ZUNRUN, "--no-console", "--raw", "127.0.0.1:0"], cwd=self.board,
                                       env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(self.stop_runner)
        self.assertTrue(self.wait_until(lambda: "Ready for calls" in self.screen()), self.screen())

    def stop_runner(self):
        if self.runner.poll() is None:
            self.runner.terminate()
            try:
                self.runner.wait(timeout=15)
            except subprocess.TimeoutExpired:
                pass
        try:
            os.killpg(self.runner.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def screen(self):
        try:
            with open(os.path.join(self.board, "lines", "screen1.txt"), encoding="utf-8") as f:
                return f.read()
        except OSError:
            return ""

    def wait_until(self, condition, seconds=15):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if condition():
                return True
            time.sleep(0.1)
        return False

    def console(self):
        term = pexpect.spawn("/bin/sh", [ZUNRUN, "--console", "1"], cwd=self.board, env=self.env,
                             dimensions=(26, 80), timeout=10, encoding="utf-8", codec_errors="replace")
        self.addCleanup(term.terminate, True)
        return term

    def test_two_terminals_watch_type_and_go_while_the_node_runs_on(self):
        first, second = self.console(), self.console()
        for term in (first, second):
            term.expect("ZUN Starter Board")
            term.expect("Local sysop login")
            term.expect("Ctrl-\\] detaches")
        # A terminal that goes away (its window closed) leaves the node running.
        second.close(force=True)
        # Ctrl-] detaches; the node goes on.
        first.send("\x1d")
        first.expect("detached from node 1; it goes on")
        first.expect(pexpect.EOF)
        time.sleep(0.5)
        self.assertIsNone(self.runner.poll())
        self.assertIn("Ready for calls", self.screen())
        # Keys typed reach the node: ESC at the waiting screen (no exit password) stops
        # it, and the board with it; the console sees the board go.
        third = self.console()
        third.expect("Local sysop login")
        third.send("\x1b")
        third.expect("the board has stopped", timeout=20)
        self.assertEqual(self.runner.wait(timeout=15), 0)
        with open(os.path.join(self.board, "zunrun.log")) as f:
            self.assertIn("Node 1: ended with exit code 6", f.read())

    def test_refused_without_a_running_node_of_that_number(self):
        for node, message in (("2", "node 2 does not run without a terminal"), ("x", "needs a node number")):
            with self.subTest(node=node):
                done = subprocess.run(["/bin/sh", ZUNRUN, "--console", node], cwd=self.board, env=self.env,
                                      capture_output=True, text=True, timeout=10)
                self.assertEqual(done.returncode, 2)
                self.assertIn(message, done.stderr)


if __name__ == "__main__":
    unittest.main()
