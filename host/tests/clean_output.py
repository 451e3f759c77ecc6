"""Runs atshost on a scenario and a settings file full of raw bytes and checks
that every output is clean: valid UTF-8 without control characters on the
terminal and in CSV, each JSONL line a JSON value, the SVG well-formed XML.

usage: clean_output.py OUT_DIR ATSHOST... -- PLUGIN SCENARIO INI
"""
import json
import os
import subprocess
import sys
import xml.dom.minidom

args = sys.argv[1:]
out_dir = args.pop(0)
split = args.index("--")
atshost, (plugin, scenario, ini) = args[:split], args[split + 1:]
os.makedirs(out_dir, exist_ok=True)
problems = []


def run(*extra):
    r = subprocess.run(atshost + list(extra), capture_output=True, timeout=120)
    return r.returncode, r.stdout, r.stderr


def text(name, data):
    """The bytes as UTF-8 text, with no control character but tab and line ends."""
    try:
        s = data.decode("utf-8")
    except UnicodeDecodeError as e:
        problems.append(f"{name}: not UTF-8: {e}")
        return ""
    for i, ch in enumerate(s):
        if (ord(ch) < 0x20 and ch not in "\t\n\r") or 0x7F <= ord(ch) < 0xA0:
            problems.append(f"{name}: control character U+{ord(ch):04X} at {i}")
            break
    return s


svg = os.path.join(out_dir, "raw-bytes.svg")
for fmt in ("table", "csv", "jsonl"):
    extra = ["--svg", svg] if fmt == "table" else []
    rc, out, err = run("run", plugin, scenario, "--format", fmt, *extra)
    if rc != 0:
        problems.append(f"run --format {fmt}: exit status {rc}: {err!r}")
    stdout = text(f"run --format {fmt} (stdout)", out)
    text(f"run --format {fmt} (stderr)", err)
    if fmt == "jsonl":
        for n, line in enumerate(stdout.splitlines(), 1):
            try:
                json.loads(line)
            except ValueError as e:
                problems.append(f"jsonl line {n} is not JSON ({e}): {line!r}")
    if fmt == "table" and "\\xFF\\xFE" not in stdout:
        problems.append("the table's title does not show the bytes it could not print")
try:
    xml.dom.minidom.parse(svg)
except Exception as e:  # expat names the line and column
    problems.append(f"{svg}: not well-formed XML: {e}")

rc, out, err = run("lint", ini)
if rc != 1:
    problems.append(f"lint: exit status {rc}, expected 1 (errors)")
lint = text("lint (stdout)", out)
if "\\x1B[2J" not in lint:
    problems.append("lint does not show the ESC in the value: " + lint)

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
