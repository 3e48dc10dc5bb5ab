#!/usr/bin/env python3
"""An SMTP server on 127.0.0.1 for the tests, TLS from the first byte (as on port 465), with
the certificate it is given. Takes one user and password (AUTH PLAIN or LOGIN) and writes
each mail it takes to the folder --out (1.eml, 2.eml...), the envelope beside it (1.env).
Ends with the test that started it (or after --lifetime seconds, when given). Prints its port
on the first line."""
import argparse
import base64
import os
import ssl
import threading

from standinserver import listen_and_serve

parser = argparse.ArgumentParser()
parser.add_argument("--out", required=True)
parser.add_argument("--cert", required=True)
parser.add_argument("--key", required=True)
parser.add_argument("--user", default="shop@example.com")
parser.add_argument("--password", default="secret")
parser.add_argument("--lifetime", type=float)
args = parser.parse_args()
lock = threading.Lock()


def b64(text):
    return base64.b64decode(text.strip()).decode(errors="replace")


def serve(conn):
    conn.settimeout(20)
    f = conn.makefile("rwb")

    def send(line):
        f.write(line.encode() + b"\r\n")
        f.flush()

    def read():
        return f.readline().decode(errors="replace").rstrip("\r\n")

    send("220 ready")
    authed = False
    sender, rcpts = "", []
    while True:
        line = f.readline()
        if not line:
            return
        text = line.decode(errors="replace").strip()
        cmd = text.split(" ")[0].upper()
        if cmd in ("EHLO", "HELO"):
            send("250-localhost")
            send("250 AUTH PLAIN LOGIN")
        elif cmd == "AUTH":
            parts = text.split(" ")
            if parts[1].upper() == "PLAIN":
                if len(parts) > 2:
                    token = parts[2]
                else:
                    send("334 ")
                    token = read()
                fields = b64(token).split("\0")
                user, password = fields[1], fields[2]
            else:
                send("334 VXNlcm5hbWU6")
                user = b64(read())
                send("334 UGFzc3dvcmQ6")
                password = b64(read())
            authed = user == args.user and password == args.password
            send("235 ok" if authed else "535 authentication failed")
        elif not authed and cmd not in ("QUIT", "NOOP", "RSET"):
            send("530 log in first")
        elif cmd == "MAIL":
            sender, rcpts = text[10:], []
            send("250 ok")
        elif cmd == "RCPT":
            rcpts.append(text[8:])
            send("250 ok")
        elif cmd == "DATA":
            send("354 go on")
            lines = []
            while True:
                raw = f.readline()
                if raw in (b".\r\n", b".\n", b""):
                    break
                if raw.startswith(b".."):
                    raw = raw[1:]
                lines.append(raw)
            with lock:
                n = len([x for x in os.listdir(args.out) if x.endswith(".eml")]) + 1
                with open(os.path.join(args.out, "%d.env" % n), "w") as env:
                    env.write(sender + "\n" + "\n".join(rcpts) + "\n")
                with open(os.path.join(args.out, "%d.eml" % n), "wb") as m:
                    m.write(b"".join(lines))
            send("250 taken")
        elif cmd == "QUIT":
            send("221 bye")
            return
        else:
            send("250 ok")


def run(conn):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.cert, args.key)
    try:
        s = ctx.wrap_socket(conn, server_side=True)
        serve(s)
        s.close()
    except (ssl.SSLError, OSError):
        conn.close()


listen_and_serve(args.lifetime, run)
