#!/usr/bin/python3
"""Runs the tests' Python checkers (dxfcheck.py, compare_dxf.py) without paying for their imports
each time: ezdxf and its renderer take about a second to import, and the tests check hundreds of
drawings. The server imports them once, then forks a child per request, which runs the script as
`python3 SCRIPT ARGS...` would and answers with its exit code and what it printed.

Usage: /usr/bin/python3 pycheck_server.py SOCKET
Request (one line of JSON): {"script": PATH, "args": [...], "cwd": DIR}, or "code" in place of
"script" for `python3 -c CODE ARGS...`; "stderr": false leaves out what it printed as errors.
Answer: the exit code on the first line, then the script's output.
The server ends after a while without requests and removes its socket.
"""
import io
import json
import os
import runpy
import select
import signal
import socket
import sys
import traceback

IDLE_SECONDS = 30

sock_path = sys.argv[1]

import ezdxf  # noqa: E402,F401  (imported for the children)
from ezdxf import recover  # noqa: E402,F401

try:
    import matplotlib  # noqa: E402

    matplotlib.use("Agg")
    from ezdxf.addons.drawing.matplotlib import qsave  # noqa: E402,F401
except Exception:  # a machine without the renderer still checks; pictures then fail as before
    pass


def exit_code(e):
    if e.code is None:
        return 0
    if isinstance(e.code, int):
        return e.code
    print(e.code, file=sys.stderr)
    return 1


def serve(conn):
    data = b""
    while not data.endswith(b"\n"):
        chunk = conn.recv(65536)
        if not chunk:
            return
        data += chunk
    request = json.loads(data)
    out = io.StringIO()
    sys.stdout = out
    sys.stderr = out if request.get("stderr", True) else io.StringIO()
    code = 0
    try:
        os.chdir(request.get("cwd") or "/")
        args = list(request.get("args", []))
        if "code" in request:
            sys.argv = ["-c"] + args
            exec(compile(request["code"], "<string>", "exec"), {"__name__": "__main__"})
        else:
            sys.argv = [request["script"]] + args
            runpy.run_path(request["script"], run_name="__main__")
    except SystemExit as e:
        code = exit_code(e)
    except BaseException:  # the script's own failure is its answer, as python3 would print it
        traceback.print_exc(file=sys.stderr)
        code = 1
    conn.sendall(f"{code}\n{out.getvalue()}".encode("utf-8", "replace"))


def main():
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(sock_path)
    own = os.stat(sock_path).st_ino
    server.listen(64)
    signal.signal(signal.SIGCHLD, signal.SIG_IGN)  # children are reaped by the system
    try:
        while True:
            ready, _, _ = select.select([server], [], [], IDLE_SECONDS)
            if not ready:
                break
            conn, _ = server.accept()
            if os.fork() == 0:
                server.close()
                signal.signal(signal.SIGCHLD, signal.SIG_DFL)
                try:
                    serve(conn)
                finally:
                    conn.close()
                    os._exit(0)
            conn.close()
    finally:
        # Another server may have taken the path since; only our own socket is removed.
        try:
            if os.stat(sock_path).st_ino == own:
                os.unlink(sock_path)
        except OSError:
            pass


main()
