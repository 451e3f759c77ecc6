"""Runs atshost under Wine with a terminal as its standard output and error,
which Wine makes the program's console, and again with pipes. The console
must show the characters (a path of Japanese and an umlaut, Shift_JIS text
quoted by lint) whatever its code page, and the pipes get the same lines as
UTF-8 bytes.

usage: console_output.py FOLDER SETTINGS ATSHOST...
FOLDER: made here, its name outside every ANSI code page; SETTINGS, a
Shift_JIS settings file, is copied into it.
"""
import fcntl
import os
import re
import struct
import termios
import shutil
import subprocess
import sys

folder, settings, atshost = sys.argv[1], sys.argv[2], sys.argv[3:]
os.makedirs(folder, exist_ok=True)
ini = os.path.join(folder, "ドア設定.ini")
shutil.copyfile(settings, ini)
missing = os.path.join(folder, "ない.ini")
problems = []


def on_terminal(args):
    master, slave = os.openpty()
    # Wide enough that the console wraps no line of these.
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 1000, 0, 0))
    p = subprocess.Popen(atshost + args, stdin=slave, stdout=slave, stderr=slave)
    os.close(slave)
    out = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the last writer is gone
            break
        if not chunk:
            break
        out += chunk
    p.wait(timeout=120)
    os.close(master)
    return p.returncode, out


def through_pipes(args):
    r = subprocess.run(atshost + args, capture_output=True, timeout=120)
    return r.returncode, r.stdout + r.stderr


def lines(name, data):
    """The text's lines without the terminal's control sequences."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        problems.append(f"{name}: not UTF-8 ({e}): {data!r}")
        return []
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07", "", text)
    return [l for l in text.replace("\r", "").split("\n") if l]


for args, status, wanted in (
        (["lint", ini, "--code-page", "932"], 1,
         [ini + ':3: error: DoorL = "Ｄ" is not a key name',
          ini + ":5: error: unknown section [ドア]"]),
        (["lint", missing], 2, [missing + ": cannot read the settings file"])):
    rc, seen = on_terminal(args)
    pipe_rc, piped = through_pipes(args)
    shown, sent = lines("console", seen), lines("pipe", piped)
    if rc != status or pipe_rc != status:
        problems.append(f"{args}: exit status {rc} on the console, {pipe_rc} to pipes, "
                        f"expected {status}")
    for w in wanted:
        if not any(l.startswith(w) for l in shown):
            problems.append(f"the console shows no line starting {w!r}: {seen!r}")
    if sorted(shown) != sorted(sent):
        problems.append(f"{args}: the console shows {shown!r}, the pipes get {sent!r}")

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
