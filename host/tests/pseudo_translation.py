"""Runs atshost under the pseudo-translation, which puts every text that comes
through the message catalogue in ⟦ ⟧, and fails on an English word left
outside them: a text that bypasses the catalogue. Covered: the overall help,
each command's --help, the usage errors and lint's findings and summary.
Outside the marks stand only what is no English to translate: the program's
and the commands' names, options, their value names and choice words, the
files named and the numbers.

usage: pseudo_translation.py ATSHOST... -- PLUGIN DATA_DIR
"""
import os
import re
import subprocess
import sys

args = sys.argv[1:]
split = args.index("--")
atshost, (plugin, data) = args[:split], args[split + 1:]

# The pseudo-locale's name as Windows has it; natively through LANG, under
# Wine the command given sets LANGUAGE (cmake/wine-run.sh --language).
env = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_MESSAGES", "LANGUAGE")}
env["LANG"] = "qps_PLOC"

commands = ["run", "validate", "lint", "replay", "dump", "convert"]
# Words that are code, not English: the choice words of options.
literal = set(["atshost"] + commands + ["table", "csv", "jsonl", "auto", "on", "off"])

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

problems = []
marked = 0
for case in cases:
    r = subprocess.run(atshost + case, capture_output=True, timeout=120, env=env)
    out = (r.stdout + r.stderr).decode("utf-8", "replace")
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
                rest = rest.replace(name, " ")
        rest = re.sub(r"--?[a-z][a-z-]*", " ", rest)  # options
        rest = re.sub(r"\b[A-Z][A-Z0-9_-]*(\.[a-z]+)?\b", " ", rest)  # FILE, FILE.scn
        words = [w for w in re.findall(r"[A-Za-z]{2,}", rest) if w not in literal]
        if words:
            problems.append(f"atshost {' '.join(case)}: outside the catalogue: {words}: {line}")

if marked == 0:
    problems.append("no text came through the pseudo-translation at all")
for p in problems:
    print(p)
print(f"{len(cases)} command lines, {marked} texts from the catalogue, {len(problems)} problems")
sys.exit(1 if problems else 0)
