#!/usr/bin/env python3
"""Picture settings of the current project over TCP: test pattern, blackout
fade time, global colour and the refused scaler requests, against the
running service; answers decoded by protoc."""

import base64
import hashlib
import json
import os
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import request_road_test as road  # noqa: E402

SLICE = 16000  # payload bytes per pack of a long request (frames are at most 16384 bytes)


def frame(main, sub, grand, serial, payload=b'', count=1, index=0):
    """A request frame as the desktop application sends it (0xFFFF in bytes 7 and 8)."""
    n = 16 + 16 + len(payload) + 1
    head = struct.pack('<HBH2s2s5sH', 0x0002, 0, n, bytes(2), b'\xff\xff', bytes(5), 2)
    pack = struct.pack('<BBBH3sHHH2s', main, sub, grand, serial, bytes(3), count, index, 16 + len(payload), bytes(2))
    body = head + pack + payload
    return body + bytes([sum(body) & 0xFF])


def frames(main, sub, grand, serial, payload):
    """A request cut into packs of SLICE bytes."""
    slices = [payload[i:i + SLICE] for i in range(0, len(payload), SLICE)] or [b'']
    return [frame(main, sub, grand, serial, s, len(slices), i) for i, s in enumerate(slices)]


def varint(value):
    out = b''
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out += bytes([byte | 0x80])
        else:
            return out + bytes([byte])


def take_simulator_data():
    """The folder after --simulator-data, taken off the arguments."""
    at = sys.argv.index('--simulator-data')
    folder = sys.argv[at + 1]
    del sys.argv[at:at + 2]
    return folder


def pictures(*elements):
    """CImportPicture with these file_datas elements."""
    return b''.join(b'\x0a' + varint(len(e)) + e for e in elements)


class PictureRoad(road.RequestRoad):
    """Starts its own service after a detection; the inherited cases run in
    the request road's own test."""

    test_before_second_stage_nothing_is_answered = None
    test_after_second_stage_and_exit = None
    # The simulator's default data to start with (its folder), or none.
    simulator_data = None

    def setUp(self):
        self.start(with_test_file=True, simulator_data=self.simulator_data)
        self.assertTrue(self.wait_for('CMiravoHelper/InitFinished ready marker'), self.output())
        self.client = self.clients[0]
        self.detect_serial = 0x40
        self.detect()

    def detect(self):
        """The basic detection answer's payload, joined from its frames."""
        self.detect_serial += 1
        self.client.send(frame(1, 1, 0, self.detect_serial))
        got = self.client.answers(expected=1)
        self.assertTrue(got)
        _, _, count, _, payload = road.split_answer(got[0])
        if count > 1:
            got += self.client.answers(expected=count - len(got))
            payload = b''.join(road.split_answer(f)[4] for f in got)
        return payload

    def image_md5(self):
        status, basic = self.bexon('call', '1,1')
        self.assertEqual(status, 0)
        return basic['prj_check_info']['test_image_md5']

    def import_picture(self, serial, *pictures):
        """(5,7,4) by bexon: the picture's bytes as base64 JSON; its op_result."""
        body = json.dumps({'file_datas': [base64.b64encode(p).decode() for p in pictures]}).encode()
        status, answer = self.bexon('call', 'CImportPicture', '-', '--serial', str(serial), body=body)
        self.assertIn(status, (0, 1))
        return answer['op_result']

    def exact(self, request_hex, answer_hex):
        self.client.send(bytes.fromhex(request_hex))
        got = self.client.answers(expected=1)
        self.assertEqual([f.hex() for f in got], [answer_hex.replace(' ', '').lower()])
        return road.split_answer(got[0])[4]

    def result(self, main, sub, grand, serial, payload):
        for f in frames(main, sub, grand, serial, payload):
            self.client.send(f)
        got = self.client.answers(expected=1)
        self.assertEqual(len(got), 1, self.output()[-3000:])
        ids, got_serial, _, _, answer = road.split_answer(got[0])
        self.assertEqual((ids, got_serial), ((main, sub, grand), serial))
        return self.decode(answer).get('op_result', '0')

    def operation_log(self):
        for folder, _, names in os.walk(self.home):
            if 'miravo.log' in names:
                with open(os.path.join(folder, 'miravo.log'), 'rb') as f:
                    return f.read().decode('utf-8', 'replace')
        return ''

    def test_exact_answers(self):
        request = ('02 00 00 23 00 00 00 FF FF 00 00 00 00 00 02 00 05 08 01 51 00 00 00 00 01 00 00 00 '
                   '12 00 00 00 08 05 A4')
        self.assertEqual(frame(5, 8, 1, 0x51, b'\x08\x05'), bytes.fromhex(request))
        payload = self.exact(request,
                             'F6 00 00 1B 00 00 00 00 01 05 08 01 51 00 01 00 00 00 08 05 10 08 18 01 20 01 D1')
        self.assertEqual(self.decode(payload), {'original_op_mainframe': '5', 'original_op_subframe': '8',
                                                'original_op_grandframe': '1', 'op_result': '1'})
        self.assertTrue(any(line.endswith('CMiravoHelper/SetBlackoutFadeTime')
                            for line in self.operation_log().split('\n')), self.operation_log())
        # The same with an empty payload: a fade time of 0, answered the same way.
        self.exact(frame(5, 8, 1, 0x52).hex(), 'F6 00 00 1B 00 00 00 00 01 05 08 01 52 00 01 00 00 00 08 05 10 08 18 01 20 01 D2')
        for serial, ids, body, tail in [(0x53, (5, 8, 2), b'\x08\x05', '08 05 10 08 18 02 B2'),
                                        (0x54, (5, 6, 1), b'\x08\x01', '08 05 10 06 18 01 AD'),
                                        (0x55, (5, 9, 3), b'\x08\xdc\x01', '08 05 10 09 18 03 20 01 DB'),
                                        (0x56, (5, 9, 10), b'\x08\x01', '08 05 10 09 18 0A C7'),
                                        (0x57, (5, 7, 4), pictures(b'ab', b'cd'), '08 05 10 07 18 04 B8')]:
            with self.subTest(ids=ids):
                tail_bytes = bytes.fromhex(tail)
                head = bytes([0xF6, 0, 0, 18 + len(tail_bytes), 0, 0, 0, 0, 1]) + bytes(ids) + bytes([serial, 0, 1, 0, 0, 0])
                self.exact(frame(*ids, serial, body).hex(), (head + tail_bytes).hex())

    def test_unanswered_requests(self):
        # (5,7,3) and (5,7,5) send nothing; the request after them is answered.
        self.client.send(frame(5, 7, 3, 0x60, b'\x08\xff\x07'))
        self.client.send(frame(5, 7, 5, 0x61, b'\x08\x01'))
        self.assertEqual(self.client.answers(wait=1.0), [])
        self.assertEqual(self.result(5, 8, 1, 0x62, b'\x08\x05'), '1')

    def test_picture_digest(self):
        small = os.urandom(1000)
        self.assertEqual(self.import_picture(0x70, small), 1)
        self.assertEqual(self.image_md5(), hashlib.md5(small).hexdigest())
        largest = os.urandom(8388607)
        self.assertEqual(self.import_picture(0x71, largest), 1)
        self.assertEqual(self.image_md5(), hashlib.md5(largest).hexdigest())
        # One byte more is refused and leaves the stored picture.
        self.assertEqual(self.import_picture(0x72, bytes(8388608)), 0)
        self.assertEqual(self.image_md5(), hashlib.md5(largest).hexdigest())
        status, answer = self.bexon('call', 'CClearCustomPicture', '--serial', str(0x73))
        self.assertEqual((status, answer), (0, {'op_result': 1}))
        self.assertEqual(self.image_md5(), 'd41d8cd98f00b204e9800998ecf8427e')


if __name__ == '__main__':
    road.main()
