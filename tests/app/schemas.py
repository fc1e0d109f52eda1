#!/usr/bin/env python3
"""The JSON Schemas of the game's file formats, checked three ways.

    schemas.py drift STREETFALL ROOT SCRATCH
        the committed schemas/ are what the program writes (`streetfall schema`);
    schemas.py validate ROOT
        every data file of game/ and tests/ passes the schema its first line names (with
        Debian's python3-jsonschema), and every broken file of tests/app/fixtures/refused/ is
        refused by its schema, unless its first comment says it is "(beyond a schema)".
"""
import filecmp
import importlib.machinery
import importlib.util
import json
import os
import subprocess
import sys

import jsonschema
import yaml


def drift(streetfall, root, scratch):
    subprocess.run([streetfall, "schema", "--out", scratch], check=True, capture_output=True)
    written = sorted(os.listdir(scratch))
    committed = sorted(n for n in os.listdir(os.path.join(root, "schemas")) if n.endswith(".json"))
    stale = [n for n in written if n not in committed or
             not filecmp.cmp(os.path.join(scratch, n), os.path.join(root, "schemas", n), shallow=False)]
    stale += [n for n in committed if n not in written]
    if stale:
        sys.exit(f"schemas/{', schemas/'.join(stale)} differ from what the program writes; "
                 "run `scripts/run schema` to write them again and commit them")
    print(f"{len(written)} schemas as the program writes them")


class Loader(yaml.SafeLoader):
    """YAML as the game reads it: dates stay texts."""


Loader.yaml_implicit_resolvers = {
    first: [(tag, regexp) for tag, regexp in resolvers if tag != "tag:yaml.org,2002:timestamp"]
    for first, resolvers in yaml.SafeLoader.yaml_implicit_resolvers.items()}


def validate(root):
    loader = importlib.machinery.SourceFileLoader(
        "schema_lines", os.path.join(root, "scripts", "schema-lines"))
    lines = importlib.util.module_from_spec(importlib.util.spec_from_loader("schema_lines", loader))
    loader.exec_module(lines)
    validators = {}
    refused_dir = os.path.join(root, "tests", "app", "fixtures", "refused") + os.sep
    faults, checked, refused = [], 0, 0
    for path in lines.data_files(root):
        rel = os.path.relpath(path, root)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        first = text.partition("\n")[0]
        if not first.startswith(lines.PREFIX):
            faults.append(f"{rel}: no schema line (run scripts/schema-lines)")
            continue
        schema_path = os.path.normpath(os.path.join(os.path.dirname(path), first[len(lines.PREFIX):]))
        if schema_path not in validators:
            with open(schema_path, encoding="utf-8") as f:
                validators[schema_path] = jsonschema.Draft7Validator(json.load(f))
        try:
            data = yaml.load(text, Loader=Loader)
            errors = sorted(validators[schema_path].iter_errors(data), key=lambda e: list(e.path))
        except yaml.YAMLError as e:
            errors = [e]
        # The broken files are those of the folder itself and its builds' build files.
        if path.startswith(refused_dir) and (os.path.dirname(path) + os.sep == refused_dir
                                             or os.path.basename(path) == "build.yaml"):
            beyond = "(beyond a schema)" in text.split("\n")[1]
            if not errors and not beyond:
                faults.append(f"{rel}: the broken file passes its schema")
            elif errors and beyond:
                faults.append(f"{rel}: said to be beyond a schema, but the schema refuses it: "
                              f"{errors[0].message}")
            refused += not beyond
            continue
        checked += 1
        for e in errors[:3]:
            where = "/".join(str(p) for p in getattr(e, "path", []))
            faults.append(f"{rel}: at {where or 'the top'}: {getattr(e, 'message', e)}")
    if faults:
        sys.exit("\n".join(faults))
    print(f"{checked} files pass their schemas; {refused} broken files are refused by them")


if __name__ == "__main__":
    if sys.argv[1] == "drift":
        drift(*sys.argv[2:5])
    else:
        validate(sys.argv[2])
