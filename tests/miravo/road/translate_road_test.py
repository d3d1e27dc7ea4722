#!/usr/bin/env python3
"""Input-signal and dynamic-gamut requests over TCP against the running
service on the replayed chassis (an input board of type 17 in slot 1, a
net-port output board of type 131 in slot 7), with the FPGA frames they
cause read from the capture file that BEXON_FPGA_CAPTURE names."""

import json
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(SOURCE, 'tests', 'service', 'fpga'))
import fpga_capture  # noqa: E402
import picture_road_test as picture  # noqa: E402
import request_road_test as road  # noqa: E402

INPUT_SLOT = 1
INPUT_TYPE = 17
# A push of the receiving cards' colour to the output board (one chip, the
# default wall's cards on net ports 0 and 1): the colour-space batch is a
# switch off, a data frame per port and a switch on; the colour batch a
# switch off, a data frame and a switch on per port.
SPACE_FRAMES = 1 + 2 + 1
COLOUR_FRAMES = 3 * 2


def host_frame(command, payload):
    """A host command frame (0xFFFF in bytes 7 and 8)."""
    return struct.pack('<HBHHHB6s', command, 0, 16 + len(payload), 0, 0xFFFF, 0, bytes(6)) + payload


def queue(payload):
    """The output queue of a captured FPGA frame: its board's slot and type."""
    return struct.unpack_from('<H', payload, 1)[0], payload[6]


def field(number, value):
    """One varint field of a protobuf message."""
    return picture.varint(number << 3) + picture.varint(value & 0xFFFFFFFFFFFFFFFF)


class TranslateRoad(picture.PictureRoad):
    """The picture road's service, started with an FPGA capture."""

    test_exact_answers = None
    test_unanswered_requests = None
    test_picture_digest = None

    def setUp(self):
        self.capture = os.path.join(road.tempfile.mkdtemp(prefix='bexon-translate-road-'), 'fpga.pcapng')
        self.addCleanup(road.shutil.rmtree, os.path.dirname(self.capture), True)
        os.environ['BEXON_FPGA_CAPTURE'] = self.capture
        self.addCleanup(os.environ.pop, 'BEXON_FPGA_CAPTURE', None)
        super().setUp()

    def payloads(self):
        """The command payloads of the captured raw-Ethernet frames, in order,
        read while the service may still be writing the file."""
        if not os.path.exists(self.capture):
            return []
        return [p for link, p in fpga_capture.checked_payloads(self.capture, growing=True)
                if link == fpga_capture.LINK_ETHERNET]

    def wait_until(self, found):
        end = road.time.monotonic() + road.EVENT_WAIT
        while road.time.monotonic() < end:
            result = found()
            if result:
                return result
            road.time.sleep(0.05)
        return None

    def test_balance_reaches_its_chip(self):
        before = len(self.payloads())
        status, answer = self.bexon('call', 'CSetSignalBalance', json.dumps(
            {'slot_number': INPUT_SLOT, 'board_type': INPUT_TYPE, 'signal_index': 0, 'signal_type': 1,
             'balance_value': 12, 'de_emphasis': 7, 'output_swing': 1}), '--serial', str(0x90))
        self.assertEqual((status, answer), (0, {'op_result': 1}))

        def balance():
            return [p for p in self.payloads()[before:]
                    if p[16] == 0x2E and struct.unpack_from('<H', p, 1)[0] == INPUT_SLOT and p[6] == INPUT_TYPE]
        frames = self.wait_until(balance)
        self.assertTrue(frames, self.output()[-3000:])
        self.assertEqual(len(frames), 1)
        self.assertEqual(len(frames[0]), 69)
        # The port's entry: the balance, de-emphasis and swing 3 whatever was asked.
        self.assertEqual(frames[0][21:24], bytes([12, 3, 3]))

    def test_custom_gamut_resends_gamut_and_card_colour(self):
        # Layer 0 of output group 0 shows the input first (host command 0x1020):
        # the gamut is worked out from the input that layer shows.
        video = struct.pack('<HBBBBB', INPUT_SLOT, INPUT_TYPE, 0, INPUT_TYPE, 0, 0)
        self.client.send(host_frame(0x1020, bytes([0, 0]) + video))
        self.assertTrue(self.wait_for('groupIdx=0,layerIdx=0,slot=1,boardType=17'), self.output()[-3000:])
        before = len(self.payloads())
        status, answer = self.bexon('call', 'CSetCustomColorGamut', '{"rb": 24400000, "rx": 68000, "ry": 32000}',
                                    '--serial', str(0x91))
        self.assertEqual((status, answer), (0, {}))

        def codes():
            frames = self.payloads()[before:]
            gamut = next((i for i, p in enumerate(frames) if p[16] == 0x5C), None)
            if gamut is None:
                return None
            # The gamut goes to every slot of its board type (slot 0xFFFF),
            # which leaves after all that was queued before it for a slot of
            # that type: that type's frames after it are this push's, not
            # those of a push before that may still be leaving.
            frames = frames[gamut:]
            # The colour-space and colour batches leave through one board's
            # queue: order holds within a queue only.
            spaces = [p for p in frames if p[16] == 0x4B and p[6] == frames[0][6]]
            if not spaces:
                return None
            got = [p[16] for p in frames if queue(p) == queue(spaces[0]) and p[16] in (0x4B, 0x44)]
            return got if got.count(0x4B) >= SPACE_FRAMES and got.count(0x44) >= COLOUR_FRAMES else None
        got = self.wait_until(codes)
        self.assertTrue(got, self.output()[-3000:])
        # The whole colour-space batch goes before the colour batch.
        spaces = [i for i, code in enumerate(got) if code == 0x4B][:SPACE_FRAMES]
        colours = [i for i, code in enumerate(got) if code == 0x44][:COLOUR_FRAMES]
        self.assertLess(spaces[-1], colours[0], got)


if __name__ == '__main__':
    TranslateRoad.simulator_data = picture.take_simulator_data()
    road.main()
