#!/usr/bin/python3
"""zunbases as the sysop runs it: purge and pack of a message base, and a pack stopped
by kill -9 at every stage, settled by the next run."""
import os
import shutil
import struct
import subprocess
import tempfile
import unittest

SOURCE_DIR = os.environ.get("ZUN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BIN_DIR = os.environ.get("ZUN_BIN_DIR", os.path.join(SOURCE_DIR, "build"))
ZUNBASES = os.path.join(BIN_DIR, "tools", "zunbases")
KILLED = 5
# The stages the pack reports: before the commit (1-4), copying (11-13), done (20).
STAGES = (1, 2, 3, 4, 11, 12, 13, 20)


def pstring(text, width):
    raw = text.encode()
    return bytes([len(raw)]) + raw + b"\0" * (width - len(raw))


def header(number, status, date, start, end, subject):
    return (struct.pack("<i", number) + pstring("ALL", 40) + pstring("NIGHT OWL", 40) + pstring(subject, 40)
            + bytes([status, 0]) + pstring(date, 8) + pstring("12:00:00", 8)
            + struct.pack("<ihii", 0, 1, start, end))


def unpack(mes):
    out = []
    for r in range(len(mes) // 161):
        rec = mes[r * 161:(r + 1) * 161]
        number, = struct.unpack_from("<i", rec, 0)
        start, end = struct.unpack_from("<ii", rec, 153)
        out.append({"number": number, "status": rec[127], "start": start, "end": end,
                    "rest": rec[4:153], "subject": rec[87:87 + rec[86]].decode()})
    return out


def lines_of(txt, h):
    return [txt[i * 81:(i + 1) * 81] for i in range(h["start"], h["end"])]


def run(*args, cwd, env=None):
    return subprocess.run([ZUNBASES, *args], cwd=cwd, capture_output=True, text=True, timeout=30,
                          env=dict(os.environ, ZUN_CLOCK="1990-03-01T12:00:00", **(env or {})))


class ZunBases(unittest.TestCase):
    # (status, date, line count): killed at the front, killed in the middle, live ones.
    MESSAGES = [(KILLED, "01-01-90", 3), (KILLED, "01-02-90", 2), (0, "01-03-90", 4), (KILLED, "01-04-90", 5),
                (1, "02-01-90", 1), (0, "02-20-90", 0), (KILLED, "02-21-90", 2), (0, "02-28-90", 3)]
    OFFSET = 10

    def setUp(self):
        self.board = tempfile.mkdtemp(prefix="zun-bases-")
        self.addCleanup(shutil.rmtree, self.board, ignore_errors=True)
        mes, txt, at = b"", b"", 0
        for r, (status, date, count) in enumerate(self.MESSAGES):
            subject = "message %d" % (self.OFFSET + r + 1)
            mes += header(self.OFFSET + r + 1, status, date, at, at + count, subject)
            txt += b"".join(pstring("%s line %d" % (subject, k), 80) for k in range(count))
            at += count
        self.original = {"M7.MES": mes, "M7.TXT": txt,
                         "M7.USR": b"PACK: 10\r\nTHE TEST BASE\r\nNIGHT OWL\r\n",
                         # Callers' pointers: none, on a front message, in the middle, the last.
                         "M7.LMR": struct.pack("<5i", 0, 11, 14, 18, 13)}
        self.put(self.original)

    def put(self, files):
        for name, data in files.items():
            with open(os.path.join(self.board, name), "wb") as f:
                f.write(data)

    def base(self):
        out = {}
        for name in ("M7.MES", "M7.TXT", "M7.USR", "M7.LMR"):
            with open(os.path.join(self.board, name), "rb") as f:
                out[name] = f.read()
        return out

    def leftovers(self):
        return sorted(n for n in os.listdir(self.board) if not n.startswith("M7.") or n[3:] not in ("MES", "TXT", "USR", "LMR"))

    def check_packed(self, packed):
        before, after = unpack(self.original["M7.MES"]), unpack(packed["M7.MES"])
        # Two killed off the front; every other message keeps its number and header.
        self.assertEqual(packed["M7.USR"], b"PACK: 12\r\nTHE TEST BASE\r\nNIGHT OWL\r\n")
        self.assertEqual([h["number"] for h in after], list(range(13, 19)))
        for r, h in enumerate(after):
            old = before[r + 2]
            self.assertEqual((h["number"], h["rest"]), (old["number"], old["rest"]))
            want = [] if old["status"] == KILLED else lines_of(self.original["M7.TXT"], old)
            self.assertEqual(lines_of(packed["M7.TXT"], h), want, h["subject"])
        self.assertEqual(len(packed["M7.TXT"]), 81 * (4 + 1 + 0 + 3))
        self.assertEqual(packed["M7.LMR"], self.original["M7.LMR"])

    def test_pack_keeps_numbers_and_pointers_and_a_second_pack_finds_nothing(self):
        done = run("pack", "7", cwd=self.board)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("2 killed message(s) off the front (pack offset 12), 2 kept empty; 8 of 20", done.stdout)
        packed = self.base()
        self.check_packed(packed)
        self.assertEqual(self.leftovers(), [])
        again = run("pack", "7", cwd=self.board)
        self.assertIn("nothing to pack", again.stdout)
        self.assertEqual(self.base(), packed)

    def test_a_pack_killed_at_every_stage_leaves_the_base_as_it_was_or_as_packed(self):
        self.assertEqual(run("pack", "7", cwd=self.board).returncode, 0)
        packed = self.base()
        for stage in STAGES:
            with self.subTest(stage=stage):
                self.put(self.original)
                killed = run("pack", "7", cwd=self.board, env={"ZUN_PACK_KILL_AT": str(stage)})
                self.assertEqual(killed.returncode, -9, killed.stderr)
                # Any later run on the base settles it first; a purge that kills nothing
                # shows what it settled to.
                self.assertEqual(run("purge", "7", "--keep", "99", cwd=self.board).returncode, 0)
                self.assertEqual(self.base(), self.original if stage < 4 else packed)
                self.assertEqual(run("pack", "7", cwd=self.board).returncode, 0)
                self.assertEqual(self.base(), packed)
                self.assertEqual(self.leftovers(), [])

    def test_purge_kills_by_age_or_beyond_the_newest_and_then_packs(self):
        # The clock stands at 03-01-90: 30 days back is 01-30-90.
        for args, killed in ((("--older-than", "30"), [0, 1, 2, 3, 6]), (("--keep", "2"), [0, 1, 2, 3, 4, 6]),
                             (("--keep", "0"), list(range(8)))):
            with self.subTest(args=args):
                self.put(self.original)
                done = run("purge", "7", *args, cwd=self.board)
                self.assertEqual(done.returncode, 0, done.stderr)
                after = unpack(self.base()["M7.MES"])
                self.assertEqual([r for r, h in enumerate(after) if h["status"] == KILLED], killed)
                # Only the status byte changes.
                for h, old in zip(after, unpack(self.original["M7.MES"])):
                    self.assertEqual(h["rest"][:123] + h["rest"][124:], old["rest"][:123] + old["rest"][124:])
        # Everything killed: the pack empties the base and the next message is number 19.
        self.assertEqual(run("pack", "7", cwd=self.board).returncode, 0)
        self.assertEqual((self.base()["M7.MES"], self.base()["M7.TXT"]), (b"", b""))
        self.assertTrue(self.base()["M7.USR"].startswith(b"PACK: 18\r\n"))
        for args, reason in ((("purge", "7", "--keep", "x"), "LAST must be"), (("purge", "7", "--older-than", "0"), "DAYS"),
                             (("pack", "8"), "no base 8"), (("pack", "../7"), "BASE must be")):
            with self.subTest(args=args):
                done = run(*args, cwd=self.board)
                self.assertEqual(done.returncode, 1)
                self.assertIn(reason, done.stderr)


if __name__ == "__main__":
    unittest.main()
