"""What the tests' stand-in servers share: a listening socket on 127.0.0.1 whose port is
printed on the first line, one thread per connection, and an end together with the test that
started it: its standard input, a pipe from the test, closes when the test's process ends,
however it ends. A test's road may take minutes on a busy machine, so no clock ends a stand-in
under it; `lifetime` (seconds, when given) bounds one started by hand."""
import os
import socket
import sys
import threading


def _end_with_input():
    # Read until the other end of the pipe is gone, then end at once.
    while sys.stdin.buffer.read(65536):
        pass
    os._exit(0)


def listen_and_serve(lifetime, handle):
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(8)
    print(srv.getsockname()[1], flush=True)
    threading.Thread(target=_end_with_input, daemon=True).start()
    if lifetime:
        threading.Timer(lifetime, lambda: os._exit(0)).start()
    while True:
        conn, _ = srv.accept()
        threading.Thread(target=handle, args=(conn,), daemon=True).start()
