"""Checks every file of a board after a soak: the user file and its index, every
message base, the posted messages, the last-read pointers, the files waiting in UPLOAD
against the file lists, and stray temporary files.
Used by soak.py; run alone as  board_check.py BOARD_DIR  (without a ledger)."""
import os
import re
import struct
import sys

USER_SIZE = 441
HEADER_SIZE = 161
LINE_SIZE = 81
NAME_WIDTH = 40


def pstring(data, at, width):
    n = min(data[at], width)
    return data[at + 1:at + 1 + n].decode("latin1")


class Report:
    def __init__(self):
        self.lines = []
        self.lost = 0
        self.torn = 0
        self.files = 0

    def fault(self, kind, text):
        setattr(self, kind, getattr(self, kind) + 1)
        self.lines.append("%s: %s" % (kind.upper(), text))


def find(board, name):
    for entry in os.listdir(board):
        if entry.upper() == name.upper():
            return os.path.join(board, entry)
    return None


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_users(board, report, users):
    data = read(find(board, "ZUN.USR"))
    report.files += 1
    if len(data) % USER_SIZE:
        report.fault("torn", "ZUN.USR is %d bytes, not whole records" % len(data))
    records = len(data) // USER_SIZE
    names = [pstring(data, k * USER_SIZE, NAME_WIDTH).strip().upper() for k in range(records)]
    index = read(find(board, "Users.Idx")).split(b"\x1a")[0].decode("latin1")
    report.files += 1
    numbers = {}
    for line in index.splitlines():
        if not line.strip():
            continue
        field = line[:5].split(" ")[0]
        if not field.isdigit():
            report.fault("torn", "Users.Idx line without a number: %r" % line)
            continue
        number = int(field)
        name = line[10:].strip().upper()
        if number in numbers:
            report.fault("torn", "record %d has two index lines" % number)
        numbers[number] = name
        if not 1 <= number <= records:
            report.fault("torn", "index line %r points past ZUN.USR" % line)
        elif names[number - 1] != name:
            report.fault("torn", "index line %r names record %d (%r)" % (line, number, names[number - 1]))
    for k in range(1, records + 1):
        if k not in numbers:
            report.fault("torn", "record %d (%r) has no index line" % (k, names[k - 1]))
    seen = {}
    for name in numbers.values():
        seen[name] = seen.get(name, 0) + 1
    for name, count in seen.items():
        if count > 1:
            report.fault("torn", "%r registered %d times" % (name, count))
    for name, confirmed in users.items():
        if confirmed and seen.get(name.upper(), 0) != 1:
            report.fault("lost", "registered caller %r is not in the index once" % name)
    report.lines.append("users: %d records, %d index lines" % (records, len(numbers)))
    return records


def base_numbers(board):
    for entry in os.listdir(board):
        m = re.fullmatch(r"M(\d+)\.MES", entry, re.I)
        if m:
            yield m.group(1)


def check_bases(board, report, messages, records):
    found = {}
    total = 0
    for n in base_numbers(board):
        mes = read(find(board, "M%s.MES" % n))
        txt = read(find(board, "M%s.TXT" % n)) if find(board, "M%s.TXT" % n) else b""
        report.files += 2
        if len(mes) % HEADER_SIZE:
            report.fault("torn", "M%s.MES is %d bytes, not whole headers" % (n, len(mes)))
        if len(txt) % LINE_SIZE:
            report.fault("torn", "M%s.TXT is %d bytes, not whole lines" % (n, len(txt)))
        line_count = len(txt) // LINE_SIZE
        pack = 0
        usr = find(board, "M%s.USR" % n)
        if usr:
            report.files += 1
            first = read(usr).split(b"\r\n")[0].decode("latin1")
            if first.startswith("PACK:"):
                pack = int(first[6:].strip() or 0)
        count = len(mes) // HEADER_SIZE
        used = set()
        for k in range(count):
            h = mes[k * HEADER_SIZE:(k + 1) * HEADER_SIZE]
            number = struct.unpack_from("<i", h, 0)[0]
            start, end = struct.unpack_from("<ii", h, 153)
            if number != pack + k + 1:
                report.fault("torn", "M%s.MES record %d holds number %d" % (n, k, number))
            if not 0 <= start <= end <= line_count or end - start > 255:
                report.fault("torn", "M%s message %d points at lines %d-%d of %d" % (n, number, start, end, line_count))
                continue
            if used & set(range(start, end)):
                report.fault("torn", "M%s message %d shares lines with another" % (n, number))
            used.update(range(start, end))
            lines = [pstring(txt, j * LINE_SIZE, 80) for j in range(start, end)]
            if lines and lines[0].startswith("soak "):
                token = lines[0][5:]
                found.setdefault(token, []).append(lines)
        total += count
        lmr = find(board, "M%s.LMR" % n)
        if lmr:
            report.files += 1
            data = read(lmr)
            if len(data) % 4:
                report.fault("torn", "M%s.LMR is %d bytes, not whole pointers" % (n, len(data)))
            for j in range(len(data) // 4):
                pointer = struct.unpack_from("<i", data, j * 4)[0]
                if pointer > pack + count or pointer < 0:
                    report.fault("torn", "M%s.LMR pointer %d of record %d is beyond message %d" % (n, pointer, j, pack + count))
    for token, (lines, confirmed) in messages.items():
        copies = found.get(token, [])
        if len(copies) > 1:
            report.fault("torn", "message %s stored %d times" % (token, len(copies)))
        if confirmed and not copies:
            report.fault("lost", "message %s was saved but is not there" % token)
        for copy in copies:
            if copy != lines:
                report.fault("torn", "message %s holds %r, typed %r" % (token, copy, lines))
    for token in found:
        if messages and token not in messages:
            report.fault("torn", "message %s was never saved by a caller" % token)
        if len(found[token]) > 1 and token not in messages:
            report.fault("torn", "message %s stored %d times" % (token, len(found[token])))
    report.lines.append("messages: %d stored, %d posted by callers (%d confirmed)"
                        % (total, len(messages), sum(1 for _, c in messages.values() if c)))


TEMPORARY = re.compile(r".*\.new\d+$|.*\.\d+\.tmp$|SHOWING\.\d+$", re.I)


def check_temporaries(board, report):
    left = []
    for root, _, files in os.walk(board):
        for name in files:
            report.files += 1
            if TEMPORARY.fullmatch(name):
                left.append(os.path.relpath(os.path.join(root, name), board))
    for name in left:
        report.fault("torn", "temporary file left: %s" % name)


LIST_NAME = re.compile(r"FILE\.\d+$", re.I)
NODE_TEXT = re.compile(r"MESS\d*\.TMP$", re.I)


def check_uploads(board, report):
    """Every file waiting in UPLOAD is described in a file list with its size: one no
    list names is what a node ended in the middle of its upload left behind."""
    upload, text = find(board, "UPLOAD"), find(board, "TEXT")
    if not upload or not os.path.isdir(upload):
        return
    sizes = {}
    for name in os.listdir(text) if text else []:
        if LIST_NAME.fullmatch(name):
            report.files += 1
            for line in read(os.path.join(text, name)).split(b"\x1a")[0].decode("latin1").splitlines():
                words = line.split()
                if len(words) >= 2 and words[1].isdigit():
                    sizes.setdefault(words[0].upper(), set()).add(int(words[1]))
    for name in sorted(os.listdir(upload)):
        path = os.path.join(upload, name)
        if name.startswith(".") or NODE_TEXT.fullmatch(name) or not os.path.isfile(path):
            continue
        report.files += 1
        size = os.path.getsize(path)
        listed = sizes.get(name.upper())
        if not listed:
            report.fault("torn", "UPLOAD/%s (%d bytes) is in no file list" % (name, size))
        elif size not in listed:
            report.fault("torn", "UPLOAD/%s is %d bytes; its list line says %s" % (name, size, sorted(listed)))


def check_board(board, messages=None, users=None):
    report = Report()
    records = check_users(board, report, users or {})
    check_bases(board, report, messages or {}, records)
    check_uploads(board, report)
    check_temporaries(board, report)
    report.lines.append("files checked: %d; lost %d, torn %d" % (report.files, report.lost, report.torn))
    return report


if __name__ == "__main__":
    r = check_board(sys.argv[1])
    print("\n".join(r.lines))
    sys.exit(1 if r.lost or r.torn else 0)
