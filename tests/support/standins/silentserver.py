#!/usr/bin/env python3
"""A server on 127.0.0.1 for the tests that takes connections and never says a word: what a
hung head-office server looks like to the shop. It counts the connections it took and the
ones the client closed again, in the files "taken" and "closed" of --out (when given), and
ends with the test that started it (or after --lifetime seconds, when given). Prints its
port on the first line."""
import argparse
import os
import threading

from standinserver import listen_and_serve

parser = argparse.ArgumentParser()
parser.add_argument("--out")
parser.add_argument("--lifetime", type=float)
args = parser.parse_args()
lock = threading.Lock()


def count(name):
    if args.out:
        with lock, open(os.path.join(args.out, name), "a") as f:
            f.write("1\n")


def hold(conn):
    count("taken")
    conn.settimeout(None)
    try:
        # Whatever comes is read and left unanswered, until the client goes.
        while conn.recv(65536):
            pass
    except OSError:
        pass
    count("closed")
    conn.close()


listen_and_serve(args.lifetime, hold)
