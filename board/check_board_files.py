#!/usr/bin/python3
"""Checks the starter board's files (board/files, or a board directory given as
the argument) against the formats the node program reads: line ends, prompt
lines, menu columns, the protocol list, slides, level files and file lists.
Prints one line per problem and exits 1 when there is any."""
import os
import re
import sys

ESC = b"\x1b"
MENU_CODES = {2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 24, 25, 30, 31, 33, 34, 35, 40, 41, 42, 43}
PROMPT_LINES = 150
problems = []


def problem(path, text):
    problems.append(f"{os.path.relpath(path, ROOT)}: {text}")


def find(directory, name):
    """The file of that name in the directory, found without regard to case."""
    for entry in os.listdir(directory):
        if entry.upper() == name.upper():
            return os.path.join(directory, entry)
    return None


def lines_of(path):
    data = open(path, "rb").read()
    if data and not data.endswith(b"\r\n"):
        problem(path, "the last line has no CR LF")
    if re.search(rb"(?<!\r)\n", data) or re.search(rb"\r(?!\n)", data):
        problem(path, "a line does not end in CR LF")
    return data.split(b"\r\n")[:-1] if data else []


def number_field(text):
    """A right-aligned decimal column: leading blanks, then digits to its end."""
    digits = text.lstrip(b" ")
    return int(digits) if digits.isdigit() else None


def check_prompts(path):
    lines = lines_of(path)
    if len(lines) != PROMPT_LINES:
        problem(path, f"{len(lines)} prompts instead of {PROMPT_LINES}")
    colour = os.path.basename(path).upper().startswith("C")
    for n, line in enumerate(lines, 1):
        if len(line) > 80:
            problem(path, f"prompt {n} is longer than 80 characters")
        if not colour and ESC in line:
            problem(path, f"prompt {n} holds an escape code in the plain prompt file")
        if line.startswith(b"\xf0\xf1") and not find_dos(line[2:].decode("cp437")):
            problem(path, f"prompt {n} plays a missing file")
    # The pause and More prompts are erased with as many blanks as they are long.
    for n in (1, 2):
        if n <= len(lines) and len(lines[n - 1]) > 78:
            problem(path, f"prompt {n} is too long to be erased on one line")


def find_dos(dos_path):
    here = ROOT
    for part in dos_path.split("\\"):
        found = find(here, part) if os.path.isdir(here) else None
        if not found:
            return None
        here = found
    return here


def check_text(path):
    for n, line in enumerate(lines_of(path), 1):
        limit = 79
        if len(line) > limit:
            problem(path, f"line {n} is longer than {limit} bytes")


def check_menu(path, global_def=False):
    lines = lines_of(path)
    if not global_def:
        while lines and lines[0][:1] in (b"*", b"@"):
            lines = lines[1:]
        if not lines:
            problem(path, "no header line")
            return
        header, lines = lines[0], lines[1:]
        novice = header.split(b" ")[0]
        expert = header[39:51].rstrip(b" ")
        for screen in (novice, expert):
            if not find(TEXT, screen.decode()):
                problem(path, f"menu screen {screen.decode()} is not in TEXT")
    for n, line in enumerate(lines, 1):
        code, level = number_field(line[9:12]), number_field(line[13:18])
        if code not in MENU_CODES:
            problem(path, f"command line {n}: code {line[9:12]!r} is not a command")
        if level is None:
            problem(path, f"command line {n}: level {line[13:18]!r} does not read as a number")
        if line[12:13] not in (b" ", b"") or line[18:20].strip(b" "):
            problem(path, f"command line {n}: the separator columns are not blank")
        arg = line[49:78].rstrip(b" ").decode("cp437")
        if code == 18 and arg and not find(ROOT, arg):
            problem(path, f"command line {n}: menu {arg} is missing")
        if code == 15 and not find(TEXT, arg):
            problem(path, f"command line {n}: text file {arg} is not in TEXT")
        if code == 24 and not (find(ROOT, arg + ".SCP") or find(ROOT, arg + ".CMD")):
            problem(path, f"command line {n}: script {arg} has no .SCP or .CMD")


def check_protocols(path):
    entries = [l for l in lines_of(path) if l.startswith(b"@")]
    if not entries:
        problem(path, "no protocol lines")
    for line in entries:
        if line[2:3] != b" " or line[28:29] != b" " or not line[1:2].isupper():
            problem(path, f"protocol line {line!r} is out of its columns")
        prefix = line[29:36].decode("cp437")
        for direction in "SR":
            if not find(ROOT, prefix + direction + ".BAT"):
                problem(path, f"batch file {prefix}{direction}.BAT is missing")


def check_slides(path):
    lines = [l[:52] for l in lines_of(path)]
    if len(lines) % 15:
        problem(path, "the slides are not made of 15 lines each")
    for n, line in enumerate(open(path, "rb").read().split(b"\r\n")[:-1], 1):
        if n % 15 and len(line) > 52:
            problem(path, f"line {n} is longer than 52 characters")
    if not lines or lines[-1][9:12] != b"EOF":
        problem(path, "the last control line has no EOF in characters 10-12")


def check_first_line_number(path):
    lines = lines_of(path)
    if not lines or number_field(lines[0]) is None:
        problem(path, "line 1 is not a number")


def check_batch(path):
    data = open(path, "rb").read()
    if b"\r" in data:
        problem(path, "a shell batch file must have LF line ends")


# Files a running board adds that are not text, or not the sysop's text.
BINARY = re.compile(r"ZUN\.USR|.*\.CNF|.*\.REC|.*\.DAT|M\d+\.(MES|TXT|LMR)")


# The drop files the node writes for a door (in the board, or NODE<n> with several nodes).
DROP_FILE = re.compile(r"DORINFO\d*\.DEF|DOOR\.SYS|DOOR32\.SYS")


def in_transfer_area(directory):
    return os.path.basename(directory).upper() in ("FILES", "UPLOAD")


ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "files"))
TEXT = find(ROOT, "TEXT") or os.path.join(ROOT, "TEXT")

# What the runner and the nodes keep beside the sysop's files on a running board.
RUNTIME_DIRS = re.compile(r"LINES|D|NODE\d+|USERS")  # USERS: each caller's own settings
RUNTIME = re.compile(r".*\.LOG|ZUNRUN\.PID|AUDIT\d*\.TXT|SYSOP-PASSWORD\.TXT|RR\d+\.\d+|RELOAD\d+|ZUNMODEM_HOST_KEY(_RSA)?|ZUNMODEM_TLS_(CERT|KEY)\.PEM")

for directory, subdirs, names in os.walk(ROOT):
    if directory == ROOT:
        subdirs[:] = [d for d in subdirs if not RUNTIME_DIRS.fullmatch(d.upper())]
    for name in names:
        path = os.path.join(directory, name)
        upper = name.upper()
        if not os.path.isfile(path) or (directory == ROOT and RUNTIME.fullmatch(upper)):
            continue
        in_text = os.path.dirname(path) == TEXT
        if upper.endswith(".BAT"):
            check_batch(path)
        elif re.fullmatch(r"[A-Z]?ZUN\d+\.TXT", upper) and not in_text:
            check_prompts(path)
        elif DROP_FILE.fullmatch(upper):
            pass  # written for a door by the node, read by the door
        elif upper == "BOARD.INI" and directory == ROOT:
            pass  # a Linux text file of settings, checked by every program that reads it
        elif upper.endswith((".DEF", ".GO")):
            check_menu(path, upper == "GLOBAL.DEF")
        elif upper == "PROTO.LST":
            check_protocols(path)
        elif upper == "SLIDE.TXT":
            check_slides(path)
        elif in_text and (upper.endswith(".LEV") or re.fullmatch(r"FILE\.\d+", upper)):
            check_first_line_number(path)
        elif upper.endswith(".SCP"):
            lines_of(path)
            if not find(directory, name[:-4] + ".ANS"):
                problem(path, "its answer file is missing")
        elif BINARY.fullmatch(upper) or upper.endswith(".ANS") or in_transfer_area(directory):
            pass  # records, callers' answers and the files offered for download
        else:
            check_text(path)

for required in ("SLIDE.TXT", "MENU1.DEF", "ZUN1.TXT", "Badnames.Idx", "M0.USR"):
    if not find(ROOT, required):
        problems.append(f"{required} is missing")
for required in ("PROTO.LST", "FILE.MEN", "TEXT.0", "LOGOFF.TXT"):
    if not find(TEXT, required):
        problems.append(f"TEXT\\{required} is missing")

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
