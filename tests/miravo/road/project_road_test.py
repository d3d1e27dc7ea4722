#!/usr/bin/env python3
"""Project and cabinet-pack requests over TCP against the running service,
after one detection has installed the simulator's default data: exact
request and answer bytes, exports compared with the shipped archives, and
ids that would lead out of the run folder."""

import base64
import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import request_road_test as road  # noqa: E402
from picture_road_test import frame, varint  # noqa: E402

SIMULATOR_DATA = None
DEFAULT_PROJECT = 'E4F8FE5F-5188-4933-B6450699940B9F58'
DEFAULT_PACK = '0447F96E-6278-4F3B-909DDB9F345C0E8D'


def text_field(number, text):
    data = text.encode()
    return bytes([number << 3 | 2]) + varint(len(data)) + data


def tree(folder, root):
    """Files below root with their bytes, and the names of the other files
    below folder (logs and the run-data root change on their own)."""
    files = {}
    for parent, _, names in os.walk(folder):
        if 'SimulatorsPrcs' in parent:
            continue
        for name in names:
            path = os.path.join(parent, name)
            if path.startswith(root + os.sep):
                with open(path, 'rb') as f:
                    files[path] = f.read()
            elif not name.endswith('.log') and name != 'out.txt':
                files[path] = None
    return files


class ProjectRoad(road.RequestRoad):
    test_before_second_stage_nothing_is_answered = None
    test_after_second_stage_and_exit = None

    def setUp(self):
        self.start_with_data()
        self.client = self.clients[0]
        # One detection installs the default project and pack.
        self.client.send(frame(1, 1, 0, 0x10))
        got = self.client.answers(expected=1)
        self.assertTrue(got, self.output()[-3000:])
        _, _, count, _, _ = road.split_answer(got[0])
        if count > 1:
            self.client.answers(expected=count - len(got))
        uuids = os.listdir(os.path.join(self.home, 'Documents/Vantrel/Miravo/SimulatorsPrcs'))
        self.run_folder = os.path.join(self.root, road.device_id_text(uuids[0]))

    def start_with_data(self):
        self.start(with_test_file=True, simulator_data=SIMULATOR_DATA)
        self.assertTrue(self.wait_for('CMiravoHelper/InitFinished ready marker'), self.output())

    def exact(self, request_hex, answer_hex):
        self.client.send(bytes.fromhex(request_hex))
        got = self.client.answers(expected=1)
        self.assertEqual([f.hex() for f in got], [answer_hex.replace(' ', '').lower()])
        return got[0]

    def sync(self, ids, serial, payload, op_result):
        """The answer of a request whose sync answer is built here."""
        body = bytes([8, ids[0], 16, ids[1]]) + (bytes([24, ids[2]]) if ids[2] else b'')
        if op_result:
            body += bytes([32, op_result])
        head = bytes([0xF6, 0, 0, 19 + len(body), 0, 0, 0, 0, 1]) + bytes(ids) + bytes([serial, 0, 1, 0, 0, 0])
        answer = head + body
        self.exact(frame(*ids, serial, payload).hex(), (answer + bytes([sum(answer) & 0xFF])).hex())

    def data(self, ids, serial, payload):
        self.client.send(frame(*ids, serial, payload))
        got = self.client.answers(expected=1)
        self.assertTrue(got)
        _, _, count, _, _ = road.split_answer(got[0])
        if count > 1:
            got += self.client.answers(expected=count - len(got))
        return b''.join(road.split_answer(f)[4] for f in got)

    def test_ids_that_lead_out_of_the_run_folder(self):
        self.assertTrue(os.path.isfile(os.path.join(self.run_folder, 'Projects', DEFAULT_PROJECT + '.prjz')))
        # Where "../../canary" would lead from the projects folder.
        with open(os.path.join(self.root, 'canary.prjz'), 'wb') as f:
            f.write(b'canary')
        os.makedirs(os.path.join(self.root, 'canary'))
        before = tree(self.dir, self.root)
        request = ('02 00 00 2F 00 00 00 FF FF 00 00 00 00 00 02 00 03 04 00 21 00 00 00 00 01 00 00 00 1E 00 00 00 '
                   '0A 0C 2E 2E 2F 2E 2E 2F 63 61 6E 61 72 79 22')
        self.assertEqual(frame(3, 4, 0, 0x21, text_field(1, '../../canary')), bytes.fromhex(request))
        payload = road.split_answer(self.exact(
            request, 'F6 00 00 17 00 00 00 00 01 03 04 00 21 00 01 00 00 00 08 03 10 04 56'))[4]
        self.assertEqual(self.decode(payload), {'original_op_mainframe': '3', 'original_op_subframe': '4'})
        # The default id in lower case is no id text either.
        self.sync((3, 4, 0), 0x22, text_field(1, DEFAULT_PROJECT.lower()), 0)
        self.sync((3, 1, 0), 0x28, text_field(1, '../../canary'), 0)
        self.sync((3, 5, 0), 0x29, text_field(2, '../../canary') + text_field(3, 'PK'), 0)
        self.assertEqual(self.data((4, 2, 0), 0x2A, text_field(1, '../' + DEFAULT_PACK)), bytes(20))
        self.sync((4, 3, 0), 0x2B, text_field(1, '..'), 0)
        self.assertEqual(tree(self.dir, self.root), before)

    def test_exports_and_refusals(self):
        self.exact(frame(3, 6, 0, 0x23, text_field(1, '00000000-0000-0000-0000000000000001')).hex(),
                   'F6 00 00 27 00 00 00 00 01 03 06 00 23 00 01 00 00 00' + ' 00' * 20 + ' 4B')
        # The exports by bexon: the archives' raw bytes, many chunks joined.
        for name, body, file in [('CExportProject', {'project_id': DEFAULT_PROJECT}, '123456.dodo'),
                                 ('CExportCabinetParamPack', {'package_id': DEFAULT_PACK}, 'Miravo_Public.cbp')]:
            with self.subTest(name), open(os.path.join(SIMULATOR_DATA, file), 'rb') as f:
                status, answer = self.bexon('call', name, json.dumps(body))
                self.assertEqual(status, 0)
                self.assertEqual(base64.b64decode(answer['base64']), f.read())
        before = tree(self.dir, self.root)
        self.exact(frame(3, 9, 0, 0x24, text_field(2, '00000000-0000-0000-0000000000000000')).hex(),
                   'F6 00 00 17 00 00 00 00 01 03 09 00 24 00 01 00 00 00 08 03 10 09 63')
        self.exact(frame(4, 1, 0, 0x25, text_field(1, '..') + text_field(2, 'PK')).hex(),
                   'F6 00 00 17 00 00 00 00 01 04 01 00 25 00 01 00 00 00 08 04 10 01 56')
        self.assertEqual(tree(self.dir, self.root), before)

    def test_new_project_is_current(self):
        project = '0123ABCD-0000-1111-2222333344445555'
        self.exact(frame(3, 3, 0, 0x27, text_field(1, 'fresh') + text_field(2, project)).hex(),
                   'F6 00 00 19 00 00 00 00 01 03 03 00 27 00 01 00 00 00 08 03 10 03 20 01 7D')
        status = self.data((1, 2, 0), 0x32, b'')
        result = subprocess.run([road.ARGS.protoc, '--decode=DetectAnswer.AnswerDetectStatusInfo',
                                 'DetectAnswer.proto'], cwd=road.ARGS.proto_dir, input=status,
                                capture_output=True, check=True)
        text = result.stdout.decode()
        self.assertIn('current_project_id: "%s"' % project, text)
        entry = text[text.index('project_id: "%s"' % project):]
        entry = entry[:entry.index('}')]
        for line in ('project_name: "fresh"', 'rkversion_main: 1', 'rkversion_sub: 2', 'file_size: 3072'):
            self.assertIn(line, entry)


def main():
    global SIMULATOR_DATA
    at = sys.argv.index('--simulator-data')
    SIMULATOR_DATA = sys.argv[at + 1]
    del sys.argv[at:at + 2]
    road.main()


if __name__ == '__main__':
    main()
