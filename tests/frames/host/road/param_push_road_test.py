#!/usr/bin/env python3
"""The factory restore 0x0051 sent as an exact host frame over TCP to the
running service on the shipped chassis (back board, input board, net-port
output board): the push of the factory-reset mask read back from the FPGA
capture file that BEXON_FPGA_CAPTURE names, command by command in its
order, and the receiving-card matrices saved in a coefficient file."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..', '..', '..'))
sys.path.insert(0, os.path.join(SOURCE, 'tests', 'miravo', 'road'))
sys.path.insert(0, os.path.join(SOURCE, 'tests', 'frames', 'output', 'road'))
sys.path.insert(0, HERE)
import request_road_test as road  # noqa: E402
from fpga_capture_road_test import read_pcapng  # noqa: E402
import output_port_road_test as outport  # noqa: E402

# The commands of the factory-reset push in their order. The output side
# sends each target's frames in turn, and a batch (the layer batch, the
# receiving-card colour-space 0x4b and colour 0x44 batches, the net-port
# batch) ahead of single frames, so the capture keeps this order per target.
PUSH = [0x33, 0x34, 0x69, 0x2e, 0x45, 0x90, 0x91, 0x96, 0x39, 0x2c, 0x64, 0x81, 0x8c, 0x26, 0x5c, 0x4b, 0x44,
        0x6b, 0x4d, 0x35, 0x36, 0x38, 0x33, 0x34, 0x42, 0x41, 0x40, 0x3b, 0x46, 0xa0, 0x1b, 0x74, 0x4a, 0x82]
# Sent once to a target outside the batches.
ONCE = [c for c in PUSH if PUSH.count(c) == 1 and c not in (0x44, 0x4b, 0x4a)]
# What the push sends to all boards (slot 0x00F1); 0x81 goes only while a
# project is open, and the restore closes it.
ALL_BOARDS = [0x2c, 0x64, 0x26, 0x35, 0x33, 0x34, 0x42, 0x41, 0x40, 0x46, 0xa0, 0x74, 0x82]


def sent(packets):
    """(target, code) of each command outside the batches, the batches as
    'layers' and 'netports' (0x48 ... 0x49 of type 0 and 1)."""
    out, batch = [], None
    for p in packets:
        code = p[48]
        if code == 0x48:
            batch = 'layers' if p[50] == 0 else 'netports'
        elif code == 0x49:
            out.append((None, batch))
            batch = None
        elif batch is None:
            out.append(((p[33] | p[34] << 8, p[38]), code))
    return out


def runs(codes):
    """The codes with each run of one code kept once."""
    return [c for i, c in enumerate(codes) if i == 0 or codes[i - 1] != c]


class ParamPushRoad(outport.OutputPortRoad):
    """The output-port road's service set-up with the FPGA capture."""

    test_areas_layouts_and_prohibit_bytes = None

    def lan(self):
        if not os.path.exists(self.capture):
            return []
        return [p for t, p in read_pcapng(self.capture) if t == 1 and len(p) > 50]

    def coefficient_files(self):
        return [os.path.join(d, f) for d, _, files in os.walk(self.home) for f in files
                if f in ('coeffParam1', 'coeffParam2')]

    def test_factory_restore_pushes_its_groups_in_order(self):
        self.assertEqual(self.coefficient_files(), [])
        before = len(self.lan())
        self.clients[0].send(outport.host_frame(0x0051, 0, bytes(4)))
        self.assertTrue(self.wait_for('CHostToArmFrame005100 factory restore name'), self.output()[-3000:])

        def pushed():
            return sent(self.lan()[before:])

        def to_all():
            return runs([c for t, c in pushed() if t == (0x00F1, 0xF1) and c in PUSH])
        # The commands to the input board and the output board as well.
        others = {0x69, 0x2e, 0x45, 0x90, 0x91, 0x96, 0x39, 0x8c, 0x4b, 0x44, 0x6b, 0x4d, 0x36, 0x38, 0x3b, 0x1b, 0x4a}

        def missing():
            return others - {c for t, c in pushed() if t is not None}
        self.assertTrue(self.wait_until(lambda: 0x82 in to_all() and not missing()),
                        (to_all(), [hex(c) for c in missing()]))
        self.assertEqual(to_all()[:to_all().index(0x82) + 1], ALL_BOARDS)
        items = pushed()
        batches = [c for t, c in items if t is None]
        self.assertEqual(batches[:2], ['layers', 'netports'])
        # Each target's single commands in the push's order.
        for target in {t for t, _ in items if t is not None}:
            firsts = []
            for t, c in items:
                if t == target and c in ONCE and c not in firsts:
                    firsts.append(c)
            self.assertEqual(firsts, sorted(firsts, key=PUSH.index), (target, [hex(c) for c in firsts]))
        self.assertNotEqual(self.coefficient_files(), [])


if __name__ == '__main__':
    road.main()
