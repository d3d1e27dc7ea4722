#!/usr/bin/env python3
"""Receiving-card, on-screen display and seam correction requests over TCP
against the running service: exact answer frames, the notifications of a
reload and a parameter save on the same connection, and the rows that are
never answered."""

import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import picture_road_test as picture  # noqa: E402
import request_road_test as road  # noqa: E402


def push_frame(ids, payload):
    """A notification frame as the service pushes it."""
    body = bytes([0xF6, 0, 0, 18 + len(payload) + 1, 0, 0, 0, 0, 3]) + bytes(ids) + bytes([0, 0, 1, 0, 0, 0]) + payload
    return body + bytes([sum(body) & 0xFF])


def progress_frames(task):
    """The 101 task-progress notifications of one simulated task."""
    frames = []
    for percent in range(100):
        payload = bytes([0x08, task]) + (bytes([0x18, percent]) if percent else b'')
        frames.append(push_frame((1, 0x0A, 1), payload))
    frames.append(push_frame((1, 0x0A, 1), bytes([0x08, task, 0x10, 0x01, 0x18, 0x64])))
    return frames


class RcvCardRoad(picture.PictureRoad):
    """The picture road's service set-up with the simulator's default data:
    the default wall's 24 cards, twelve on each of ports 0 and 1; its own
    cases run in its own test."""

    test_exact_answers = None
    test_unanswered_requests = None
    test_picture_digest = None

    def notes(self, count, wait=road.EVENT_WAIT):
        """Waits until count notifications of a reload or save arrived since
        settle(); returns them (other notifications left out)."""
        end = time.monotonic() + wait
        while True:
            ours = [n for n in self.client.notes if tuple(n[9:12]) in ((1, 5, 6), (1, 10, 1))]
            if len(ours) >= count or time.monotonic() > end:
                return ours
            self.client.answers(wait=0.2)

    def settle(self):
        """Lets notifications still queued arrive and forgets them."""
        self.client.answers(wait=0.5)
        self.client.notes.clear()

    def decode_change(self, frame):
        result = subprocess.run([road.ARGS.protoc, '--decode=ResponseFrame.CReceiverChange', 'ResponseFrame.proto'],
                                cwd=road.ARGS.proto_dir, input=frame[18:-1], capture_output=True, check=True)
        return result.stdout.decode()

    def cards(self, serial):
        """The receiving cards of the detection (1,5) by bexon, decoded."""
        status, answer = self.bexon('call', '1,5', '--serial', str(serial))
        self.assertEqual(status, 0)
        self.assertEqual(len(answer['receiver_infos']), 24)
        return answer['receiver_infos']

    @staticmethod
    def port(card):
        return card['from_port']['global_port_index']

    def sync_tail(self, ids, serial, body, tail):
        tail_bytes = bytes.fromhex(tail)
        head = bytes([0xF6, 0, 0, 18 + len(tail_bytes), 0, 0, 0, 0, 1]) + bytes(ids) + bytes([serial, 0, 1, 0, 0, 0])
        return self.exact(picture.frame(*ids, serial, body).hex(), (head + tail_bytes).hex())

    def test_reload_and_save_push_their_course(self):
        self.settle()
        # Cards 0 and 1 of port 1.
        request = ('02 00 00 29 00 00 00 FF FF 00 00 00 00 00 02 00 06 01 04 91 00 00 00 00 01 00 00 00 18 00 00 00 '
                   '0A 06 08 01 12 02 00 01 0E')
        self.assertEqual(picture.frame(6, 1, 4, 0x91, bytes.fromhex('0A 06 08 01 12 02 00 01')),
                         bytes.fromhex(request))
        self.exact(request, 'F6 00 00 1B 00 00 00 00 01 06 01 04 91 00 01 00 00 00 08 06 10 01 18 04 20 01 0B')
        notes = self.notes(103)
        self.assertEqual(len(notes), 103, self.output()[-3000:])
        self.assertEqual(tuple(notes[0][9:12]), (1, 5, 6))
        first = self.decode_change(notes[0])
        self.assertEqual(first.count('serial_number'), 2)
        self.assertIn('serial_number: "S07P01C0000"', first)
        self.assertIn('serial_number: "S07P01C0001"', first)
        self.assertIn('voltage: 500', first)
        self.assertEqual(first.count('cur_status: 2'), 2)
        self.assertEqual([n.hex() for n in notes[1:102]], [f.hex() for f in progress_frames(4)])
        self.assertEqual(notes[1].hex(), 'f6000015000000000301 0a01000001000000080427'.replace(' ', ''))
        last = self.decode_change(notes[102])
        self.assertEqual(last.count('cur_status: 3'), 2)

        # The parameter save reports its course with task type 2.
        self.settle()
        self.sync_tail((6, 1, 7), 0x92, b'', '08 06 10 01 18 07 20 01 12')
        notes = self.notes(101)
        self.assertEqual([n.hex() for n in notes], [f.hex() for f in progress_frames(2)])
        self.assertEqual(notes[-1].hex(), push_frame((1, 0x0A, 1), bytes.fromhex('08 02 10 01 18 64')).hex())
        self.assertTrue(notes[-1].hex().endswith('b6'))

        # A reload naming more positions than a wall holds is refused silently.
        def reload(serial, count):
            body = json.dumps({'port_rcvs': [{'port_index': 3, 'rcv_indexs': [0] * count}]})
            return self.bexon('call', 'CReloadCabinet', body, '--serial', str(serial))[1]['op_result']
        self.settle()
        self.assertEqual(reload(0x99, 10241), 0)
        self.assertEqual(self.notes(1, wait=1.5), [])
        self.assertEqual(reload(0x9A, 10240), 1)

    def test_exact_answers_and_unanswered_rows(self):
        # (7,4,1): one data frame of 20 zero bytes.
        self.client.send(picture.frame(7, 4, 1, 0x95))
        got = self.client.answers(expected=1)
        self.assertEqual(len(got), 1)
        self.assertEqual(len(got[0]), 39)
        self.assertEqual(got[0][-1], 0xC0)
        self.assertEqual(road.split_answer(got[0]), ((7, 4, 1), 0x95, 1, 0, bytes(20)))
        missing = b'\x0a\x23' + b'0123ABCD-0000-1111-2222333344449999'
        for ids, serial, body, tail in [((6, 1, 5), 0x96, missing + b'\x10\x03', '08 06 10 01 18 05 EF'),
                                        ((6, 3, 1), 0x97, b'', '08 06 10 03 18 01 EC'),
                                        ((6, 1, 1), 0x98, b'\x10\x01', '08 06 10 01 18 01 20 01 0C'),
                                        ((6, 2, 5), 0x93, b'\x08\x01', '08 06 10 02 18 05 20 01 11')]:
            with self.subTest(ids=ids):
                self.sync_tail(ids, serial, body, tail)
        # Only port 1's cards lost their counts (the simulated cards count
        # frames in units of 256).
        cards = self.cards(0xB1)
        port1 = [c for c in cards if self.port(c) == 1]
        self.assertEqual(len(port1), 12)
        for card in cards:
            cleared = self.port(card) == 1
            self.assertEqual(card['frame_sum'], 0 if cleared else 1000000 // 256 * 256)
            if cleared:
                self.assertEqual(card['error_frame_count'], 0)
        # The global calibration sets every card's calibration type.
        self.sync_tail((7, 2, 0), 0x94, b'\x10\x03', '08 07 10 02 20 01 F0')
        self.assertEqual({c['calibration_type'] for c in self.cards(0xB2)}, {3})
        # The six rows that send nothing; the request after them is answered.
        for ids, body in [((7, 4, 2), b'\x3a\x02ab'), ((7, 4, 3), b'\x08\x01'), ((7, 4, 6), b'\x08\x01'),
                          ((7, 4, 7), b'\x10\x01'), ((7, 4, 8), b'\x10\x01'), ((7, 5, 1), b'\x08\x01')]:
            self.client.send(picture.frame(*ids, 0xA0, body))
        self.assertEqual(self.client.answers(wait=1.0), [])
        self.assertEqual(self.result(7, 4, 4, 0xA1, b'\x08\x01'), '1')
        log = self.operation_log()
        for name in ['SeamsSendTargetData', 'SeamsSetCrosshair', 'SeamsSendDeltaData', 'MultiSeamsSendDeltaData',
                     'MultiSeamsSendRealData', 'SetGlobalCalibration', 'ClearCableError']:
            self.assertIn('CMiravoHelper/' + name + '\n', log)


if __name__ == '__main__':
    RcvCardRoad.simulator_data = picture.take_simulator_data()
    road.main()
