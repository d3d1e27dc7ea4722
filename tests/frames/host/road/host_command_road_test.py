#!/usr/bin/env python3
"""Input-source commands sent as exact host frames over TCP and over UDP to
the running service on a fixture chassis (an HDMI input board, type 0x11,
in slot 2): the size error, the info line, no answer, and the stored name read
back through the status read-back 0x0001; an output group's name the same
way."""

import importlib.util
import json
import os
import struct
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..', '..', '..'))
sys.path.insert(0, os.path.join(SOURCE, 'tests', 'miravo', 'road'))
import request_road_test as road  # noqa: E402


def chassis_module():
    spec = importlib.util.spec_from_file_location('make_fpgainfo', os.path.join(SOURCE, 'scripts', 'make_fpgainfo.py'))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def fixture_chassis(path):
    """The small chassis with its input board moved to slot 2."""
    chassis = chassis_module()
    back = chassis.back_board()
    struct.pack_into('<HHHHHH', back, 32, 1, 1, 3, 2, 7, 8)
    board = chassis.input_board()
    struct.pack_into('<H', board, 2, 2)
    assert board[8] == 0x11
    records = back + board + chassis.output_board()
    packet = bytearray(24)
    packet[6] = 0xF0
    packet[16] = 0x0A
    packet[17] = 1
    struct.pack_into('<H', packet, 22, len(records))
    packet += records
    with open(path, 'w') as out:
        json.dump({'fpgaInfo': [list(packet)]}, out)


def header(command, sub, length):
    return struct.pack('<HBHHHB6s', command, sub, length, 0, 0xFFFF, 0, bytes(6))


def name_frame(payload_size, name):
    """0x0401 for slot 2, type 0x11, index 0, video type 0x11, port 0."""
    payload = struct.pack('<HBBBB', 2, 0x11, 0, 0x11, 0) + name.ljust(64, b'\0')
    payload = payload[:payload_size].ljust(payload_size, b'\0')
    return header(0x0401, 0, 16 + len(payload)) + payload


def status_frame():
    """0x0001 block 0x01 (input names) for the board in slot 2 of type 0x11."""
    data = bytearray(0x1a)
    data[6] = 0x01
    data[0x12] = 1
    struct.pack_into('<HB', data, 0x16, 2, 0x11)
    return header(0x0001, 0, 16 + len(data)) + bytes(data)


INFO = 'slot=0x02, boardType=0x11, boardIdx=0x00, videoType=0x11, videoIdx=0x00, name=Cam1'


class HostCommandRoad(road.RequestRoad):
    """The request road's service set-up over the fixture chassis."""

    test_before_second_stage_nothing_is_answered = None
    test_after_second_stage_and_exit = None

    def setUp(self):
        folder = tempfile.mkdtemp(prefix='bexon-host-road-')
        self.addCleanup(lambda: __import__('shutil').rmtree(folder, True))
        road.ARGS.fpgainfo = os.path.join(folder, 'fpgainfo')
        fixture_chassis(road.ARGS.fpgainfo)
        self.start(with_test_file=True)
        self.assertTrue(self.wait_for('CMiravoHelper/InitFinished ready marker'), self.output())

    def names(self, client):
        """The name records of the status answer: (key bytes, name bytes) per port."""
        client.send(status_frame())
        frames = client.answers(expected=1)
        self.assertEqual(len(frames), 1, client.kind)
        frame = frames[0]
        self.assertEqual(frame[0], 0xF1, frame.hex())
        block = frame[8:]
        self.assertEqual(block[:4], b'\xab\xab\xab\xab')
        count = struct.unpack_from('<H', block, 12)[0]
        records = [block[32 + 72 * i:32 + 72 * (i + 1)] for i in range(count)]
        return {(r[0] | r[1] << 8, r[2], r[4], r[5]): r[8:72] for r in records}

    def test_name_over_tcp_and_udp(self):
        tcp, udp = self.clients
        for client, before in [(tcp, b'Tcp0'), (udp, b'Udp0')]:
            with self.subTest(client.kind):
                # Another name first, over TCP, so the step below is seen to store.
                tcp.send(name_frame(70, before))
                self.assertEqual(self.names(tcp)[(2, 0x11, 0x11, 0)], before + bytes(60))

                errors = self.output().count('CHostToArmFrame040100 bufferSize is over')
                infos = self.output().count(INFO)
                client.send(name_frame(69, b'Cam1'))
                self.assertTrue(self.wait_for_count('CHostToArmFrame040100 bufferSize is over', errors + 1))
                client.send(name_frame(70, b'Cam1'))
                self.assertTrue(self.wait_for_count(INFO, infos + 1), self.output()[-2000:])
                # Neither frame is answered: the first frame back is the status answer.
                names = self.names(client)
                self.assertEqual(names[(2, 0x11, 0x11, 0)], bytes.fromhex('43616D31') + bytes(60))
                self.assertEqual(self.output().count(INFO), infos + 1)
                self.assertEqual(self.output().count('CHostToArmFrame040100 bufferSize is over'), errors + 1)

    def test_group_name_reads_back_in_its_status_block(self):
        tcp = self.clients[0]
        name = bytes.fromhex('70100051000000FFFF00') + bytes(6) + bytes.fromhex('0041424344') + bytes(60)
        status = bytes.fromhex('01000024000000FFFF00') + bytes(6) + bytes.fromhex('00000000000038') + bytes(11) + b'\x01\x00'
        expected = (bytes.fromhex('F100006C00000000') + bytes.fromhex('ABABABAB38006400440000000100')
                    + bytes(18) + bytes.fromhex('0041424344') + bytes(63))
        line = 'groupIdx=0,,name=ABCD'
        infos = self.output().count(line)
        for sent in range(1, 3):
            # The second, equal frame changes nothing.
            tcp.send(name)
            self.assertTrue(self.wait_for_count(line, infos + sent), self.output()[-2000:])
            tcp.send(status)
            frames = tcp.answers(expected=1)
            self.assertEqual(len(frames), 1)
            self.assertEqual(bytes(frames[0]), expected, bytes(frames[0]).hex())

    def wait_for_count(self, text, count):
        end = road.time.monotonic() + road.EVENT_WAIT
        while road.time.monotonic() < end:
            if self.output().count(text) >= count:
                return True
            road.time.sleep(0.05)
        return False


if __name__ == '__main__':
    road.main()
