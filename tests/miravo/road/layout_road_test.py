#!/usr/bin/env python3
"""Wall layout and signal-layer requests over TCP against the running
service: exact answer frames, the rows that are never answered and the
group log lines."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import picture_road_test as picture  # noqa: E402

LAYER = b'0123ABCD-0000-1111-2222333344440002'
GROUP = b'0123ABCD-0000-1111-2222333344440003'


def field(number, value):
    """One length-delimited protobuf field."""
    return bytes([number << 3 | 2]) + picture.varint(len(value)) + value


def answer_frame(ids, serial, tail):
    """A sync answer frame; tail is the payload and the checksum."""
    return bytes([0xF6, 0, 0, 18 + len(tail), 0, 0, 0, 0, 1]) + bytes(ids) + bytes([serial, 0, 1, 0, 0, 0]) + tail


class LayoutRoad(picture.PictureRoad):
    """The picture road's service set-up; its own cases run in its own test."""

    test_exact_answers = None
    test_unanswered_requests = None
    test_picture_digest = None

    def test_layout_answers(self):
        request = ('02 00 00 4E 00 00 00 FF FF 00 00 00 00 00 02 00 05 0D 01 A1 00 00 00 00 01 00 00 00 3D 00 00 00 '
                   '0A 23 30 31 32 33 41 42 43 44 2D 30 30 30 30 2D 31 31 31 31 2D 32 32 32 32 33 33 33 33 34 34 34 34 '
                   '30 30 30 32 12 02 4C 32 18 01 20 01 3C')
        body = field(1, LAYER) + field(2, b'L2') + b'\x18\x01\x20\x01'
        self.assertEqual(picture.frame(5, 13, 1, 0xA1, body), bytes.fromhex(request))
        payload = self.exact(request, 'F6 00 00 1B 00 00 00 00 01 05 0D 01 A1 00 01 00 00 00 08 05 10 0D 18 01 20 01 2B')
        self.assertEqual(self.decode(payload), {'original_op_mainframe': '5', 'original_op_subframe': '13',
                                                'original_op_grandframe': '1', 'op_result': '1'})
        for serial, ids, body, tail in [(0xA2, (5, 13, 6), b'', '08 05 10 0D 18 06 13'),
                                        (0xA3, (5, 15, 1), b'\x38' + picture.varint(305419896), '08 05 10 0F 18 01 0E'),
                                        (0xA4, (5, 15, 2), b'', '08 05 10 0F 18 02 20 01 34'),
                                        (0xA5, (5, 18, 10), b'', '08 05 10 12 18 0A 28')]:
            with self.subTest(ids=ids):
                self.exact(picture.frame(*ids, serial, body).hex(), answer_frame(ids, serial, bytes.fromhex(tail)).hex())

    def test_unanswered_requests(self):
        # (5,14,4), (5,15,7), (5,15,11) and (5,18,4) send nothing; the next request is answered.
        for serial, ids, body in [(0xB0, (5, 14, 4), field(1, GROUP) + b'\x10\x10'),
                                  (0xB1, (5, 15, 7), b''),
                                  (0xB2, (5, 15, 11), b''),
                                  (0xB3, (5, 18, 4), field(1, LAYER) + b'\x10\x05')]:
            self.client.send(picture.frame(*ids, serial, body))
        self.assertEqual(self.client.answers(wait=1.0), [])
        self.assertEqual(self.result(5, 15, 2, 0xB4, b''), '1')

    def test_new_group_is_logged(self):
        status, answer = self.bexon('call', 'CAddNewGroup', json.dumps({'group_id': GROUP.decode(), 'group_name': 'G'}))
        self.assertEqual((status, answer), (0, {'op_result': 1}))
        self.assertTrue(self.wait_for('AddNewGroup2 = ' + GROUP.decode()), self.output()[-3000:])
        self.assertIn('AddNewGroup1 = ' + GROUP.decode(), self.output())


if __name__ == '__main__':
    picture.road.main()
