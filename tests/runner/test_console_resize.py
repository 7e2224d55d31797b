#!/usr/bin/python3
"""The node's console on a real terminal (a pty): a resize of the terminal makes the node
draw its whole screen again, as tmux does to a window when a client of another size
attaches."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import pexpect

SOURCE_DIR = os.environ.get("ZUN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BIN_DIR = os.environ.get("ZUN_BIN_DIR", os.path.join(SOURCE_DIR, "build"))


class ConsoleResize(unittest.TestCase):
    def test_a_resized_terminal_gets_the_whole_screen_again(self):
        board = tempfile.mkdtemp(prefix="zun-resize-")
        try:
            subprocess.run([os.path.join(BIN_DIR, "tools", "zunnewboard"), board], check=True,
                           stdout=subprocess.DEVNULL)
            env = dict(os.environ, ZUN_CLOCK="1990-01-02T12:00:00", TERM="xterm")
            env.pop("ZUN_SCREEN", None)
            node = pexpect.spawn(os.path.join(BIN_DIR, "src", "node", "zun"), ["1", "/L"], cwd=board, env=env,
                                 dimensions=(25, 80), timeout=10, encoding="utf-8", codec_errors="replace")
            try:
                node.expect("ZUN Starter Board")
                node.expect("Local sysop login")
                node.setwinsize(30, 100)  # SIGWINCH, as a resize sends
                node.expect("\x1b\\[2J")
                # Every cell again, the unchanged ones too: the board's name and the choices.
                node.expect("ZUN Starter Board")
                node.expect("Local sysop login")
            finally:
                node.terminate(force=True)
        finally:
            shutil.rmtree(board, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
