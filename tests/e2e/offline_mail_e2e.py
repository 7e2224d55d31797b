# Offline mail with a reader nobody here wrote: the starter board under zunrun, its
# base 0 holding a public message with a 40-character subject, a private one to the
# caller and a private one to someone else. Over telnet the caller takes the packet
# (menu key QWK) by ZMODEM (rz); Debian's MultiMail, driven in a tmux window, opens it,
# shows the two messages meant for the caller with the long subject whole, and writes
# a public reply with a long subject and a private reply, which it saves as the REP.
# Over SSH (OpenSSH's client) the caller sends the REP (menu key REP, sz) twice: the
# replies are in the base once each, the caller's own, with their addressee, subject
# and privacy; then a second packet over SSH holds the caller's public reply.
#   offline_mail_e2e.py ZUNRUN ZUN ZUNMODEM ZUNLINE ZUNNEWBOARD
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "caller"))
import zun_caller  # noqa: E402

zunrun, zun, zunmodem, zunline, zunnewboard = sys.argv[1:6]
board = tempfile.mkdtemp(prefix="zun-offline")
work = tempfile.mkdtemp(prefix="zun-offline-caller")
tmux_socket = "zunqwk%d" % os.getpid()
runner = None
LONG_SUBJECT = "Plans for the spring meeting at the hall"  # 40 characters
REPLY_SUBJECT = "Re: the spring meeting, with more to say"
MENU = b" - Command? "


def fail(why, seen=b""):
    print("FAIL:", why)
    if seen:
        print("seen:", seen[-1500:])
    for name in ("zunmodem.log", "zunrun.log", "AUDIT1.TXT"):
        path = os.path.join(board, name)
        if os.path.exists(path):
            print(name + ":", open(path, errors="replace").read()[-2500:])
    sys.exit(1)


# ---- the board's base 0, written in its record layouts ---------------------------------
def pstr(text, width):
    data = text.encode("cp437")[:width]
    return bytes([len(data)]) + data.ljust(width, b"\0")


def add_message(to, sender, subject, status, lines):
    mes = os.path.join(board, "M0.MES")
    txt = os.path.join(board, "M0.TXT")
    number = os.path.getsize(mes) // 161 + 1
    start = os.path.getsize(txt) // 81
    header = (struct.pack("<i", number) + pstr(to, 40) + pstr(sender, 40) + pstr(subject, 40) +
              bytes([status, 0]) + pstr("01-02-27", 8) + pstr("10:00:00", 8) +
              struct.pack("<ihii", 0, 0, start, start + len(lines)))
    assert len(header) == 161
    with open(txt, "ab") as f:
        for line in lines:
            f.write(pstr(line, 80))
    with open(mes, "ab") as f:
        f.write(header)


def base_headers():
    data = open(os.path.join(board, "M0.MES"), "rb").read()
    headers = []
    for at in range(0, len(data) - 160, 161):
        rec = data[at:at + 161]
        text = lambda off, width: rec[off + 1:off + 1 + min(rec[off], width)].decode("cp437")
        headers.append({"to": text(4, 40), "from": text(45, 40), "subject": text(86, 40), "status": rec[127]})
    return headers


# ---- a caller's line: telnet on a socket (the shared caller), or OpenSSH's client on pipes
class SshLine(zun_caller.Line):
    def __init__(self, port):
        self.proc = subprocess.Popen(
            ["ssh", "-T", "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o",
             "LogLevel=ERROR", "-p", str(port), "caller@127.0.0.1"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
        self.pending = b""

    def fileno(self):
        return self.proc.stdout.fileno()

    def send(self, data):
        self.proc.stdin.write(data)

    def receive(self, timeout=None):
        if timeout is not None and not select.select([self], [], [], max(timeout, 0))[0]:
            return b""
        data = os.read(self.proc.stdout.fileno(), 65536)
        return data or None

    def close(self):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def expect(line, patterns, timeout=30):
    """Reads until one of the patterns shows; gives its index. What follows it stays pending."""
    try:
        return line.expect(patterns, timeout)
    except zun_caller.CallerError as e:
        fail(str(e), e.pending)


def zmodem(line, argv, cwd):
    """Runs rz or sz with the line as its other end, until it ends; its exit code."""
    proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, bufsize=0)
    if line.pending:
        proc.stdin.write(line.pending)
        line.pending = b""
    out = proc.stdout.fileno()
    deadline = time.time() + 120
    while time.time() < deadline:
        ready, _, _ = select.select([line, out], [], [], 1)
        if out in ready:
            data = os.read(out, 65536)
            if not data:
                break
            line.send(data)
        if line in ready:
            data = line.receive()
            if data is None:
                break
            try:
                proc.stdin.write(data)
            except BrokenPipeError:
                break
    try:
        proc.stdin.close()
    except BrokenPipeError:
        pass
    return proc.wait(timeout=30)


def call(make_line):
    """Calls until a line answers and logs in as the sysop; right after a call the node is
    still hanging up, and every try counts against the address's calls a minute."""
    for _ in range(30):
        try:
            line = make_line()
        except ConnectionRefusedError:
            time.sleep(1)
            continue
        line.seen = b""
        try:
            k = expect(line, [rb"Would you like ANSI colour\? \(Y/N\):", rb"All lines are busy", rb"Too many calls"])
        except SystemExit:
            raise
        if k == 0:
            break
        line.close()
        time.sleep(10 if k == 2 else 2)
    else:
        fail("the lines stayed busy")
    line.send(b"N\r")
    expect(line, [rb"Enter your first and last name:"])
    line.send(b"JANE DOE\r")
    expect(line, [rb"Enter your password:"])
    line.send(b"SECRET\r")
    for _ in range(20):
        if expect(line, [rb"Press any key to continue", rb"More: Enter=next page", re.escape(MENU)]) == 2:
            return line
        line.send(b"\r")
    fail("no menu after logging in", line.pending)


def log_off(line):
    """G at the menu; the board says goodbye and hangs up."""
    line.send(b"G\r")
    deadline = time.time() + 30
    while time.time() < deadline:
        ready, _, _ = select.select([line], [], [], 1)
        if ready and line.receive() is None:
            line.close()
            return
    fail("the call did not end after G", line.pending)


def download_packet(line, folder):
    os.makedirs(folder, exist_ok=True)
    line.send(b"QWK\r")
    expect(line, [rb"Protocol letter \(Enter to cancel\):"])
    line.send(b"Z\r")
    expect(line, [rb"start your transfer now"])
    code = zmodem(line, ["rz", "-b", "-q", "-y"], folder)
    expect(line, [re.escape(MENU)])
    if code != 0:
        fail("rz ended with %d" % code, line.seen)
    names = [n for n in os.listdir(folder) if n.upper() == "ZUN.QWK"]
    if not names:
        fail("no ZUN.QWK arrived", line.seen)
    return os.path.join(folder, names[0])


def upload_replies(line, rep):
    line.send(b"REP\r")
    expect(line, [rb"Protocol letter \(Enter to cancel\):"])
    line.send(b"Z\r")
    expect(line, [rb"start your transfer now"])
    code = zmodem(line, ["sz", "-b", "-q", rep], os.path.dirname(rep))
    expect(line, [re.escape(MENU)], timeout=60)
    if code != 0:
        fail("sz ended with %d" % code, line.seen)
    return line.seen


def wait_ready():
    """Until the node has taken its line."""
    path = os.path.join(board, "zunmodem.log")
    for _ in range(600):
        if os.path.exists(path) and "UART connected" in open(path, errors="replace").read():
            time.sleep(0.5)
            return
        time.sleep(0.05)
    fail("the node did not come to the line")


# ---- MultiMail in a tmux window -------------------------------------------------------
def tmux(*args):
    done = subprocess.run(["tmux", "-L", tmux_socket] + list(args), capture_output=True, text=True)
    if args[0] == "new-session" and done.returncode != 0:
        fail("tmux: " + done.stderr)
    return done.stdout


def screen():
    return tmux("capture-pane", "-p")


def wait_screen(text, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        shown = screen()
        if text in shown:
            return shown
        time.sleep(0.2)
    fail("MultiMail did not show %r; its screen:\n%s" % (text, screen()))


def keys(*sequence):
    for k in sequence:
        tmux("send-keys", k)
        time.sleep(0.3)


def reply_in_multimail(private, subject=None):
    keys("R")
    if "Reply goes to area:" in wait_screen("Reply goes to area:"):
        keys("Enter")  # the base of the message answered, which is highlighted
    wait_screen("Subj: Re:")
    if subject is not None:
        keys(*(["BSpace"] * 60))
        tmux("send-keys", "-l", subject)
        time.sleep(0.3)
    keys("Enter")
    wait_screen("Make letter private?")
    keys("y" if private else "n")
    # The editor (a script) writes the text; the letter window comes back.
    deadline = time.time() + 20
    while time.time() < deadline:
        shown = screen()
        if "Cancel this letter?" in shown:
            fail("MultiMail saw no text from the editor:\n" + shown)
        if "Make letter private?" not in shown and "Msg#:" in shown and "Subj: Re:" not in shown:
            return
        time.sleep(0.3)
    fail("MultiMail did not come back from the editor:\n" + screen())


def read_and_answer(packet):
    home = os.path.join(work, "home")
    mmail = os.path.join(home, "mmail")
    for d in ("down", "up", "save"):
        os.makedirs(os.path.join(mmail, d), exist_ok=True)
    editor = os.path.join(home, "editor.sh")
    with open(editor, "w") as f:
        # After a second, so the file's time shows the change.
        f.write("#!/bin/sh\nsleep 1.2\nprintf 'Written offline in MultiMail.\\n' >> \"$1\"\n")
    os.chmod(editor, 0o755)
    settings = {"UserName": "Jane Doe", "mmHomeDir": mmail, "TempDir": mmail, "PacketDir": mmail + "/down",
                "ReplyDir": mmail + "/up", "SaveDir": mmail + "/save", "editor": editor, "UseTaglines": "No",
                "AutoSaveReplies": "Yes", "UseColors": "No", "UseLynxNav": "No", "LetterSort": "Number",
                "Charset": "CP437", "Mouse": "No"}
    # MultiMail writes its full settings file on its first start; the test's values go in
    # over its defaults, so it starts without asking.
    tmux("new-session", "-d", "-x", "100", "-y", "35",
         "env HOME=%s TERM=xterm mm; sleep 30" % home)
    wait_screen("Edit .mmailrc now?")
    keys("n", "Enter")
    wait_screen("MultiMail/Linux")  # the packet list
    tmux("kill-server")
    time.sleep(0.5)
    rc = os.path.join(home, ".mmailrc")
    lines = open(rc).read().splitlines()
    done = set()
    for k, text in enumerate(lines):
        key = text.split(":", 1)[0]
        if key in settings:
            lines[k] = "%s: %s" % (key, settings[key])
            done.add(key)
    lines += ["%s: %s" % (key, value) for key, value in settings.items() if key not in done]
    open(rc, "w").write("\n".join(lines) + "\n")
    shutil.copy(packet, os.path.join(mmail, "down", "ZUN.QWK"))

    tmux("new-session", "-d", "-x", "100", "-y", "35",
         "env HOME=%s TERM=xterm mm %s; sleep 600" % (home, os.path.join(mmail, "down", "ZUN.QWK")))
    # The board's welcome text (HELLO) shows first, then the area list.
    wait_screen("ANSI View: HELLO")
    keys("q")
    wait_screen("Main Board")
    # The area list starts with the caller's personal letters (PERSONAL.NDX); the
    # base is further down.
    for _ in range(4):
        keys("Enter")
        shown = wait_screen("Unread in ")
        if "Unread in Main Board" in shown:
            break
        if "addressed to you" in shown and "For Jane only" not in shown:
            fail("the caller's personal letters lack the private message:\n" + shown)
        keys("q", "Down")
    shown = wait_screen("Unread in Main Board")
    if LONG_SUBJECT[:25] not in shown or "For Jane only" not in shown:
        fail("the letter list lacks the caller's messages:\n" + shown)
    if "Not for Jane" in shown:
        fail("another caller's private message is in the packet:\n" + shown)
    keys("Enter")
    shown = wait_screen("Subj: " + LONG_SUBJECT)
    if "The hall is booked for the first Friday." not in shown:
        fail("the message's text is not shown as written:\n" + shown)
    reply_in_multimail(private=False, subject=REPLY_SUBJECT)
    keys("q")
    wait_screen("Unread in Main Board")
    keys("Down", "Enter")
    wait_screen("Subj: For Jane only")
    reply_in_multimail(private=True)
    rep = os.path.join(mmail, "up", "zun.rep")
    deadline = time.time() + 10
    while time.time() < deadline:
        if os.path.exists(rep):
            with zipfile.ZipFile(rep) as z:
                msg = z.read([n for n in z.namelist() if n.upper() == "ZUN.MSG"][0])
            if msg.count(b"Written offline in MultiMail.") == 2:
                break
        time.sleep(0.3)
    else:
        fail("MultiMail saved no reply packet with both replies:\n" + screen())
    tmux("kill-server")
    return rep


try:
    made = subprocess.run([zunnewboard, board, "--sysop", "JANE DOE", "--password", "SECRET"],
                          capture_output=True, text=True)
    if made.returncode != 0:
        fail("zunnewboard: " + made.stderr)
    add_message("ALL", "MARY SMITH", LONG_SUBJECT, 0, ["The hall is booked for the first Friday.", "See you at the caf\u00e9."])
    add_message("JANE DOE", "MARY SMITH", "For Jane only", 1, ["Your key is under the mat."])
    add_message("BOB JONES", "MARY SMITH", "Not for Jane", 1, ["Bob's secret."])
    before = len(base_headers())

    telnet_port, ssh_port = zun_caller.free_port(), zun_caller.free_port()
    runner = subprocess.Popen(["/bin/sh", zunrun, "--zun", zun, "--zunmodem", zunmodem, "--zunline", zunline,
                               "--telnet", "127.0.0.1:%d" % telnet_port, "--ssh", "127.0.0.1:%d" % ssh_port,
                               "--no-console"],
                              cwd=board, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True)

    wait_ready()
    telnet = call(lambda: zun_caller.Caller(telnet_port, telnet=True))
    packet = download_packet(telnet, os.path.join(work, "telnet"))
    log_off(telnet)

    rep = read_and_answer(packet)

    ssh = call(lambda: SshLine(ssh_port))
    said = upload_replies(ssh, rep)
    if b"2 replies posted." not in said:
        fail("the first upload did not post both replies", said)
    said = upload_replies(ssh, rep)
    if b"0 replies posted; 2 posted before" not in said:
        fail("the second upload of the same packet was not recognised", said)
    headers = base_headers()
    new = headers[before:]
    if len(new) != 2:
        fail("the base holds %d new messages, not 2: %r" % (len(new), new))
    public = [h for h in new if h["status"] == 0]
    private = [h for h in new if h["status"] == 1]
    if len(public) != 1 or len(private) != 1:
        fail("not one public and one private reply: %r" % new)
    if public[0]["subject"] != REPLY_SUBJECT or public[0]["to"] != "MARY SMITH":
        fail("the public reply's header: %r" % public[0])
    if private[0]["subject"] != "Re: For Jane only" or private[0]["to"] != "MARY SMITH":
        fail("the private reply's header: %r" % private[0])
    if any(h["from"] != "JANE DOE" for h in new):
        fail("a reply is not the caller's own: %r" % new)

    # The next packet, over SSH: the caller's public reply is new to her; the private one
    # went to Mary.
    second = download_packet(ssh, os.path.join(work, "ssh"))
    with zipfile.ZipFile(second) as z:
        dat = z.read("MESSAGES.DAT")
    if b"Written offline in MultiMail." not in dat or dat.count(b"\xe1") < 1 or len(dat) // 128 < 3:
        fail("the second packet does not hold the public reply")
    if b"Re: For Jane only" in dat:
        fail("the second packet holds the private reply to Mary")
    log_off(ssh)
    print("OK")
finally:
    subprocess.run(["tmux", "-L", tmux_socket, "kill-server"], capture_output=True)
    if runner and runner.poll() is None:
        os.killpg(runner.pid, signal.SIGTERM)
        try:
            runner.wait(timeout=15)
        except subprocess.TimeoutExpired:
            os.killpg(runner.pid, signal.SIGKILL)
    shutil.rmtree(board, ignore_errors=True)
    if not os.environ.get("ZUN_OFFLINE_KEEP"):
        shutil.rmtree(work, ignore_errors=True)
