#!/usr/bin/python3
"""The sysop's tools as a sysop runs them: zunnewboard, zuncnf, check_board_files.py."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.environ.get("ZUN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BIN_DIR = os.environ.get("ZUN_BIN_DIR", os.path.join(SOURCE_DIR, "build"))
ZUNNEWBOARD = os.path.join(BIN_DIR, "tools", "zunnewboard")
ZUNCNF = os.path.join(BIN_DIR, "tools", "zuncnf")
CHECK = os.path.join(SOURCE_DIR, "board", "check_board_files.py")
ZUNFILES = os.path.join(BIN_DIR, "tools", "zunfiles")


def run(*args, cwd=None):
    return subprocess.run(list(args), cwd=cwd, capture_output=True, text=True, timeout=30)


class Tools(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zun-tools-")
        self.board = os.path.join(self.tmp, "board")
        # A sysop's usual umask: what the board keeps private must not depend on it.
        old = os.umask(0o022)
        self.addCleanup(os.umask, old)
        done = run(ZUNNEWBOARD, self.board, "--sysop", "Night Owl")
        self.assertEqual(done.returncode, 0, done.stderr)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_new_board_names_the_sysop_and_keeps_every_file_owner_only(self):
        get = run(ZUNCNF, "get", os.path.join(self.board, "ZUN1.CNF"), "SysopName")
        self.assertEqual(get.stdout, "NIGHT OWL\n")
        # Callers' data and secrets (the configuration holds the console passwords),
        # and the directory itself.
        private = ["", "ZUN.USR", "Users.Idx", "SYSOP-PASSWORD.TXT", "ZUN1.CNF", "M0.MES", "M0.TXT", "M0.LMR"]
        readable = [(name, oct(stat.S_IMODE(os.stat(os.path.join(self.board, name)).st_mode)))
                    for name in private
                    if stat.S_IMODE(os.stat(os.path.join(self.board, name)).st_mode) & 0o077]
        self.assertEqual(readable, [])

    def test_zuncnf_set_refuses_what_cannot_work_and_get_reads_back(self):
        cnf = os.path.join(self.board, "ZUN1.CNF")
        before = open(cnf, "rb").read()
        for value, reason in (('EventTime[1] = "banana"', "EventTime[1] must be HH:MM:SS"),
                              ("BlankAfter = -5", "BlankAfter must be 0 or more seconds")):
            with self.subTest(value=value):
                done = run(ZUNCNF, "set", cnf, "BlankAfter = 60", value)
                self.assertEqual(done.returncode, 1)
                self.assertIn(reason, done.stderr)
                self.assertIn("nothing written", done.stderr)
                self.assertEqual(open(cnf, "rb").read(), before)
        self.assertEqual(run(ZUNCNF, "set", cnf, 'EventTime[1] = "02:00:00"').returncode, 0)
        self.assertEqual(run(ZUNCNF, "get", cnf, "EventTime[1]").stdout, "02:00:00\n")
        self.assertEqual(run(ZUNCNF, "get", cnf, "PageRepeats").stdout, "30\n")
        missing = run(ZUNCNF, "get", cnf, "NoSuchField")
        self.assertEqual((missing.returncode, missing.stderr), (1, "zuncnf: unknown field NoSuchField\n"))

    def test_zuncnf_board_sets_keys_its_features_accept_and_nothing_else(self):
        ini = os.path.join(self.board, "BOARD.INI")
        board = lambda *args: run(ZUNCNF, "board", *args, cwd=self.board)
        self.assertEqual(board("set", "board", "name", "Night Owl BBS").returncode, 0)
        self.assertEqual(board("get", "board", "name").stdout, "Night Owl BBS\n")
        self.assertEqual(board("set", "qwk", "max_per_base", "100").returncode, 0)  # a new section
        self.assertEqual(run(ZUNCNF, "board", "--file", ini, "get", "QWK", "Max_Per_Base").stdout, "100\n")
        self.assertEqual(stat.S_IMODE(os.stat(ini).st_mode), 0o600)
        before = open(ini).read()
        for args, reason in ((("board", "bbs_id", "TOO-LONG-ID!"), "bbs_id must be 1 to 8 letters or digits"),
                             (("qwk", "max_per_base", "0"), "max_per_base must be a whole number from 1 to 10000"),
                             (("ftn", "address", "banana"), "is not an address"),
                             (("editor", "full_screen", "maybe"), "full_screen must be yes or no"),
                             (("board", "na=me", "x"), "no = in the key")):
            with self.subTest(args=args):
                done = board("set", *args)
                self.assertEqual(done.returncode, 1)
                self.assertIn(reason, done.stderr)
                self.assertIn("nothing written", done.stderr)
                self.assertEqual(open(ini).read(), before)
        for args, reason in ((("nosuch", "key"), "no section [nosuch]"), (("board", "nokey"), "no nokey in [board]")):
            done = board("get", *args)
            self.assertEqual(done.returncode, 1)
            self.assertIn(reason, done.stderr)

    def test_zunfiles_moves_an_upload_with_its_line_and_finishes_a_move_cut_short(self):
        def put(name, text):
            with open(os.path.join(self.board, name), "w", newline="") as f:
                f.write(text)
        def get(name):
            with open(os.path.join(self.board, name), newline="") as f:
                return f.read()
        put("UPLOAD/CHESS.ZIP", "a chess game")
        put("UPLOAD/OTHER.ZIP", "another")
        uploads = get("TEXT/FILE.2")
        chess = "CHESS.ZIP     12345 07-30-89 A chess game\r\n"
        other = "OTHER.ZIP       123 07-30-89 Another\r\n"
        put("TEXT/FILE.2", uploads + chess + other)
        before = get("TEXT/FILE.1")
        done = run(ZUNFILES, "move", "chess.zip", "1", "1", cwd=self.board)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(os.path.exists(os.path.join(self.board, "FILES/CHESS.ZIP")))
        self.assertFalse(os.path.exists(os.path.join(self.board, "UPLOAD/CHESS.ZIP")))
        self.assertEqual(get("TEXT/FILE.1"), before + chess)
        self.assertEqual(get("TEXT/FILE.2"), uploads + other)
        # Cut short after the file moved: run again, the line follows once.
        os.rename(os.path.join(self.board, "UPLOAD/OTHER.ZIP"), os.path.join(self.board, "FILES/OTHER.ZIP"))
        self.assertEqual(run(ZUNFILES, "move", "OTHER.ZIP", "1", "1", cwd=self.board).returncode, 0)
        self.assertEqual(get("TEXT/FILE.1"), before + chess + other)
        self.assertEqual(get("TEXT/FILE.2"), uploads)
        for args, reason in ((("NONE.ZIP", "1", "1"), "no upload NONE.ZIP"), (("../x", "1", "1"), "not a plain DOS"),
                             (("CHESS.ZIP", "7", "1"), "AREA must be"), (("CHESS.ZIP", "1", "9"), "FILE.9 is missing")):
            with self.subTest(args=args):
                done = run(ZUNFILES, "move", *args, cwd=self.board)
                self.assertEqual(done.returncode, 1)
                self.assertIn(reason, done.stderr)

    def test_board_check_knows_the_drop_files_of_a_door(self):
        for name in ("DORINFO1.DEF", "DOOR.SYS", "DOOR32.SYS"):
            with open(os.path.join(self.board, name), "w", newline="") as f:
                f.write("NIGHT OWL\r\n" * 3)
        done = run(sys.executable, CHECK, self.board)
        self.assertEqual(done.returncode, 0, done.stdout)
        # A menu that is one is still checked.
        with open(os.path.join(self.board, "BROKEN.DEF"), "w", newline="") as f:
            f.write("no menu here\n")
        self.assertEqual(run(sys.executable, CHECK, self.board).returncode, 1)

    def test_board_check_compares_upload_with_the_file_lists(self):
        soak_check = os.path.join(SOURCE_DIR, "bench", "soak", "board_check.py")
        upload = os.path.join(self.board, "UPLOAD")
        with open(os.path.join(upload, "NEW.ZIP"), "wb") as f:
            f.write(b"x" * 14)
        with open(os.path.join(self.board, "TEXT", "FILE.2"), "a", newline="") as f:
            f.write("NEW.ZIP           14 01-02-90 A fine new file\r\n")
        self.assertEqual(run(sys.executable, soak_check, self.board).returncode, 0)
        # A part a node left when it ended in the middle of the upload; a listed file
        # whose size is not the list's.
        for name, size, said in (("PART.ZIP", 36, "is in no file list"), ("NEW.ZIP", 15, "its list line says [14]")):
            with open(os.path.join(upload, name), "wb") as f:
                f.write(b"x" * size)
            done = run(sys.executable, soak_check, self.board)
            self.assertEqual(done.returncode, 1, done.stdout)
            self.assertIn("TORN: UPLOAD/%s" % name, done.stdout)
            self.assertIn(said, done.stdout)
            os.remove(os.path.join(upload, name))


if __name__ == "__main__":
    unittest.main()
