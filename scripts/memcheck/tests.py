#!/usr/bin/env python3
"""Writes a CTest folder for scripts/ci.d/40-valgrind.sh: the tests of a build
folder (as `ctest --show-only=json-v1` lists them, read from standard input),
with each GoogleTest program's cases run a batch to a process instead of one.

Natively each GoogleTest case is a CTest test of its own, and under memcheck
every process pays Valgrind's start (reading the debug information of the
program and of libstdc++) again, which costs more than most cases do. A batch
of cases in one process runs the same code under the same checks; a memory
error still fails its batch, and a leak shows in the report at the batch's
exit. The other tests are written as they are, with their properties.
  scripts/memcheck-tests.py FOLDER [CASES-PER-BATCH] <tests.json
"""
import json
import os
import sys

folder = sys.argv[1]
per_batch = int(sys.argv[2]) if len(sys.argv) > 2 else 40
tests = json.load(sys.stdin)["tests"]


def arg(text):
    # A CMake bracket argument takes any text as it is, but for "]==]".
    text = str(text)
    assert "]==]" not in text, text
    return f"[==[{text}]==]"


def value(v):
    if isinstance(v, bool):
        return "ON" if v else "OFF"
    if isinstance(v, list):
        return ";".join(str(x) for x in v)
    return v


def properties(test):
    return {p["name"]: value(p["value"]) for p in test.get("properties", [])}


# A case's skip pattern would mark its whole batch skipped whatever the others
# did; a skipped case exits 0 in a batch like a passed one. The batch's cost
# is its own, not one case's.
batch_drops = {"SKIP_REGULAR_EXPRESSION", "TIMEOUT", "COST"}

lines = []
batches = {}  # (program, other arguments, properties) -> [case, ...]
order = []
for test in tests:
    command = test.get("command")
    if not command:
        continue
    props = properties(test)
    if props.get("DISABLED") == "ON":
        continue
    filters = [a for a in command[1:] if a.startswith("--gtest_filter=")]
    if len(filters) == 1:
        rest = tuple(a for a in command[1:] if not a.startswith("--gtest_filter="))
        shared = tuple(sorted((k, v) for k, v in props.items() if k not in batch_drops))
        key = (command[0], rest, shared)
        if key not in batches:
            batches[key] = []
            order.append(key)
        batches[key].append(filters[0][len("--gtest_filter="):])
        continue
    lines.append(f"add_test({arg(test['name'])} {' '.join(arg(a) for a in command)})")
    if props:
        pairs = " ".join(f"{k} {arg(v)}" for k, v in props.items())
        lines.append(f"set_tests_properties({arg(test['name'])} PROPERTIES {pairs})")

cases = 0
for key in order:
    program, rest, shared = key
    names = batches[key]
    cases += len(names)
    for start in range(0, len(names), per_batch):
        chunk = names[start:start + per_batch]
        name = f"{os.path.basename(program)}[{start + 1}-{start + len(chunk)}]"
        command = [program, "--gtest_filter=" + ":".join(chunk), *rest]
        lines.append(f"add_test({arg(name)} {' '.join(arg(a) for a in command)})")
        # The step's own limit for the whole run bounds a batch too.
        lines.append(f"set_tests_properties({arg(name)} PROPERTIES TIMEOUT 1500"
                     + "".join(f" {k} {arg(v)}" for k, v in shared) + ")")

os.makedirs(folder, exist_ok=True)
with open(os.path.join(folder, "CTestTestfile.cmake"), "w") as out:
    out.write("# Written by scripts/memcheck-tests.py.\n" + "\n".join(lines) + "\n")
print(f"memcheck: {cases} GoogleTest cases in batches of up to {per_batch}, "
      f"{len(tests) - cases} other tests", file=sys.stderr)
