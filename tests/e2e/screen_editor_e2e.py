# The full-screen editor as a caller meets it: Debian's telnet and ssh clients running in
# tmux (a real terminal emulator), keys sent with send-keys in each of their forms, the
# screen read back with capture-pane. Covers the first-entry question, typing with wrap,
# arrows of the ESC [ and ESC O forms, Home/End/Delete/Insert, Ctrl-Y, a lone ESC and the
# command line, a paste of a whole message, a reply with lines from the quote window
# drawn in their own colour, and a dropped call whose text comes back as a draft.
#   screen_editor_e2e.py ZUNRUN ZUN ZUNMODEM ZUNLINE ZUNNEWBOARD
import os
import subprocess
import sys
import time

from starter_board import StarterBoard

starter = StarterBoard(*sys.argv[1:6], prefix="zun-editor")
board = starter.path
socket_name = "zun-editor-%d" % os.getpid()
LINE_RECORD = 81  # a length byte and 80 columns


def tmux(*args, check=True):
    return subprocess.run(["tmux", "-L", socket_name, "-f", "/dev/null"] + list(args),
                          capture_output=True, text=True, check=check)


def screen(colours=False):
    return tmux("capture-pane", "-p", *(["-e"] if colours else []), "-t", "call").stdout


def fail(why):
    print("FAIL:", why)
    print("screen:\n" + tmux("capture-pane", "-p", "-t", "call", check=False).stdout, flush=True)
    print(starter.logs())
    sys.exit(1)


def wait_for(text, seconds=20, colours=False):
    until = time.time() + seconds
    while time.time() < until:
        shown = screen(colours)
        if text in shown:
            return shown
        time.sleep(0.05)
    fail("never shown: %r" % text)


def keys(*names):
    tmux("send-keys", "-t", "call", *names)


def raw(text):
    tmux("send-keys", "-t", "call", "-l", text)


def stored_lines():
    """Every message line stored in base 0, in order."""
    data = open(os.path.join(board, "M0.TXT"), "rb").read()
    lines = []
    for at in range(0, len(data) - LINE_RECORD + 1, LINE_RECORD):
        lines.append(data[at + 1:at + 1 + data[at]].decode("cp437"))
    return lines


def wait_ready(count):
    if not starter.wait_ready(count):
        fail("the node did not come back to the line")


def call(command):
    """A call in a fresh 80 x 24 tmux window, logged in up to the menu."""
    tmux("kill-session", "-t", "call", check=False)
    for _ in range(20):
        tmux("new-session", "-d", "-s", "call", "-x", "80", "-y", "24",
             "env TERM=xterm LANG=C.UTF-8 LC_ALL=C.UTF-8 " + command)
        until = time.time() + 20
        while time.time() < until and "(Y/N):" not in screen() and "busy" not in screen():
            time.sleep(0.05)
        if "(Y/N):" in screen():
            break
        tmux("kill-session", "-t", "call", check=False)
        time.sleep(2)
    keys("Y", "Enter")
    wait_for("first and last name")
    raw("JANE DOE\r")
    wait_for("password")
    raw("SECRET\r")
    for _ in range(30):
        shown = screen()
        if " - Command?" in shown:
            return
        if "Press any key" in shown or "More:" in shown or "(Y/N)" in shown:
            keys("Enter")
        time.sleep(0.3)
    fail("no menu after logging in")


def enter_message(subject):
    raw("E\r")
    wait_for("To (Enter for ALL):")
    raw("\r")
    wait_for("Subject:")
    raw(subject + "\r")
    wait_for("(Y/N)")
    raw("N\r")


def on_menu_again():
    wait_for(" - Command?")


try:
    trouble = starter.start("JANE DOE", "SECRET")
    if trouble:
        fail(trouble)
    telnet_port, ssh_port = starter.telnet_port, starter.ssh_port
    telnet = "telnet 127.0.0.1 %d" % telnet_port
    ssh = ("ssh -tt -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR "
           "-p %d caller@127.0.0.1" % ssh_port)

    # 1. Telnet: asked once, then the editor at the terminal's size.
    call(telnet)
    enter_message("Keys")
    wait_for("full-screen editor? (Y/N)")
    raw("Y\r")
    wait_for(" To: All   Subject: Keys")
    wait_for("Line   1  Col  1  Insert")
    # Typing with wrap: the word that reaches column 74 moves down.
    raw("a" * 70 + " wrapped")
    shown = wait_for("Line   2  Col  8")
    if "a" * 70 not in shown or "\nwrapped" not in shown:
        fail("the word did not wrap to line 2")
    # ESC [ and ESC O arrows, Home, End, Delete, Insert, Ctrl-Y.
    raw("\x1bOA")                # up (ESC O form)
    wait_for("Line   1  Col  8")
    raw("\x1b[B")                # down (ESC [ form)
    wait_for("Line   2  Col  8")
    keys("Home")
    wait_for("Line   2  Col  1")
    keys("DC")                   # Delete: "rapped"
    raw("\x1b[4~")               # End, VT220 form
    wait_for("Line   2  Col  7")
    keys("IC")                   # Insert: overwrite
    wait_for("Overwrite")
    raw("\x1b[D\x1b[DXY")        # two left, overwrite "ed"
    wait_for("rappXY")
    raw("\rdoomed line")
    wait_for("doomed line")
    raw("\x19")                  # Ctrl-Y
    until = time.time() + 5
    while "doomed" in screen() and time.time() < until:
        time.sleep(0.05)
    if "doomed" in screen():
        fail("Ctrl-Y left the line")
    raw("\x1b")                  # a lone ESC: the command line
    wait_for("Command: S)ave")
    raw("S")
    wait_for("Saved.")
    on_menu_again()
    lines = stored_lines()
    if lines[-2:] != ["a" * 70, "rappXY"]:
        fail("stored %r" % lines[-3:])

    # 2. A paste of a whole message at line speed, wrapped as typed text would be.
    enter_message("Paste")
    wait_for("Line   1  Col  1")
    words = " ".join("w%04d" % k for k in range(1150))   # 6.9 KB, about 95 lines
    path = os.path.join(board, "paste.txt")
    open(path, "w").write(words)
    tmux("load-buffer", path)
    tmux("paste-buffer", "-t", "call")
    wait_for("w1149", seconds=60)
    raw("\x1a")
    wait_for("Command: S)ave")
    raw("S")
    wait_for("Saved.")
    on_menu_again()
    pasted = " ".join(stored_lines()).split()
    if pasted[-1150:] != words.split():
        fail("the paste arrived changed: %r" % pasted[-5:])

    # 3. A reply: a line taken from the quote window, drawn in its own colour.
    raw("R\r")
    for _ in range(20):
        shown = screen()
        if "Subject: Keys" in shown and "Read" in shown or "Quit" in shown:
            break
        if "(Y/N)" in shown or "Press any key" in shown or "From message" in shown or "Start" in shown:
            raw("1\r")
        time.sleep(0.3)
    raw("1\r")
    wait_for("Keys")
    raw("RE\r")
    wait_for("(Y/N)")
    raw("N\r")
    wait_for("Line   1  Col  1")
    raw("\x0f")                  # Ctrl-O
    wait_for("Quote: Up/Down")
    for _ in range(5):
        keys("Down")
    keys("Enter")
    raw("\x1b")
    coloured = wait_for("JD\u2502" + "a" * 20, colours=True)
    quoted_row = next(row for row in coloured.splitlines() if "JD\u2502" in row)
    if "32" not in quoted_row[:quoted_row.index("JD\u2502")]:
        fail("the quoted line is not in its own colour: %r" % quoted_row[:40])
    raw("my answer")          # the cursor waits on a line of its own below the quote
    wait_for("my answer")
    raw("\x1a")
    wait_for("Command:")
    raw("S")
    wait_for("Saved.")
    if stored_lines()[-2:] != ["JD\u2502" + "a" * 70, "my answer"]:
        fail("the reply stored %r" % stored_lines()[-3:])
    for _ in range(10):
        if " - Command?" in screen():
            break
        raw("Q\r")
        time.sleep(0.5)

    # 4. The call drops while writing: the text comes back at the next entry, over SSH.
    enter_message("Dropped")
    wait_for("Line   1  Col  1")
    raw("unfinished thought")
    wait_for("Col 19")
    tmux("kill-session", "-t", "call")
    until = time.time() + 20
    draft = os.path.join(board, "USERS", "1.INI")
    while time.time() < until and not (os.path.exists(draft) and "unfinished" in open(draft).read()):
        time.sleep(0.1)
    if not os.path.exists(draft) or "unfinished thought" not in open(draft).read():
        fail("no draft was kept")
    if oct(os.stat(draft).st_mode & 0o777) != "0o600":
        fail("the draft is readable by others")
    wait_ready(2)
    call(ssh)
    raw("E\r")
    wait_for("you did not finish? (Y/N)")
    raw("Y\r")
    wait_for("unfinished thought")
    raw(" ends here")
    raw("\x1a")
    wait_for("Command:")
    raw("S")
    wait_for("Saved.")
    if stored_lines()[-1] != "unfinished thought ends here":
        fail("the draft stored %r" % stored_lines()[-2:])
    print("OK")
finally:
    tmux("kill-server", check=False)
    starter.stop()
