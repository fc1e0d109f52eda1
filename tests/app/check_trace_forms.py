#!/usr/bin/env python3
"""The JSON Lines trace is the text trace event for event: every line is one JSON object
whose frame, time and kind are those of the text line at the same place, its fields are the
ones its kind carries, and two runs print the same bytes.

    check_trace_forms.py STREETFALL SCENARIO
"""
import json
import subprocess
import sys

# The fields each kind carries after frame, time and kind, in their order.
FIELDS = {
    "scene": [["scene"]],
    "log": [["text"], ["text", "object"]],
    "warning": [["text"], ["text", "object"]],
    "error": [["text"], ["text", "object"]],
    "active": [["object", "active"]],
    "sequence": [["sequence", "started"], ["sequence", "started", "object"]],
    "sound": [["clip", "object"]],
    "ad": [["text"]],
    "url": [["text"]],
    "quit": [["text"]],
    "expect": [["ok", "line", "expected"], ["ok", "line", "expected", "found"],
               ["ok", "line", "step", "stepKind", "reason"]],
    "result": [["passed", "failed"]],
}


def run(streetfall, scenario, *extra):
    return subprocess.run([streetfall, "run", scenario, *extra], capture_output=True).stdout


def main():
    streetfall, scenario = sys.argv[1], sys.argv[2]
    text = run(streetfall, scenario).decode().splitlines()
    jsonl = run(streetfall, scenario, "--trace-format", "jsonl")
    if jsonl != run(streetfall, scenario, "--trace-format", "jsonl"):
        sys.exit("two runs printed different JSON Lines traces")
    lines = jsonl.decode().splitlines()
    if len(lines) != len(text):
        sys.exit(f"{len(lines)} JSON lines for {len(text)} text lines")
    for number, (t, j) in enumerate(zip(text, lines), 1):
        event = json.loads(j)
        keys = list(event)
        if keys[:3] != ["frame", "time", "kind"]:
            sys.exit(f"line {number}: starts with {keys[:3]}: {j}")
        kind = event["kind"]
        if keys[3:] not in FIELDS.get(kind, []):
            sys.exit(f"line {number}: a {kind} event with the fields {keys[3:]}: {j}")
        if kind == "result":
            expected = f"{event['passed']} passed, {event['failed']} failed"
            if t != expected:
                sys.exit(f"line {number}: '{t}' where the result says '{expected}'")
            continue
        frame, seconds, text_kind = t.split(" ", 3)[:3]
        if (int(frame), seconds, text_kind) != (event["frame"], f"{event['time']:.3f}", kind):
            sys.exit(f"line {number}: '{t}' and {j} are not the same event")
        if kind == "expect" and t.split(" ")[3] != ("ok" if event["ok"] else "FAIL"):
            sys.exit(f"line {number}: '{t}' and {j} disagree on the outcome")
    print(f"{len(lines)} events alike in both forms")


main()
