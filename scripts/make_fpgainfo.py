#!/usr/bin/env python3
"""Writes the replayed board-information report src/service/test/fpgainfo: one
0x0a packet of a small chassis, the back board (one input board from slot 1,
one output board from slot 7, 60 Hz output vsync, a 60 Hz genlock
reference connected), an HDMI input board in
slot 1 (two ports, the first with a 1920x1080 60 Hz signal) and a 5G net-port
output board in slot 7."""
import json
import struct
import sys


def header(length, slot, status, chip_type, board_type, chip_idx, temp_word):
    rec = bytearray(length)
    struct.pack_into("<HHBxH", rec, 0, length, slot, status, chip_type)
    rec[8] = board_type
    rec[9] = chip_idx
    rec[10], rec[11] = 3, 1            # sub and main version
    struct.pack_into("<H", rec, 12, 0x0020)  # program length word
    rec[14] = 0x10
    struct.pack_into("<H", rec, 15, 0x0102)
    rec[17] = 0
    struct.pack_into("<H", rec, 18, temp_word)
    rec[20] = 0                        # PCB version 1
    return rec


TICKS_60HZ = 2083333                   # 125 MHz ticks of one 60 Hz frame


def back_board():
    rec = header(622, 0, 1, 0x0101, 241, 0, 0xA9F0)
    # Board counts and slot ranges (end slots exclusive).
    struct.pack_into("<HHHHHH", rec, 32, 1, 1, 2, 1, 7, 8)
    struct.pack_into("<H", rec, 44, 4)         # signal layers
    struct.pack_into("<H", rec, 50, 1)         # vsync source: slot 1, port 0
    struct.pack_into("<I", rec, 53, TICKS_60HZ)
    rec[65] = 1                                # a 60 Hz genlock reference
    struct.pack_into("<I", rec, 66, TICKS_60HZ)
    rec[584:588] = bytes([127, 255, 127, 255])  # no ambient sensors
    struct.pack_into("<I", rec, 618, TICKS_60HZ)  # output frame interval
    return rec


def input_board():
    rec = header(433, 1, 1, 0x0101, 17, 0, 0xAA1A)   # about 45 degrees, 12-bit sensor
    rec[21:29] = bytes([0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88])
    rec[32] = 2                        # port records
    rec[35] = 2                        # SerDes lanes
    for i, signal in enumerate((1, 0)):
        at = 40 + 96 * i
        rec[at] = 17                   # HDMI
        rec[at + 1] = i
        rec[at + 2] = signal
        struct.pack_into("<I", rec, at + 3, TICKS_60HZ if signal else 0)
        struct.pack_into("<HH", rec, at + 11, 1080 if signal else 0, 1920 if signal else 0)
        rec[at + 15] = 0x04 if signal else 0
        rec[at + 34] = 0x00            # BT.709
    rec[424] = 1
    struct.pack_into("<II", rec, 425, 1000, 2000)
    return rec


def output_board():
    rec = header(81, 7, 1, 0x0202, 131, 0, 0xA9F0)
    rec[32] = 8                        # net ports
    struct.pack_into("<I", rec, 38, 0x03)
    rec[62] = 2
    for i in range(2):
        struct.pack_into("<BIHH", rec, 63 + 9 * i, 1, 500 + i, 0, 0)
    return rec


def main(path):
    records = back_board() + input_board() + output_board()
    packet = bytearray(24)
    packet[6] = 0xF0
    packet[16] = 0x0A                  # report 0x0a
    packet[17] = 1                     # one packet
    packet[18] = 0                     # packet 0
    struct.pack_into("<H", packet, 22, len(records))
    packet += records
    with open(path, "w") as out:
        json.dump({"fpgaInfo": [list(packet)]}, out)
        out.write("\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/service/test/fpgainfo")
