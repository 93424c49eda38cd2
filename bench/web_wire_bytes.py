#!/usr/bin/env python3
"""The bytes a key costs on the way to the weaver, three ways, for the same keys
in the draft editor (a cursor move, a toggle, a typed line):

  now       the updates of changed cells through the page's deflate stream,
            which remembers earlier frames (what volan-web sends);
  before    the whole 4,005-byte screen a key, each message deflated with a
            full flush (permessage-deflate as Boost.Beast writes it: nothing
            remembered from one message to the next);
  terminal  what the terminal front end writes for the same keys (xterm,
            24-bit colour).

    web_wire_bytes.py BIN_FOLDER

at 80 x 25 and again with a window of 160 x 50 cells.
DALWICK runs on the web channel (a socket pair, as volan-web runs it) and
again in a pseudo-terminal; the screen after each key is rebuilt from the
updates, so both web figures are of the same screens. A WebSocket message
adds 2 bytes of its own to each figure (4 past 125 bytes).
"""
import os
import pty
import select
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from point_twill import point_twill_wif  # noqa: E402

BIN = sys.argv[1]
WIF = point_twill_wif("bench")

# (what, the keys as the web channel's kinds and characters, as a terminal's bytes)
RIGHT, ENTER, CHAR = 13, 2, 0
OPEN = [(CHAR, c) for c in b"birdseye.wif"] + [(ENTER, 0)]
STEPS = [("cursor move", [(RIGHT, 0)], b"\x1b[C"),
         ("toggle", [(CHAR, 32)], b" "),
         ("S, the save question", [(CHAR, ord("S"))], b"S"),
         ("typed line: a key", [(CHAR, ord("r"))], b"r"),
         ("typed line: the rest and Return", [(CHAR, c) for c in b"osepath.wif"] + [(ENTER, 0)],
          b"osepath.wif\r")]


def key(kind, ch):
    payload = bytes([ord("K"), kind, ch, 0, 0, 0, 0, 0, 0])
    return struct.pack(">I", len(payload)) + payload


class Channel:
    """DALWICK at the other end of a socket pair; its screen rebuilt."""

    def __init__(self, folder):
        ours, theirs = socket.socketpair()
        os.set_inheritable(theirs.fileno(), True)
        env = {k: v for k, v in os.environ.items() if not k.startswith("VOLAN_")}
        env["VOLAN_WEB"] = str(theirs.fileno())
        self.process = subprocess.Popen([os.path.join(BIN, "DALWICK")], cwd=folder, env=env,
                                        pass_fds=[theirs.fileno()], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL)
        theirs.close()
        self.sock = ours
        self.buffer = b""
        self.cells = None  # (width, flags, row, column, 4000 bytes) of the text screen

    def updates(self, quiet=0.4):
        """The payloads that come until none has for `quiet` seconds."""
        got = []
        while select.select([self.sock], [], [], quiet)[0]:
            data = self.sock.recv(1 << 20)
            if not data:
                break
            self.buffer += data
            while len(self.buffer) >= 4:
                n = struct.unpack(">I", self.buffer[:4])[0]
                if len(self.buffer) < 4 + n:
                    break
                got.append(self.buffer[4:4 + n])
                self.buffer = self.buffer[4 + n:]
        return got

    def apply(self, p):
        kind, columns, rows, flags, row, column = struct.unpack(">BHHBHH", p[1:11])
        size = 2 if kind == 0 else 7
        cells = bytearray(size * columns * rows) if flags & 4 else bytearray(self.cells[5])
        at = 11
        while at < len(p):
            r, c, n = struct.unpack(">HHH", p[at:at + 6])
            at += 6
            start = size * (r * columns + c)
            cells[start:start + size * n] = p[at:at + size * n]
            at += size * n
        self.cells = (kind, columns, rows, flags & 3, (row, column), bytes(cells))

    def whole_before(self):
        """The screen as a whole payload, as the page got every screen before
        (the colour text memory as it was sent then; the cell screen, which
        it could not carry, with the same head a whole update has)."""
        kind, columns, rows, flags, (row, column), cells = self.cells
        if kind == 0:
            return bytes([ord("S"), columns, flags, row, column]) + cells
        return b"S" + struct.pack(">BHHBHH", kind, columns, rows, flags, row, column) + cells


def terminal_bytes(folder, steps, rows, columns):
    """The bytes the terminal front end writes after each step's keys."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.environ.update({"TERM": "xterm-256color", "COLORTERM": "truecolor",
                           "LINES": str(rows), "COLUMNS": str(columns)})
        os.execv(os.path.join(BIN, "DALWICK"), ["DALWICK"])
    import fcntl
    import termios
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def drain(quiet=0.5):
        n = 0
        while select.select([fd], [], [], quiet)[0]:
            try:
                n += len(os.read(fd, 1 << 16))
            except OSError:
                break
        return n

    drain(1.0)
    os.write(fd, b"birdseye.wif\r")
    drain(1.0)
    out = []
    for _, _, typed in steps:
        if len(typed) > 1 and typed != b"\x1b[C":
            total = 0
            for b in typed:
                os.write(fd, bytes([b]))
                total += drain(0.2)
            out.append(total)
        else:
            os.write(fd, typed)
            out.append(drain())
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    return out


def main(window):
    folder = tempfile.mkdtemp(prefix="volan-wire-")
    with open(os.path.join(folder, "birdseye.wif"), "w", newline="") as f:
        f.write(WIF)
    channel = Channel(folder)
    now = zlib.compressobj(6, zlib.DEFLATED, -15, 8)
    before = zlib.compressobj(6, zlib.DEFLATED, -15, 8)

    def wire_now(payload):
        framed = struct.pack(">I", len(payload)) + payload
        return len(now.compress(framed) + now.flush(zlib.Z_SYNC_FLUSH)) - 4

    def wire_before(payload):
        return len(before.compress(payload) + before.flush(zlib.Z_FULL_FLUSH)) - 4

    def run(keys):
        for k in keys:
            channel.sock.sendall(key(*k))
        sizes_now, sizes_before = [], []
        for p in channel.updates():
            if p[:1] != b"S":
                wire_now(p)
                continue
            channel.apply(p)
            sizes_now.append(wire_now(p))
            sizes_before.append(wire_before(channel.whole_before()))
        return sizes_now, sizes_before

    if window:
        size = b"Z" + struct.pack(">HH", *window)
        channel.sock.sendall(struct.pack(">I", len(size)) + size)
    run([])
    run(OPEN)
    rows = []
    for what, keys, _ in STEPS:
        if len(keys) > 1:
            # A key at a time, as typed.
            n_now, n_before = 0, 0
            for k in keys:
                a, b = run([k])
                n_now += sum(a)
                n_before += sum(b)
            rows.append([what, len(keys), n_now, n_before])
        else:
            a, b = run(keys)
            rows.append([what, 1, sum(a), sum(b)])
    channel.process.kill()
    width, height = window or (80, 25)
    term = terminal_bytes(folder, STEPS, height, width)
    kind = "the cell screen" if channel.cells[0] == 1 else "the colour text memory"
    print(f"DALWICK's editor on {kind}, {channel.cells[1]} x {channel.cells[2]}:")
    print(f"{'keys':34} {'count':>5} {'now':>6} {'before':>7} {'terminal':>9}")
    for (what, count, n_now, n_before), t in zip(rows, term):
        print(f"{what:34} {count:5} {n_now:6} {n_before:7} {t:9}")


main(None)
main((160, 50))
