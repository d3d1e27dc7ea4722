#!/usr/bin/env python3
"""Writes a firmware package for the tests: a 304-byte file header, the
blocks, then the zlib CRC-32 of every byte before it as a u32 LE trailer.

  fwpackage.py OUT SPEC

SPEC is JSON: {"product": 12, "blocks": [...], "trailer": null | number,
"raw": "hex"}. "raw" writes those bytes alone. A block is
{"intro": length} or {"board": type, "code": chip-type code, "index": chip
index, "pcb": version, "length": data bytes, "declared": length in the
header (default length), "type": program type, "main", "sub", "svn",
"fill": data byte}. "trailer" replaces the checksum."""

import json
import struct
import sys
import zlib


def program_block(b):
    length = b.get('length', 600)
    header = bytearray(0x23C)
    header[5] = 1
    struct.pack_into('<HHBB', header, 0x08, b.get('main', 1), b.get('sub', 2), b.get('pcb', 1), b.get('type', 0x04))
    struct.pack_into('<I', header, 0x9C, b.get('declared', length))
    struct.pack_into('<BBBBH', header, 0x228, b['board'], b.get('boardIndex', 0), b.get('code', 1),
                     b.get('index', 0), b.get('svn', 77))
    return bytes(header) + bytes([b.get('fill', 0x5A)]) * length


def intro_block(length):
    header = bytearray(268)
    header[5] = 2
    struct.pack_into('<I', header, 0x18, length)
    return bytes(header) + bytes(range(256)) * (length // 256) + bytes(length % 256)


def package(spec):
    if 'raw' in spec:
        return bytes.fromhex(spec['raw'])
    head = bytearray(304)
    head[0:16] = b'BEXON-FIRMWARE\x00\x00'
    head[0x15] = spec.get('product', 12)
    body = bytes(head)
    for b in spec.get('blocks', []):
        body += intro_block(b['intro']) if 'intro' in b else program_block(b)
    trailer = spec.get('trailer')
    crc = zlib.crc32(body) if trailer is None else trailer
    return body + struct.pack('<I', crc & 0xFFFFFFFF)


def main():
    with open(sys.argv[1], 'wb') as out:
        out.write(package(json.loads(sys.argv[2])))


if __name__ == '__main__':
    main()
