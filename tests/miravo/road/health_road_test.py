#!/usr/bin/env python3
"""Health-alert and dynamic-gamut requests over TCP against the running
service: exact answer frames, the unanswered requests, the custom gamut read
back by the status detection, and the mail account kept out of every log."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import picture_road_test as picture  # noqa: E402
import request_road_test as road  # noqa: E402

SECRETS = [b'S3cr3t', b'a@b.c', b'smtp.b.c']


class HealthRoad(picture.PictureRoad):
    """The picture road's service set-up; its own cases run in its own test."""

    test_exact_answers = None
    test_unanswered_requests = None
    test_picture_digest = None

    def status(self):
        """The status detection (1,2) by bexon, decoded."""
        status, answer = self.bexon('call', '1,2')
        self.assertEqual(status, 0)
        return answer

    def log_files(self):
        for folder, _, names in os.walk(os.path.join(self.home, 'Documents/Vantrel/Miravo/SimulatorsPrcs')):
            if os.path.basename(folder) == 'logs':
                for name in names:
                    yield os.path.join(folder, name)

    def test_exact_answers_and_no_secret_in_any_log(self):
        request = ('02 00 00 3F 00 00 00 FF FF 00 00 00 00 00 02 00 05 13 0B 63 00 00 00 00 01 00 00 00 2E 00 00 00 '
                   '0A 05 61 40 62 2E 63 12 08 53 33 63 72 33 74 21 78 1A 08 73 6D 74 70 2E 62 2E 63 28 D1 03 51')
        payload = self.exact(request,
                             'F6 00 00 1B 00 00 00 00 01 05 13 0B 63 00 01 00 00 00 08 05 10 13 18 0B 20 01 0D')
        self.assertEqual(self.decode(payload), {'original_op_mainframe': '5', 'original_op_subframe': '19',
                                                'original_op_grandframe': '11', 'op_result': '1'})
        for serial, ids, body, tail in [(0x64, (5, 19, 14), b'\x08\x01', '08 05 10 13 18 0E F1'),
                                        (0x62, (5, 20, 1), b'\x08\x01', '08 05 10 14 18 01 20 01 FA')]:
            with self.subTest(ids=ids):
                tail_bytes = bytes.fromhex(tail)
                head = bytes([0xF6, 0, 0, 18 + len(tail_bytes), 0, 0, 0, 0, 1]) + bytes(ids) + bytes([serial, 0, 1, 0, 0, 0])
                self.exact(picture.frame(*ids, serial, body).hex(), (head + tail_bytes).hex())
        log = self.operation_log()
        self.assertIn('CMiravoHelper/SetSenderMail\n', log)
        # The rotating log is written by a thread of its own: give it a moment.
        time.sleep(0.5)
        found = [(path, secret) for path in self.log_files() for secret in SECRETS
                 if secret in open(path, 'rb').read()]
        self.assertEqual(found, [])
        self.assertTrue(list(self.log_files()))
        out = self.output().encode()
        self.assertEqual([s for s in SECRETS if s in out], [])

    def test_gamut_requests_are_not_answered(self):
        # (5,20,3) rx 68000, ry 32000: no answer of its own (bexon prints {} once
        # a request after it is answered), and the status reads it back.
        status, answer = self.bexon('call', 'CSetCustomColorGamut', '{"rx": 68000, "ry": 32000}')
        self.assertEqual((status, answer), (0, {}))
        gamut = self.status()['custom_color_gamut']
        self.assertEqual((gamut['rx'], gamut['ry'], gamut['rb']), (68000, 32000, 0))
        # (5,20,2) with a white point from 6500 K: nothing within a second either.
        self.client.send(picture.frame(5, 20, 2, 0x66, bytes.fromhex('18 80 f4 03 58 02 78 80 ed f8 b5 02')))
        self.assertEqual(self.client.answers(wait=1.0), [])
        status, answer = self.bexon('call', '5,19,1', '{"is_video_input_alert": true}')
        self.assertEqual((status, answer), (0, {'op_result': 1}))


if __name__ == '__main__':
    road.main()
