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

# The groups of the factory-reset push, in order; 'layers' and 'netports'
# are the two batches (0x48 ... 0x49 of type 0 and 1), the layer batch's
# chip frames of low delay and vertical sync going at once, before it. 0x81
# goes only while a project is open: the restore closes it.
PUSH = [0x33, 0x34, 'layers', 0x69, 0x2e, 0x45, 0x90, 0x91, 0x96, 0x39, 0x2c, 0x64, 0x81, 0x8c, 0x26, 0x5c, 0x4b, 0x44,
        0x6b, 0x4d, 0x35, 0x36, 0x38, 0x33, 0x34, 0x42, 0x41, 0x40, 0x3b, 0x46, 0xa0, 0x1b, 0x74, 0x4a, 0x82,
        'netports']
CODES = {c for c in PUSH if isinstance(c, int)}


def groups(packets):
    """The push's commands in the order sent: a batch as one name, a run of
    one command as one entry, other commands left out."""
    out, batch = [], None
    for p in packets:
        code = p[48]
        if code == 0x48:
            batch = 'layers' if p[50] == 0 else 'netports'
            continue
        if code == 0x49:
            if batch is not None and (not out or out[-1] != batch):
                out.append(batch)
            batch = None
            continue
        if batch is None and code in CODES and (not out or out[-1] != code):
            out.append(code)
    return out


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
        tcp = self.clients[0]
        tcp.send(outport.host_frame(0x0051, 0, bytes(4)))
        self.assertTrue(self.wait_for('CHostToArmFrame005100 factory restore name'), self.output()[-3000:])

        def pushed():
            return groups(self.lan()[before:])
        self.assertTrue(self.wait_until(lambda: 'netports' in pushed()), [hex(c) if isinstance(c, int) else c
                                                                          for c in pushed()])
        want = [c for c in PUSH if c != 0x81]
        got = pushed()
        self.assertEqual(got, want, ' '.join(hex(c) if isinstance(c, int) else c for c in got))
        self.assertNotEqual(self.coefficient_files(), [])


if __name__ == '__main__':
    road.main()
