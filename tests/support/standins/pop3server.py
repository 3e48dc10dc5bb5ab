#!/usr/bin/env python3
"""A POP3 mailbox on 127.0.0.1 for the tests: serves the .eml files of a folder (sorted by
name, numbered from 1), offers STLS with the certificate it is given (or speaks TLS from the
first byte with --implicit), takes one user and password, and ends with the test that
started it (or after --lifetime seconds, when given). With --log it writes each command it
takes to that file, one line each: the command's name and "tls" or "plain" (never the
password). Prints its port on the first line."""
import argparse
import os
import socket
import ssl
import sys
import threading

from standinserver import listen_and_serve

parser = argparse.ArgumentParser()
parser.add_argument("--mails", required=True)
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--user", default="box")
parser.add_argument("--password", default="secret")
parser.add_argument("--lifetime", type=float)
parser.add_argument("--implicit", action="store_true")
parser.add_argument("--log")
args = parser.parse_args()
log_lock = threading.Lock()


def log(cmd, tls):
    if args.log:
        with log_lock, open(args.log, "a") as f:
            f.write("%s %s\n" % (cmd, "tls" if tls else "plain"))

mails = [open(os.path.join(args.mails, n), "rb").read()
         for n in sorted(os.listdir(args.mails)) if n.endswith(".eml")]


def serve(conn):
    conn.settimeout(20)
    tls = False
    if args.implicit:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
        try:
            conn = ctx.wrap_socket(conn, server_side=True)
        except (ssl.SSLError, OSError):
            return
        tls = True
    f = conn.makefile("rwb")

    def send(line):
        f.write(line.encode() + b"\r\n")
        f.flush()

    send("+OK ready")
    user_ok = authed = False
    while True:
        line = f.readline()
        if not line:
            return
        parts = line.decode(errors="replace").strip().split(" ")
        cmd = parts[0].upper()
        log(cmd, tls)
        if cmd == "CAPA":
            send("+OK")
            send("USER")
            send("TOP")
            if args.cert and not tls and not args.implicit:
                send("STLS")
            send(".")
        elif cmd == "STLS" and args.cert and not tls:
            send("+OK begin TLS")
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(args.cert, args.key)
            conn = ctx.wrap_socket(conn, server_side=True)
            f = conn.makefile("rwb")
            tls = True
        elif cmd == "USER":
            user_ok = len(parts) > 1 and parts[1] == args.user
            send("+OK")
        elif cmd == "PASS":
            authed = user_ok and line.decode().strip()[5:] == args.password
            send("+OK" if authed else "-ERR wrong login")
        elif not authed and cmd not in ("QUIT", "NOOP"):
            send("-ERR log in first")
        elif cmd == "STAT":
            send("+OK %d %d" % (len(mails), sum(len(m) for m in mails)))
        elif cmd == "LIST":
            if len(parts) > 1:
                n = int(parts[1])
                send("+OK %d %d" % (n, len(mails[n - 1])))
            else:
                send("+OK")
                for i, m in enumerate(mails, 1):
                    send("%d %d" % (i, len(m)))
                send(".")
        elif cmd in ("RETR", "TOP"):
            n = int(parts[1])
            if n < 1 or n > len(mails):
                send("-ERR no such message")
                continue
            send("+OK")
            lines = mails[n - 1].replace(b"\r\n", b"\n").split(b"\n")
            if cmd == "TOP":
                # The header lines and the empty line after them; the body's first lines.
                end = lines.index(b"") if b"" in lines else len(lines)
                lines = lines[:end + 1 + int(parts[2])]
            for raw in lines:
                if raw.startswith(b"."):
                    raw = b"." + raw
                f.write(raw + b"\r\n")
            f.write(b".\r\n")
            f.flush()
        elif cmd == "QUIT":
            send("+OK bye")
            return
        else:
            send("+OK")


listen_and_serve(args.lifetime, lambda c: (serve(c), c.close()))
