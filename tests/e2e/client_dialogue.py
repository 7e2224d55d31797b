#!/usr/bin/python3
"""A real client program in a pseudo-terminal through a dialogue: the tests' way of
calling the board with Debian's clients (rlogin, openssl s_client, a TLS telnet).
Usage: client_dialogue.py JSON, where JSON is
  {"command": [...], "env": {...}, "rows": 25, "columns": 80,
   "steps": [["expect", "text"], ["send", "text"], ["resize", rows, columns],
             ["eof"]]}
"expect" texts are plain text (not patterns). Prints "ok" when every step passed,
else what failed and the last of what the client showed."""
import json
import os
import sys

import pexpect

script = json.loads(sys.argv[1])
env = dict(os.environ, **script.get("env", {}))
child = pexpect.spawn(script["command"][0], script["command"][1:], env=env, timeout=20,
                      dimensions=(script.get("rows", 25), script.get("columns", 80)))
for number, step in enumerate(script["steps"]):
    try:
        if step[0] == "expect":
            child.expect_exact(step[1].encode("latin-1"))
        elif step[0] == "send":
            child.send(step[1].encode("latin-1"))
        elif step[0] == "resize":
            child.setwinsize(step[1], step[2])
        elif step[0] == "eof":
            child.expect(pexpect.EOF)
    except (pexpect.TIMEOUT, pexpect.EOF) as e:
        print("FAIL at step %d %r: %s" % (number, step, type(e).__name__))
        print("seen:", (child.before or b"")[-1500:])
        sys.exit(1)
print("ok")
