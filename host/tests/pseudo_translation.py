"""Runs atshost under the pseudo-translation, which puts every text that comes
through the message catalogue in ⟦ ⟧, and fails on an English word left
outside them: a text that bypasses the catalogue. Covered: the overall help,
each command's --help, the usage errors, lint's findings and summary, the
errors of files that cannot be read, validate's verdicts with each check's
findings (the plugin and the plugins built to fail the checks), a run's
timeline as a table and the words of its picture (the SVG's texts), the
recording proxy's atsrec.log as a run with --record shows it, a scenario's
errors and notes (and a key given by its code), and what run and replay say
of a plugin that crashes or hangs, with the recording it leaves. Outside the
marks stand only what is no English to translate: the program's and the
commands' names, options, their value names and choice words, the calls'
names, a scenario's words, the files named and the numbers.

usage: pseudo_translation.py ATSHOST... -- PLUGIN DATA_DIR PROXY SCENARIO
           CRASH_PLUGIN HANG_PLUGIN BROKEN_PLUGIN...

CRASH_PLUGIN crashes in the frame at 6.4 s (DATA_DIR/crash-frame.scn),
HANG_PLUGIN hangs in the frame at 2 s (DATA_DIR/hang-frame.scn).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

args = sys.argv[1:]
split = args.index("--")
atshost, (plugin, data, proxy, scenario, crash, hang, *broken) = args[:split], args[split + 1:]
scratch = tempfile.mkdtemp(prefix="pseudo-translation-")
# The plugin and the proxy side by side, as the release zip has them.
shutil.copy(plugin, scratch)
shutil.copy(proxy, scratch)
beside = os.path.join(scratch, os.path.basename(plugin))
crashing, hanging = [shutil.copy(p, scratch) for p in (crash, hang)]
svg = os.path.join(scratch, "timeline.svg")
# The scenario's title is its author's text, shown as written.
title = next((line.split(None, 1)[1].strip().strip('"')
              for line in open(scenario, encoding="utf-8") if line.startswith("title ")), "")

# The pseudo-locale's name as Windows has it; natively through LANG, under
# Wine the command given sets LANGUAGE (cmake/wine-run.sh --language).
env = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_MESSAGES", "LANGUAGE")}
env["LANG"] = "qps_PLOC"

commands = ["run", "validate", "lint", "replay", "dump", "convert"]
# Words that are code, not English: the choice words of options, the calls'
# names and the sound commands' words that a scenario writes.
exports = ["Load", "Dispose", "GetPluginVersion", "SetVehicleSpec", "Initialize", "Elapse",
           "SetPower", "SetBrake", "SetReverser", "KeyDown", "KeyUp", "HornBlow", "DoorOpen",
           "DoorClose", "SetSignal", "SetBeaconData"]
literal = set(["atshost"] + commands + ["table", "csv", "jsonl", "auto", "on", "off"] + exports
              + ["stop", "keep"])
# validate's checks' names, which the command line takes.
listed = subprocess.run(atshost + ["validate", plugin, "--list"], capture_output=True, timeout=120)
literal |= {line.split()[0] for line in listed.stdout.decode("utf-8", "replace").splitlines()
            if line.strip()}

cases = [["--help"], ["no-such-command"]]
cases += [[c, "--help"] for c in commands]
cases += [
    ["lint"],
    ["lint", "--svg", "x.svg", f"{data}/tidy.ini"],
    ["validate", plugin, "--seed"],
    ["validate", plugin, "--seed", "x"],
    ["run", plugin, "a.scn", "--format", "x"],
    ["lint", f"{data}/tidy.ini", "--slots", "7"],
    ["lint", f"{data}/tidy.ini", "--slots", "panel:x"],
]
for ini in ["untidy.ini", "typo.ini", "author.ini", "unicode.ini", "moved-slots.ini",
            "raw-bytes.ini"]:
    cases.append(["lint", f"{data}/{ini}"])
cases.append(["lint", f"{data}/moved-slots.ini", "--slots", "panel:0-255,sound:0-255",
              "--against", f"{data}/tidy.ini"])
# Files that cannot be read, as the desk's file reader says it.
cases += [
    ["lint", f"{scratch}/no-such.ini"],
    ["lint", scratch],
    ["run", plugin, f"{scratch}/no-such.scn"],
]
# validate's findings: every check passed, then the plugins built to fail
# (none of which crashes), in one process each, as a child per check would
# take half a minute under Wine.
cases += [["validate", p, "--frames", "2000", "--seed", "1", "--in-process"]
          for p in [plugin] + broken]
# The timeline and its picture, then the proxy's log of a recorded run.
cases.append(["run", plugin, scenario, "--svg", svg])
cases.append(["run", beside, scenario, "--record", f"{scratch}/stop.atsrec"])
# A scenario's errors, each on its line, then one that runs with its notes:
# a meaning its settings write nowhere, its own Initialize after frames, a
# key by its code in the timeline.
with open(f"{scratch}/errors.scn", "w", encoding="utf-8") as f:
    f.write("frobnicate\npower x\nsignal 99999999999\nrun 1s\nexpect panel 999 = 1\n"
            "expect sound no-such = 0\nexpect brake ~ 1\nuntil 0.5s\nstep 0\n"
            "press no-such\nrun \"1s\nsetting Panel DoorsShut 1\nexpect brake = 0 from 1s\n")
with open(f"{scratch}/notes.scn", "w", encoding="utf-8") as f:
    f.write("setting Panel DoorsShut -1\nrun 1s\nInitialize\npress 68\nrun 1s\n"
            "expect panel doors-shut = 1\nexpect brake = 0 always\n")
cases += [["run", plugin, f"{scratch}/errors.scn"], ["run", plugin, f"{scratch}/notes.scn"]]
# A crash and a hang, recorded, and the replays of what they leave.
cases += [
    ["run", crashing, f"{data}/crash-frame.scn", "--record", f"{scratch}/crash.atsrec"],
    ["replay", f"{scratch}/crash.atsrec", "--plugin", crashing],
    ["run", hanging, f"{data}/hang-frame.scn", "--timeout", "1", "--record",
     f"{scratch}/hang.atsrec"],
    ["replay", f"{scratch}/hang.atsrec", "--plugin", hanging, "--timeout", "1"],
]


def svg_texts(path):
    """The words a person reads in the picture: its texts and titles."""
    texts = []
    for e in ET.parse(path).iter():
        if e.tag.rsplit("}", 1)[-1] in ("text", "title"):
            texts.append("".join(e.itertext()))
    return "\n".join(texts)


problems = []
marked = 0
for case in cases:
    r = subprocess.run(atshost + case, capture_output=True, timeout=120, env=env)
    out = (r.stdout + r.stderr).decode("utf-8", "replace")
    if "--svg" in case and case[0] == "run":
        if not os.path.exists(svg):
            problems.append(f"atshost {' '.join(case)}: no picture written")
        else:
            out += "\n" + svg_texts(svg)
    if (case[:2] == ["run", beside] and "--record" in case and "recording ended" not in out
            and "⟦recording ended" not in out):
        problems.append(f"atshost {' '.join(case)}: no atsrec.log shown: {out}")
    marked += out.count("⟦")
    # Innermost marks first: a text's placeholders may hold other texts, and
    # a text may run over several lines.
    rest = out
    while True:
        shorter = re.sub(r"⟦[^⟦⟧]*⟧", " ", rest)
        if shorter == rest:
            break
        rest = shorter
    for line in rest.splitlines():
        rest = line
        for name in case:
            if "/" in name:
                # Under Wine a scenario is named as the system writes paths.
                rest = rest.replace(name, " ").replace(name.replace("/", "\\"), " ")
        if title:
            rest = rest.replace(title, " ")  # the author's own words
        rest = re.sub(r"\b[a-z0-9]+(-[a-z0-9]+)+\b", " ", rest)  # checks, scenario words
        rest = re.sub(r"--?[a-z][a-z-]*", " ", rest)  # options
        rest = re.sub(r"\b[A-Za-z0-9]+ = [A-Za-z0-9]+\b", " ", rest)  # bindings: D = DoorL
        rest = re.sub(r"\b[A-Z][A-Z0-9_-]*(\.[a-z]+)?\b", " ", rest)  # FILE, FILE.scn
        words = [w for w in re.findall(r"[A-Za-z]{2,}", rest) if w not in literal]
        if words:
            problems.append(f"atshost {' '.join(case)}: outside the catalogue: {words}: {line}")

shutil.rmtree(scratch, ignore_errors=True)
if marked == 0:
    problems.append("no text came through the pseudo-translation at all")
for p in problems:
    print(p)
print(f"{len(cases)} command lines, {marked} texts from the catalogue, {len(problems)} problems")
sys.exit(1 if problems else 0)
