#!/usr/bin/env python3
"""Video network, failover, view, output-port and preset requests over TCP
against the running service, after one detection has installed the default
data: exact request, answer and notification bytes, notifications decoded by
protoc, picture digests read back from the basic detection answer."""

import base64
import hashlib
import io
import json
import os
import struct
import subprocess
import sys
import time
import unittest
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import project_road_test as project  # noqa: E402
import request_road_test as road  # noqa: E402
from picture_road_test import frame, varint  # noqa: E402


def field(number, value):
    return bytes([number << 3]) + varint(value & 0xFFFFFFFFFFFFFFFF)


def blob(number, data):
    return bytes([number << 3 | 2]) + varint(len(data)) + data


def png():
    """A small valid PNG file (its chunk lengths hold zero bytes)."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\x00' + bytes([x * 40, 0, 255 - x * 40]) * 4 for x in range(4))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 4, 4, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def split_note(note):
    """(id, serial, count, index, payload) of a notification frame, its sum checked."""
    assert note[0] == 0xF6 and note[8] == 3, note.hex()
    assert struct.unpack_from('<H', note, 3)[0] == len(note)
    assert note[-1] == sum(note[:-1]) & 0xFF, note.hex()
    serial, count, index = struct.unpack_from('<HHH', note, 12)
    return (note[9] << 16 | note[10] << 8 | note[11]), serial, count, index, note[18:-1]


class NetworkRoad(project.ProjectRoad):
    test_ids_that_lead_out_of_the_run_folder = None
    test_exports_and_refusals = None
    test_new_project_is_current = None

    def setUp(self):
        super().setUp()
        # The first board report after start-up reports the output's vsync
        # rate once; wait for it so that it does not mix with the requests'.
        end = time.monotonic() + road.EVENT_WAIT
        while time.monotonic() < end and not any(split_note(n)[0] == 0x010207 for n in self.client.notes):
            self.client.answers(wait=0.2)
        self.client.answers(wait=0.3)
        self.client.notes = []

    def notes(self, expected, wait=road.EVENT_WAIT):
        """The notifications that arrive within wait seconds (or until expected came)."""
        end = time.monotonic() + wait
        while time.monotonic() < end and len(self.client.notes) < expected:
            self.assertEqual(self.client.answers(wait=0.1), [])
        got, self.client.notes = self.client.notes, []
        return got

    def protoc(self, message, payload, proto='ResponseFrame.proto'):
        result = subprocess.run([road.ARGS.protoc, '--decode=' + message, proto], cwd=road.ARGS.proto_dir,
                                input=payload, capture_output=True, check=True)
        return result.stdout.decode()

    def basic(self, name):
        """The values of one field of the detection's project check, by bexon (1,1), as a list."""
        status, answer = self.bexon('call', '1,1')
        self.assertEqual(status, 0)
        value = answer['prj_check_info'][name]
        return value if isinstance(value, list) else [value]

    def test_genlock_source_notifies_its_changes(self):
        request = ('02 00 00 27 00 00 00 FF FF 00 00 00 00 00 02 00 05 0A 03 81 00 00 00 00 01 00 00 00 '
                   '16 00 00 00 08 01 38 D0 86 03 6D')
        self.assertEqual(frame(5, 10, 3, 0x81, field(1, 1) + field(7, 50000)), bytes.fromhex(request))
        answer = 'F6 00 00 1B 00 00 00 00 01 05 0A 03 81 00 01 00 00 00 08 05 10 0A 18 03 20 01 09'
        self.exact(request, answer)
        notes = self.notes(2)
        self.assertEqual([n.hex() for n in notes], [
            bytes.fromhex('F6 00 00 19 00 00 00 00 03 01 02 09 00 00 01 00 00 00 08 01 38 D0 86 03 B9').hex(),
            bytes.fromhex('F6 00 00 17 00 00 00 00 03 01 02 07 00 00 01 00 00 00 08 D0 86 03 7C').hex()])
        current = self.protoc('ResponseFrame.CPrcCurGenlockSource', split_note(notes[0])[4])
        self.assertEqual(current.split('\n')[:2], ['genlock_source: 1', 'internal_framerate: 50000'])
        self.assertEqual(self.protoc('ResponseFrame.CPrcVsyncFrameRate', split_note(notes[1])[4]).strip(),
                         'vsync_frame_rate: 50000')
        # Nothing changed: the answer only.
        self.exact(request, answer)
        self.assertEqual(self.notes(1, wait=1.0), [])

    def test_preset_load_pushes_the_current_project(self):
        self.sync((5, 17, 3), 0x80, field(1, 3) + blob(2, b'Stage') + field(3, 1), 1)
        self.sync((5, 17, 4), 0x82, field(1, 3), 1)
        notes = self.notes(1)
        self.assertTrue(notes, self.output()[-3000:])
        _, _, count, _, _ = split_note(notes[0])
        if len(notes) < count:
            notes += self.notes(count - len(notes))
        parts = [split_note(n) for n in notes]
        self.assertEqual({p[0] for p in parts}, {0x010801})
        self.assertEqual([p[3] for p in parts], list(range(count)))
        payload = b''.join(p[4] for p in parts)
        # One element: the current project as a zip archive.
        self.assertEqual(payload[0], 0x0A)
        text = self.protoc('ResponseFrame.CPresetLoad', payload)
        self.assertEqual(text.count('project_file_info:'), 1)
        length_bytes = 1
        while payload[length_bytes] & 0x80:
            length_bytes += 1
        archive = payload[1 + length_bytes:]
        self.assertTrue(zipfile.is_zipfile(io.BytesIO(archive)))
        with zipfile.ZipFile(io.BytesIO(archive)) as z:
            self.assertIsNone(z.testzip())
        # The current project saved afresh: the members of the stored one,
        # and the preset slot just saved among its functions.
        with open(os.path.join(self.run_folder, 'Projects', project.DEFAULT_PROJECT + '.prjz'), 'rb') as f:
            stored = f.read()
        with zipfile.ZipFile(io.BytesIO(stored)) as z:
            members = sorted(z.namelist())
        with zipfile.ZipFile(io.BytesIO(archive)) as z:
            self.assertEqual(sorted(z.namelist()), members)
            functions = z.read('Functions').decode()
        self.assertIn('<Preset>', functions, 'no preset slot in the pushed project')
        preset = functions[functions.index('<Preset>'):]
        preset = preset[:preset.index('</Preset>')]
        self.assertIn('<index>3</index>', preset)
        self.assertIn('<sName>Stage</sName>', preset)
        self.assertEqual(self.notes(1, wait=1.0), [])

    def test_pictures_and_their_digests(self):
        request = frame(5, 10, 12, 0x83, field(1, 3) + blob(2, b'0123456789'))
        self.exact(request.hex(), 'F6 00 00 1B 00 00 00 00 01 05 0A 0C 83 00 01 00 00 00 08 05 10 0A 18 0C 20 01 1D')
        digests = self.basic('frame_image_md5')
        self.assertEqual(len(digests), 10)
        self.assertEqual(digests[3], hashlib.md5(b'0123456789').hexdigest())
        self.sync((5, 10, 12), 0x84, field(1, 10) + blob(2, b'other'), 1)
        self.sync((5, 10, 12), 0x85, field(1, 4) + blob(2, b'a') + blob(2, b'b'), 0)
        self.assertEqual(self.basic('frame_image_md5'), digests)

        picture = png()
        self.assertIn(b'\x00', picture)
        self.sync((5, 12, 3), 0x86, blob(1, picture), 1)
        self.assertEqual(self.basic('bk_image_md5'), [hashlib.md5(picture).hexdigest()])
        # A picture in several packs.
        large = os.urandom(100000)
        status, answer = self.bexon('call', 'CImportBackground', '-', '--serial', str(0x87),
                                    body=json.dumps({'file_datas': [base64.b64encode(large).decode()]}).encode())
        self.assertEqual((status, answer), (0, {'op_result': 1}))
        self.assertEqual(self.basic('bk_image_md5'), [hashlib.md5(large).hexdigest()])

    def test_refusals_and_requests_without_answer(self):
        records = b''.join(blob(1, field(2, i + 1)) for i in range(11))
        self.exact(frame(5, 10, 6, 0x84, records).hex(),
                   'F6 00 00 19 00 00 00 00 01 05 0A 06 84 00 01 00 00 00 08 05 10 0A 18 06 EF')
        self.exact(frame(5, 11, 6, 0x85, field(1, 1)).hex(),
                   'F6 00 00 19 00 00 00 00 01 05 0B 06 85 00 01 00 00 00 08 05 10 0B 18 06 F2')
        self.exact(frame(5, 16, 3, 0x86, field(1, 1)).hex(),
                   'F6 00 00 19 00 00 00 00 01 05 10 03 86 00 01 00 00 00 08 05 10 10 18 03 F7')
        self.client.send(frame(5, 12, 5, 0x90, field(1, 1) + field(4, 32)))
        self.client.send(frame(5, 12, 9, 0x91, field(1, 1500)))
        self.client.send(frame(5, 16, 1, 0x92, field(1, 0) + field(2, 255)))
        self.client.send(frame(5, 16, 2, 0x93, field(1, 0xFFFFFFFF) + field(2, 1)))
        self.sync((5, 11, 1), 0x94, field(1, 2), 1)
        self.assertEqual(self.client.answers(wait=0.5), [])


def main():
    at = sys.argv.index('--simulator-data')
    project.SIMULATOR_DATA = sys.argv[at + 1]
    del sys.argv[at:at + 2]
    road.main()


if __name__ == '__main__':
    main()
