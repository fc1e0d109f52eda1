#!/usr/bin/env python3
"""`streetfall run A B C --junit FILE` plays every scenario in one process and reports each
as a test case: a passing one without failures, a failing one with one failure per failed
expectation placed FILE:LINE, an unreadable one as an error; each with its trace.

    check_junit.py STREETFALL REPORT PASSING FAILING BROKEN
"""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

streetfall, report, passing, failing, broken = sys.argv[1:6]
done = subprocess.run([streetfall, "run", passing, failing, broken, "--junit", report],
                      capture_output=True, text=True)
if done.returncode != 2:
    sys.exit(f"exit status {done.returncode}, expected 2 (one scenario unreadable)\n{done.stderr}")
root = ET.parse(report).getroot()
suite = root.find("testsuite")
cases = suite.findall("testcase")
names = [c.get("name") for c in cases]
if names != ["steps", "failing", "scenario_unknown_step"]:
    sys.exit(f"test cases {names}")
if (suite.get("tests"), suite.get("failures"), suite.get("errors")) != ("3", "1", "1"):
    sys.exit(f"suite counts {suite.attrib}")
ok, bad, unreadable = cases
if ok.find("failure") is not None or ok.find("error") is not None:
    sys.exit("the passing scenario has a failure")
if "0 failed" not in ok.find("system-out").text:
    sys.exit("the passing scenario's trace is not its system-out")
failures = [f.text for f in bad.findall("failure")]
# failing.yaml: line 6 expects UI/Won active, which it is not.
if len(failures) != 1 or not failures[0].startswith(failing + ":6: active UI/Won"):
    sys.exit(f"failures {failures}")
if "FAIL active UI/Won" not in bad.find("system-out").text:
    sys.exit("the failing scenario's trace is not its system-out")
error = unreadable.find("error")
if error is None or "unknown step 'wiat'" not in error.get("message"):
    sys.exit(f"the unreadable scenario's error: {None if error is None else error.attrib}")
for c in cases:
    if float(c.get("time")) < 0 or not c.get("classname"):
        sys.exit(f"case attributes {c.attrib}")
# A report path that is not a regular file is refused before anything is played: a named
# pipe with no reader would otherwise block the run at its end, and a device lose the report.
with tempfile.TemporaryDirectory() as folder:
    pipe = os.path.join(folder, "report.xml")
    os.mkfifo(pipe)
    for target in (pipe, "/dev/full", folder):
        try:
            done = subprocess.run([streetfall, "run", passing, "--junit", target],
                                  capture_output=True, text=True, timeout=60)
        except subprocess.TimeoutExpired:
            sys.exit(f"--junit {target}: the run blocked")
        if done.returncode != 2 or f"'{target}': not a regular file" not in done.stderr:
            sys.exit(f"--junit {target}: exit {done.returncode}\n{done.stderr}")
        if done.stdout:
            sys.exit(f"--junit {target}: a scenario was played\n{done.stdout}")
print("3 cases reported; paths that are not files refused")
