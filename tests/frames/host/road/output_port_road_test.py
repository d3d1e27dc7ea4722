#!/usr/bin/env python3
"""Output-port commands sent as exact host frames over TCP to the running
service on the replayed chassis (a net-port output board, type 131, in slot
7): the size errors, the area read back through the status read-back 0x0001
block 0xa2, and the FPGA frames of the pushes read from the capture file that
BEXON_FPGA_CAPTURE names."""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..', '..', '..'))
sys.path.insert(0, os.path.join(SOURCE, 'tests', 'miravo', 'road'))
sys.path.insert(0, os.path.join(SOURCE, 'tests', 'frames', 'output', 'road'))
import request_road_test as road  # noqa: E402
from fpga_capture_road_test import read_pcapng  # noqa: E402

SLOT = 7
BOARD_TYPE = 131
# The queues (slot, board type) of a net-port batch: the batch markers and
# the areas go to every board, the layouts to the board's slot and to every
# slot of its type.
BATCH_QUEUES = {(0x00F1, 0xF1), (SLOT, BOARD_TYPE), (0xFFFF, BOARD_TYPE)}


def header(command, sub, length):
    return struct.pack('<HBHHHB6s', command, sub, length, 0, 0xFFFF, 0, bytes(6))


def host_frame(command, sub, payload):
    return header(command, sub, 16 + len(payload)) + payload


def queue(packet):
    """The output queue of a captured frame: its board's slot and type."""
    return struct.unpack_from('<H', packet, 33)[0], packet[38]


def status_a2():
    """0x0001 block 0xa2 (net-port areas) for the board in slot 7."""
    data = bytearray(0x1a)
    data[6] = 0xa2
    data[0x12] = 1
    struct.pack_into('<HB', data, 0x16, SLOT, BOARD_TYPE)
    return host_frame(0x0001, 0, bytes(data))


class OutputPortRoad(road.RequestRoad):
    """The request road's service set-up with the FPGA capture."""

    test_before_second_stage_nothing_is_answered = None
    test_after_second_stage_and_exit = None

    def setUp(self):
        self.capture = os.path.join(road.tempfile.mkdtemp(prefix='bexon-outport-road-'), 'fpga.pcapng')
        self.addCleanup(road.shutil.rmtree, os.path.dirname(self.capture), True)
        os.environ['BEXON_FPGA_CAPTURE'] = self.capture
        self.addCleanup(os.environ.pop, 'BEXON_FPGA_CAPTURE', None)
        self.start(with_test_file=True)
        self.assertTrue(self.wait_for('CMiravoHelper/InitFinished ready marker'), self.output())

    def frames(self, code):
        if not os.path.exists(self.capture):
            return []
        return [p for t, p in read_pcapng(self.capture) if t == 1 and len(p) > 50 and p[48] == code]

    def batches(self):
        """Net-port batch starts: command 0x48 of batch type 1."""
        return [p for p in self.frames(0x48) if p[50] == 1]

    def batch_codes(self):
        """The command codes inside each net-port batch (0x48 to 0x49 of
        batch type 1), in capture order: the frames of the batch's queues,
        since a frame of another board is none of the batch's."""
        batches, current = [], None
        if not os.path.exists(self.capture):
            return batches
        for t, p in read_pcapng(self.capture):
            if t != 1 or len(p) <= 50 or queue(p) not in BATCH_QUEUES:
                continue
            if p[48] == 0x48 and p[50] == 1:
                current = []
            elif p[48] == 0x49 and p[50] == 1 and current is not None:
                batches.append(current)
                current = None
            elif current is not None:
                current.append(p[48])
        return batches

    def wait_until(self, found):
        end = road.time.monotonic() + road.EVENT_WAIT
        while road.time.monotonic() < end:
            if found():
                return True
            road.time.sleep(0.05)
        return False

    def areas(self, client):
        """Port index -> the 17 area bytes of the status answer."""
        client.send(status_a2())
        frames = client.answers(expected=1)
        self.assertEqual(len(frames), 1)
        block = frames[0][8:]
        self.assertEqual(block[:4], b'\xab\xab\xab\xab')
        count = struct.unpack_from('<H', block, 12)[0]
        records = [block[32 + 24 * i:32 + 24 * (i + 1)] for i in range(count)]
        return {struct.unpack_from('<H', r, 5)[0]: bytes(r[7:24]) for r in records}

    def test_areas_layouts_and_prohibit_bytes(self):
        tcp = self.clients[0]
        area = struct.pack('<IIII', 0x100, 0x50, 0x400, 0x100)
        tcp.send(host_frame(0x0b30, 0, struct.pack('<H', 0) + area[:15]))
        self.assertTrue(self.wait_for('CHostToArmFrame0b3000 bufferSize is over'), self.output()[-3000:])
        before = len(self.batches())

        tcp.send(host_frame(0x0b30, 0, struct.pack('<H', 0) + area))
        self.assertEqual(self.areas(tcp)[0], area + b'\0')
        self.assertIn('portIdx=0x00, x=0x100, y=0x50, width=0x400, height=0x100', self.output())
        self.assertTrue(self.wait_until(lambda: len(self.batches()) == before + 1), self.output()[-3000:])
        # The same area again changes nothing and pushes nothing.
        tcp.send(host_frame(0x0b30, 0, struct.pack('<H', 0) + area))

        layout = struct.pack('<HB', 1, 0) + b'\0\0' + struct.pack('<H', 3) + b'\0\0\0' + bytes(range(30))
        tcp.send(host_frame(0x0b33, 0, layout[:39]))
        self.assertTrue(self.wait_for('CHostToArmFrame0b3300 bufferSize is over'), self.output()[-3000:])
        self.assertIn('portIdx=0x01, flag=0,recCardCnt=3', self.output())
        tcp.send(host_frame(0x0b33, 0, layout))
        # The layout's batch leaves after any the second area would have sent:
        # once it is there, the batch before it is the first area's.
        # A batch counts once its end frame is in the capture too.
        self.assertTrue(self.wait_until(lambda: len(self.batch_codes()) >= before + 2), self.output()[-3000:])
        self.assertEqual(len(self.batches()), before + 2)
        area_batch, next_batch = self.batch_codes()[before:]
        self.assertEqual(area_batch, [0x21] + [0x37] * 10)
        self.assertNotIn(0x21, next_batch, 'the repeated area pushed a batch')
        self.assertEqual(next_batch, [0x8A, 0x8A], 'the port\'s layout, then the switch')

        prohibits = len(self.frames(0x38))
        tcp.send(host_frame(0x0b34, 3, struct.pack('<H', 3) + b'\x05' + bytes(9)))
        self.assertTrue(self.wait_until(lambda: len(self.frames(0x38)) > prohibits), self.output()[-3000:])
        frame = self.frames(0x38)[-1]
        self.assertEqual(frame[32 + 29] & 0x07, 0x05, frame.hex(' '))
        self.assertEqual(len(self.frames(0x38)), prohibits + 1)


if __name__ == '__main__':
    road.main()
