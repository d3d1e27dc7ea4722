#!/usr/bin/env python3
"""The error-rate reset, host command 0x005E sent over TCP to the running
service on the replayed chassis (an input board of type 17 with one FPGA chip
of type 0x0101 in slot 1, a net-port output board of type 131 with one chip
in slot 7): its 0x3c frames read from the capture file that
BEXON_FPGA_CAPTURE names."""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import output_port_road_test as outport  # noqa: E402

CONTEXT = 32  # raw-socket context before the command payload


def target(frame):
    """(slot, board type, chip type, chip index) of a command's header."""
    p = frame[CONTEXT:]
    return struct.unpack_from('<H', p, 1)[0], p[6], p[7], p[8]


class ErrorRateRoad(outport.OutputPortRoad):
    """The output-port road's service with its FPGA capture."""

    test_areas_layouts_and_prohibit_bytes = None

    def test_reset_reaches_all_boards_then_every_chip(self):
        self.assertEqual(self.frames(0x3c), [])
        self.clients[0].send(outport.host_frame(0x005E, 0, b''))
        # Sorted (the output thread sends to different targets in rounds of its
        # own): all boards, the FPGA chip of the input board type, the chip of
        # the output board type.
        expected = [(0x00F1, 0xF1, 0, 0), (0xFFFF, 17, 0x01, 0), (0xFFFF, 131, 0, 0)]
        self.assertTrue(self.wait_until(lambda: len(self.frames(0x3c)) >= len(expected)), self.output()[-3000:])
        frames = self.frames(0x3c)
        self.assertEqual(sorted(target(f) for f in frames), expected)
        for frame in frames:
            self.assertEqual(len(frame), 64, frame.hex(' '))
            payload = frame[CONTEXT:]
            self.assertEqual(payload[0], 1)
            self.assertEqual(struct.unpack_from('<H', payload, 14)[0], 5)
            self.assertEqual(payload[17:CONTEXT], bytes(CONTEXT - 17))
        # A second reset sends the same frames once more.
        self.clients[0].send(outport.host_frame(0x005E, 0, b''))
        self.assertTrue(self.wait_until(lambda: len(self.frames(0x3c)) >= 2 * len(expected)),
                        self.output()[-3000:])
        self.assertEqual(sorted(target(f) for f in self.frames(0x3c)), sorted(expected * 2))


if __name__ == '__main__':
    outport.road.main()
