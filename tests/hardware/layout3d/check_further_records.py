#!/usr/bin/env python3
"""Checks the stored 3D layer lists of a set of cases (JSON file argument).

For each layer that takes part (in use, with an entry in the right-eye or
double-3D input list), its run of records begins with its own record at its
own position; every further record of the run is fed by right eye 1, left
eye 2 or right eye 2 (in that order) and sits at the first record moved by
that picture's offset pair (r1, l2 or r2). Offsets are u16, so a move is
compared modulo 65536. A layer with no record has an all-zero offset, and
single 3D writes only the r1 pair. Exits 1 on the first failure.
"""

import json
import sys

ROLES = ("r1", "l2", "r2")


def fail(case, text):
    print(f"{case['name']}: {text}")
    sys.exit(1)


def moved(first, record, dx, dy):
    return (record["x"] - first["x"]) % 65536 == dx and (record["y"] - first["y"]) % 65536 == dy


def check(case):
    layers = case["layers"]
    records = case["records"]
    offsets = case["offsets"]
    double = case["type"] == 2
    entries = case["doubles"] if double else case["rightEyes"]
    taking_part = [(i, l) for i, l in enumerate(layers) if l["active"] and i < len(entries)]
    if not records and not offsets:
        return
    if len(offsets) != len(taking_part):
        fail(case, f"{len(offsets)} offsets for {len(taking_part)} layers")
    pos = 0
    for k, (i, layer) in enumerate(taking_part):
        off = offsets[k]
        pairs = {"r1": (off[0], off[1]), "l2": (off[2], off[3]), "r2": (off[4], off[5])}
        if double:
            feeds = {"r1": entries[i]["r1"], "l2": entries[i]["l2"], "r2": entries[i]["r2"]}
        else:
            feeds = {"r1": entries[i]}
            if any(off[2:]):
                fail(case, f"layer {i}: single 3D writes only r1, got {off}")
        if pos >= len(records) or records[pos]["in"] != layer["in"] or \
                (records[pos]["x"], records[pos]["y"]) != (layer["x"], layer["y"]):
            if any(off):
                fail(case, f"layer {i} has no record but offset {off}")
            continue
        first = records[pos]
        pos += 1
        role = 0
        while pos < len(records):
            record = records[pos]
            match = None
            for r in range(role, len(ROLES)):
                name = ROLES[r]
                if name in feeds and record["in"] == feeds[name] and moved(first, record, *pairs[name]):
                    match = r
                    break
            if match is None:
                break  # the next layer's run, checked there
            role = match + 1
            pos += 1
    if pos != len(records):
        fail(case, f"record {pos} {records[pos]} belongs to no layer")


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        cases = json.load(f)
    for case in cases:
        check(case)
    print(f"{len(cases)} cases hold")


if __name__ == "__main__":
    main()
