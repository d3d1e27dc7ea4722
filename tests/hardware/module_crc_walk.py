#!/usr/bin/env python3
"""Checks the module blocks of receiving-card module replies (FPGA reports
0xEE): in every file, each of the 16 blocks of BLOCK bytes at byte 78 +
BLOCK * m has at byte 846 + 4 m the zlib CRC-32 of the block followed by
zero bytes up to 252 bytes, and the receiver index (big-endian at 44) is
the file's position in the list.

usage: module_crc_walk.py BLOCK FILE...
"""
import struct
import sys
import zlib


def main():
    size = int(sys.argv[1])
    for index, path in enumerate(sys.argv[2:]):
        data = open(path, "rb").read()
        if data[16] != 0xEE or data[23] != 0x05 or data[37] != 0x08:
            sys.exit(f"{path}: not a card reply report")
        (receiver,) = struct.unpack_from(">H", data, 44)
        if receiver != index:
            sys.exit(f"{path}: receiver index {receiver}, expected {index}")
        for m in range(16):
            block = data[78 + size * m : 78 + size * (m + 1)]
            (stored,) = struct.unpack_from("<I", data, 846 + 4 * m)
            wanted = zlib.crc32(block + bytes(252 - size))
            if stored != wanted:
                sys.exit(f"{path}: module {m} CRC {stored:#010x}, zlib gives {wanted:#010x}")
    print("ok")


main()
