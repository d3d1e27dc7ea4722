#!/usr/bin/env python3
"""Input-signal and colour-processing requests over TCP against the running
service: exact answer frames, the five requests without answer, and a whole
3D LUT table sent in two packs; answers decoded by protoc."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import picture_road_test as picture  # noqa: E402
import request_road_test as road  # noqa: E402

# Input 16, 27, 0, 0, 1 as a request's first five fields (zeros left out).
KEYS = bytes.fromhex('08 10 10 1B 28 01')


def sync_answer(ids, serial, payload):
    """The one answer frame, as hex, of a sync answer with this payload (hex)."""
    body = bytes.fromhex(payload)
    head = bytes([0xF6, 0, 0, 19 + len(body), 0, 0, 0, 0, 1]) + bytes(ids) + bytes([serial, 0, 1, 0, 0, 0])
    return (head + body + bytes([sum(head + body) & 0xFF])).hex()


class InputColorRoad(picture.PictureRoad):
    """The picture road's service set-up; its own cases run in its own test."""

    test_exact_answers = None
    test_unanswered_requests = None
    test_picture_digest = None

    def test_exact_input_answers(self):
        request = ('02 00 00 32 00 00 00 FF FF 00 00 00 00 00 02 00 05 01 02 71 00 00 00 00 01 00 00 00 21 00 00 00 '
                   '08 10 10 1B 28 01 38 80 0F 40 B8 08 48 EA 2E 50 02 B4')
        payload = self.exact(request,
                             'F6 00 00 1B 00 00 00 00 01 05 01 02 71 00 01 00 00 00 08 05 10 01 18 02 20 01 E5')
        self.assertEqual(self.decode(payload), {'original_op_mainframe': '5', 'original_op_subframe': '1',
                                                'original_op_grandframe': '2', 'op_result': '1'})
        # Sync payload and its checksum as the answers must carry them.
        for serial, ids, body, tail in [(0x72, (5, 1, 9), KEYS + b'\x30\x05', ('08 05 10 01 18 09', 0xD1)),
                                        (0x73, (5, 1, 11), KEYS, ('08 05 10 01 18 0B', 0xD6)),
                                        (0x76, (5, 3, 4), b'\x08\x01', ('08 05 10 03 18 04', 0xCF))]:
            with self.subTest(ids=ids):
                want = sync_answer(ids, serial, tail[0])
                self.assertEqual(int(want[-2:], 16), tail[1])
                payload = self.exact(picture.frame(*ids, serial, body).hex(), want)
                self.assertEqual(self.decode(payload).get('op_result', '0'), '0')

    def test_requests_without_answer(self):
        point = b'\x12\x12\x09' + bytes(8) + b'\x11' + bytes(7) + b'\x40'
        for serial, ids, body in [(0x80, (5, 1, 8), KEYS + b'\x30\x02'), (0x81, (5, 4, 2), b'\x08\x02'),
                                  (0x82, (5, 4, 4), b'\x08\x01' + point), (0x83, (5, 4, 5), b'\x08\x01\x12\x01\x05'),
                                  (0x84, (5, 4, 6), (b'\x0a' + point[1:]) * 2)]:
            self.client.send(picture.frame(*ids, serial, body))
        self.assertEqual(self.client.answers(wait=1.0), [])
        # The next request is answered, under its own serial.
        self.exact(picture.frame(5, 4, 1, 0x85, b'\x08\x01').hex(),
                   sync_answer((5, 4, 1), 0x85, '08 05 10 04 18 01 20 01'))
        log = self.operation_log()
        for name in ['SetSignalColorspace', 'SetCurCurvesType', 'SetCurvesPosition', 'SetCurvesTable',
                     'SetReferencesPosition', 'SetColorCurvesEnable']:
            self.assertIn('CMiravoHelper/' + name + '\n', log)

    def test_whole_lut_table_in_two_packs(self):
        # 4912 entries of red_pos 0x0FFF0 are some 29 KB: two packs. One short
        # of a whole table is refused; a whole one is taken, entry by entry.
        def table(count):
            return json.dumps({'cube_pos_infos': [{'red_pos': 0x0FFF0}] * count}).encode()
        status, answer = self.bexon('call', 'CSet3DLUTTable', '-', '--serial', str(0x74), body=table(4912))
        self.assertEqual((status, answer), (1, {'op_result': 0}))
        before = self.operation_log().count('\n')
        status, answer = self.bexon('call', 'CSet3DLUTTable', '-', '--serial', str(0x75), body=table(4913))
        self.assertEqual((status, answer), (0, {'op_result': 1}))
        self.assertEqual(self.operation_log().count('\n') - before, 14740)
        self.assertIn('3d lut subType\x05', self.output())


if __name__ == '__main__':
    road.main()
