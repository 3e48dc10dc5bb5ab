"""What the tests' stand-in servers share: a listening socket on 127.0.0.1 whose port is
printed on the first line, one thread per connection, and an end after `lifetime` seconds."""
import os
import socket
import threading


def listen_and_serve(lifetime, handle):
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(8)
    print(srv.getsockname()[1], flush=True)
    threading.Timer(lifetime, lambda: os._exit(0)).start()
    while True:
        conn, _ = srv.accept()
        threading.Thread(target=handle, args=(conn,), daemon=True).start()
