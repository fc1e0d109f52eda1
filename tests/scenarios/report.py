#!/usr/bin/env python3
"""Plays every scenario in one process with a JUnit XML report (the report CI systems read,
left in the build folder), and checks that one process prints, scenario for scenario, the
trace that a process of its own prints: nothing of one run carries over into the next.

    report.py STREETFALL REPORT SCENARIO...
"""
import subprocess
import sys

streetfall, report, scenarios = sys.argv[1], sys.argv[2], sys.argv[3:]
together = subprocess.run([streetfall, "run", *scenarios, "--junit", report], capture_output=True)
alone = b""
for scenario in scenarios:
    alone += subprocess.run([streetfall, "run", scenario], capture_output=True).stdout
if together.stdout != alone:
    a, b = together.stdout.decode().splitlines(), alone.decode().splitlines()
    first = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    sys.exit(f"one process and separate processes differ at line {first + 1} of the traces:\n"
             f"  together: {a[first] if first < len(a) else '(end)'}\n"
             f"  alone:    {b[first] if first < len(b) else '(end)'}")
if together.returncode != 0:
    sys.exit(f"exit status {together.returncode}: a scenario failed (see {report})\n"
             + together.stderr.decode())
print(f"{len(scenarios)} scenarios reported in {report}")
