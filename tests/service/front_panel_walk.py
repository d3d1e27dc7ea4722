#!/usr/bin/env python3
"""Walks one front-panel status frame with struct and writes what it found
as JSON: the header F1 00 00, the u16 total length, three zero bytes, then
blocks (magic AB AB AB AB, u16 code, u16 length; a block whose length field
is 0 takes 32 bytes) whose byte counts sum to the length less 8.

usage: front_panel_walk.py FRAME OUT.json
"""
import json
import struct
import sys


def fail(text):
    sys.exit("front panel frame: " + text)


def main():
    frame = open(sys.argv[1], "rb").read()
    if frame[0:3] != b"\xf1\x00\x00":
        fail("header " + frame[0:3].hex())
    (length,) = struct.unpack_from("<H", frame, 3)
    if length != len(frame):
        fail(f"length field {length}, frame {len(frame)}")
    if frame[5:8] != b"\x00\x00\x00":
        fail("bytes 5 to 7 " + frame[5:8].hex())
    at = 8
    blocks = []
    found = {}
    while at < length:
        magic, code, size = struct.unpack_from("<IHH", frame, at)
        if magic != 0xABABABAB:
            fail(f"no block magic at {at}")
        taken = 32 if size == 0 else size
        blocks.append([code, at, taken])
        found.setdefault(code, at)
        at += taken
    if at != length or sum(b[2] for b in blocks) != length - 8:
        fail(f"blocks end at {at}, length {length}")

    out = {"length": length, "blocks": blocks}
    b = found[0x62]
    (count,) = struct.unpack_from("<B", frame, b + 12)
    out["positions"] = [list(struct.unpack_from("<BBHB", frame, b + 32 + 6 * i)) for i in range(count)]
    b = found[0x60]
    out["login"] = frame[b + 57 : b + 106].hex()
    out["name"] = frame[b + 106 : b + 170].hex()
    (out["soc"],) = struct.unpack_from("<H", frame, b + 187)
    flags, layers, ports, fibres, per_board = struct.unpack_from("<HxxxxxxxxBHBB", frame, b + 19)
    groups, group_layers, ports_again = struct.unpack_from("<BBH", frame, b + 40)
    out["processor"] = {
        "flags": flags, "max_layers": layers, "ports": ports, "fibres": fibres, "ports_per_board": per_board,
        "groups": groups, "group_layers": group_layers, "ports_again": ports_again,
    }
    b = found[0xA0]
    (_, size) = struct.unpack_from("<HH", frame, b + 4)
    out["fibres"] = [
        [*struct.unpack_from("<HBxB", frame, r), frame[r + 10]] for r in range(b + 32, b + size, 12)
    ]
    b = found[0xA1]
    (_, size) = struct.unpack_from("<HH", frame, b + 4)
    out["netports"] = [
        [*struct.unpack_from("<HBxBH", frame, r), frame[r + 10]] for r in range(b + 32, b + size, 12)
    ]
    json.dump(out, open(sys.argv[2], "w"))


main()
