#!/usr/bin/env python3
"""The seam crosshair and the beacon switch-off sent over TCP to the running
service on the replayed chassis (a net-port output board of type 131 in slot
7); the FPGA frames they become read from the pcapng capture that
BEXON_FPGA_CAPTURE names."""

import os
import shutil
import struct
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..', 'frames', 'output', 'road'))
import picture_road_test as picture  # noqa: E402
import request_road_test as road  # noqa: E402
import fpga_capture_road_test as capture_road  # noqa: E402

CONTEXT = 32  # raw-socket context before the command payload
BOARD_TYPE = 131


class RcvCardCaptureRoad(picture.PictureRoad):
    """The picture road's service, its FPGA frames captured."""

    test_exact_answers = None
    test_unanswered_requests = None
    test_picture_digest = None
    # Polls a finder until it finds something, within the event wait.
    wait_until = capture_road.CaptureRoad.wait_for

    def setUp(self):
        folder = tempfile.mkdtemp(prefix='bexon-rcvcard-capture-')
        self.addCleanup(shutil.rmtree, folder, True)
        self.capture = os.path.join(folder, 'fpga.pcapng')
        os.environ['BEXON_FPGA_CAPTURE'] = self.capture
        try:
            super().setUp()
        finally:
            del os.environ['BEXON_FPGA_CAPTURE']

    def payloads(self, command):
        """The FPGA payloads of that command code captured so far."""
        if not os.path.exists(self.capture):
            return []
        return [p[CONTEXT:] for t, p in capture_road.read_pcapng(self.capture)
                if t == 1 and len(p) > CONTEXT + 16 and p[CONTEXT + 16] == command]

    def beacons(self):
        """(slot, board type, port, card, on) of the tunnelled beacon packets."""
        found = []
        for p in self.payloads(0xCC):
            card = p[23:]
            if len(card) > 6 and card[0] == 0x33 and card[5] == 2:
                found.append((struct.unpack_from('<H', p, 1)[0], p[6], struct.unpack_from('<H', p, 17)[0],
                              struct.unpack_from('>H', card, 3)[0], card[6]))
        return found

    def test_crosshair_and_beacon_off_reach_the_fpga(self):
        # (7,4,3): never answered; the output FPGA gets the trimming command.
        crosshair = bytes.fromhex('08 01 10 64 18 0A 20 14 28 01 30 C8 01 38 1E 40 28')
        self.client.send(picture.frame(7, 4, 3, 0x51, crosshair))
        self.assertEqual(self.client.answers(wait=1.0), [])
        self.assertTrue(self.wait_until(lambda: self.payloads(0x61)), self.output()[-3000:])
        trimming = self.payloads(0x61)
        self.assertEqual(len(trimming), 1)
        self.assertEqual(trimming[0][30:44].hex(' '), '01 c8 00 01 64 00 0a 00 14 00 1e 00 28 00')

        # (6,1,2): answered 1; one beacon-off command to every card behind
        # every port of the one output board type.
        self.assertEqual(self.result(6, 1, 2, 0x52, b''), '1')
        self.assertTrue(self.wait_until(self.beacons), self.output()[-3000:])
        self.assertEqual(self.beacons(), [(0xFFFF, BOARD_TYPE, 0xFFFF, 0xFFFF, 0)])


if __name__ == '__main__':
    road.main()
