"""A starter board under the runner for the end-to-end scripts: made by zunnewboard in a
temporary folder, started with a telnet and an SSH listener on free ports, waited for,
and stopped with everything it started."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "caller"))
from zun_caller import free_port  # noqa: E402


class StarterBoard:
    def __init__(self, zunrun, zun, zunmodem, zunline, zunnewboard, prefix):
        self.programs = (zunrun, zun, zunmodem, zunline)
        self.zunnewboard = zunnewboard
        self.path = tempfile.mkdtemp(prefix=prefix)
        self.runner = None
        self.telnet_port = self.ssh_port = None

    def start(self, sysop, password):
        """Makes the board and starts it; an error text, or None when it runs."""
        made = subprocess.run([self.zunnewboard, self.path, "--sysop", sysop, "--password", password],
                              capture_output=True, text=True)
        if made.returncode != 0:
            return "zunnewboard: " + made.stderr
        zunrun, zun, zunmodem, zunline = self.programs
        self.telnet_port, self.ssh_port = free_port(), free_port()
        self.runner = subprocess.Popen(
            ["/bin/sh", zunrun, "--zun", zun, "--zunmodem", zunmodem, "--zunline", zunline,
             "--telnet", "127.0.0.1:%d" % self.telnet_port, "--ssh", "127.0.0.1:%d" % self.ssh_port,
             "--no-console"],
            cwd=self.path, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        return None if self.wait_ready(1) else "the node did not come to the line"

    def wait_ready(self, count):
        """Until the node has taken `count` calls and waits again for the next one."""
        path = os.path.join(self.path, "zunmodem.log")
        for _ in range(600):
            log = open(path, errors="replace").read() if os.path.exists(path) else ""
            if log.count("UART connected") >= count:
                time.sleep(0.5)
                return True
            time.sleep(0.05)
        return False

    def logs(self):
        text = ""
        for name in ("zunmodem.log", "zunrun.log"):
            path = os.path.join(self.path, name)
            if os.path.exists(path):
                text += open(path, errors="replace").read()[-3000:] + "\n"
        return text

    def stop(self):
        if self.runner and self.runner.poll() is None:
            os.killpg(self.runner.pid, signal.SIGTERM)
            try:
                self.runner.wait(timeout=15)
            except subprocess.TimeoutExpired:
                os.killpg(self.runner.pid, signal.SIGKILL)
        shutil.rmtree(self.path, ignore_errors=True)
