#!/usr/bin/env python3
"""The detection answers of receiving cards, current project, packs, log and
transceivers and the upgrade dialogue over TCP against the running service,
after one detection has installed the simulator's default data: exact
answer and notification bytes, the uploaded files on disk, and an interrupt
while an upload waits to begin."""

import io
import os
import re
import signal
import struct
import subprocess
import sys
import time
import unittest
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import request_road_test as road  # noqa: E402
import project_road_test as project  # noqa: E402
from picture_road_test import frame, varint  # noqa: E402


def field_bytes(number, data):
    return bytes([number << 3 | 2]) + varint(len(data)) + data


def field_int(number, value):
    return bytes([number << 3]) + varint(value)


def read_varint(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def length_fields(data, number):
    """The elements of a length-delimited field of a message's top level."""
    out = []
    at = 0
    while at < len(data):
        tag, at = read_varint(data, at)
        kind = tag & 7
        if kind == 0:
            _, at = read_varint(data, at)
        elif kind == 2:
            size, at = read_varint(data, at)
            if tag >> 3 == number:
                out.append(data[at:at + size])
            at += size
        else:
            raise AssertionError('wire type %d' % kind)
    return out


def progress_note(payload):
    head = bytes([0xF6, 0, 0, 19 + len(payload), 0, 0, 0, 0, 3, 0x01, 0x0A, 0x01, 0, 0, 1, 0, 0, 0])
    note = head + payload
    return note + bytes([sum(note) & 0xFF])


class UpgradeRoad(project.ProjectRoad):
    test_ids_that_lead_out_of_the_run_folder = None
    test_exports_and_refusals = None
    test_new_project_is_current = None

    def progress(self, count, seconds=road.EVENT_WAIT):
        """The next count task-progress notifications."""
        got = []
        end = time.monotonic() + seconds
        while len(got) < count and time.monotonic() < end:
            self.client.answers(wait=0.2)
            while self.client.notes:
                note = self.client.notes.pop(0)
                if tuple(note[9:12]) == (0x01, 0x0A, 0x01):
                    got.append(note)
        return got

    def decode(self, message, payload):
        result = subprocess.run([road.ARGS.protoc, '--decode=' + message, message.split('.')[0] + '.proto'],
                                cwd=road.ARGS.proto_dir, input=payload, capture_output=True, check=True)
        return result.stdout.decode()

    def test_upgrade_dialogue(self):
        upgrade = os.path.join(self.run_folder, 'Upgrade')
        logo = bytes(i & 0xFF for i in range(1024))
        self.client.notes.clear()
        self.exact(frame(2, 9, 0, 0x31, field_int(1, 2) + field_bytes(2, logo)).hex(),
                   'F6 00 00 19 00 00 00 00 01 02 09 00 31 00 01 00 00 00 08 02 10 09 20 01 91')
        notes = self.progress(7)
        self.assertEqual([n.hex() for n in notes],
                         [progress_note(p).hex() for p in (b'\x08\x01', b'\x08\x01\x18\x05', b'\x08\x01\x18\x0a',
                                                             b'\x08\x01\x18\x0f', b'\x08\x01\x18\x14\x28\x01',
                                                             b'\x08\x01\x18\x1e\x28\x01',
                                                             b'\x08\x01\x10\x04\x18\x64\x28\x01')])
        self.assertEqual(notes[0].hex(), 'f6000015000000000301 0a01 000001000000 0801 24'.replace(' ', ''))
        self.assertEqual(self.decode('ResponseFrame.CTaskProgress', notes[3][18:-1]),
                         'task_type: 1\ncur_progress: 15\n')
        self.assertEqual(self.decode('ResponseFrame.CTaskProgress', notes[6][18:-1]),
                         'task_type: 1\ncur_status: 4\ncur_progress: 100\nadd_param_2: 1\n')
        with open(os.path.join(upgrade, 'CurLogFile.bmp'), 'rb') as f:
            self.assertEqual(f.read(), logo)

        # A firmware package of only its header (product type 0x0C) and its
        # CRC-32: read and accepted after the upload's own reports.
        header = bytearray(304)
        header[0x15] = 0x0C
        package = bytes(header) + struct.pack('<I', zlib.crc32(bytes(header)))
        self.sync((2, 9, 0), 0x38, field_int(1, 0) + field_bytes(2, package), 1)
        notes = self.progress(11)
        steps = [(0, 0), (0, 5), (0, 10), (0, 15), (0, 20), (0, 30), (0, 40), (0, 50), (0, 60), (0, 60), (3, 100)]
        self.assertEqual(len(notes), len(steps))
        for note, (status, percent) in zip(notes, steps):
            text = self.decode('ResponseFrame.CTaskProgress', note[18:-1])
            self.assertIn('task_type: 1\n', text)
            self.assertEqual('cur_status: %d\n' % status in text, status != 0, text)
            self.assertEqual('cur_progress: %d\n' % percent in text, percent != 0, text)
        with open(os.path.join(upgrade, 'CurUpgradeFile.fw'), 'rb') as f:
            self.assertEqual(f.read(), package)
        before = sorted(os.listdir(upgrade))
        self.sync((2, 9, 0), 0x32, field_int(1, 7) + field_bytes(2, logo), 1)
        self.assertEqual([n[18:-1] for n in self.progress(3)], [b'\x08\x01', b'\x08\x01\x18\x05',
                                                                 b'\x08\x01\x10\x05\x18\x64'])
        self.assertEqual(sorted(os.listdir(upgrade)), before)

        request = ('02 00 00 22 00 00 00 FF FF 00 00 00 00 00 02 00 02 09 01 33 00 00 00 00 01 00 00 00 11 00 00 00 '
                   '00 75')
        self.assertEqual(frame(2, 9, 1, 0x33, b'\x00'), bytes.fromhex(request))
        self.exact(request, 'F6 00 00 27 00 00 00 00 01 02 09 01 33 00 01 00 00 00' + ' 00' * 20 + ' 5E')
        for _ in range(2):
            self.assertEqual(self.data((2, 9, 4), 0x34, b''), bytes(20))

        font = os.path.join(upgrade, 'CurFontFile.bin')

        def piece(index, data):
            return field_int(2, index) + field_int(3, 1) + (b'' if data is None else field_bytes(4, data))
        self.exact(frame(2, 9, 5, 0x35, piece(0, b'abc')).hex(),
                   'F6 00 00 1B 00 00 00 00 01 02 09 05 35 00 01 00 00 00 08 02 10 09 18 05 20 01 B9')
        self.sync((2, 9, 5), 0x35, piece(1, b'de'), 1)
        with open(font, 'rb') as f:
            self.assertEqual(f.read(), b'abcde')
        self.sync((2, 9, 5), 0x35, piece(0, b'xy'), 1)
        with open(font, 'rb') as f:
            self.assertEqual(f.read(), b'xy')
        self.exact(frame(2, 9, 5, 0x36, piece(0, None)).hex(),
                   'F6 00 00 19 00 00 00 00 01 02 09 05 36 00 01 00 00 00 08 02 10 09 18 05 97')
        with open(font, 'rb') as f:
            self.assertEqual(f.read(), b'xy')

        # The last upload was of kind 7, no upgrade kind: the selection
        # starts nothing and is not answered.
        target = field_int(1, 7) + field_int(2, 6) + field_int(3, 1) + field_int(4, 1) + field_int(5, 2)
        self.client.send(frame(2, 9, 2, 0x37, field_bytes(1, target)))
        self.assertEqual(self.client.answers(wait=1.0), [])
        self.assertNotIn('CUpgradeManager upgrade', self.output())

        # A font upload, then the selection: the font job writes the stored
        # file, the panel's keys locked first.
        self.sync((2, 9, 0), 0x39, field_int(1, 1) + field_bytes(2, b'font bytes'), 1)
        self.assertEqual(len(self.progress(7)), 7)
        self.client.send(frame(2, 9, 2, 0x3A, field_bytes(1, target)))
        self.assertEqual(self.client.answers(wait=1.0), [])
        self.assertTrue(self.wait_for('CUpgradeManager upgradeFont %s' % font), self.output()[-3000:])
        self.assertTrue(self.wait_for('CArmToFrontFrame0040: lock/unlock front panel: true'),
                        self.output()[-3000:])

    def test_detection_answers(self):
        cards = self.decode('DetectAnswer.AnswerDetectRcvInfo', self.data((1, 5, 0), 0x40, b''))
        blocks = re.findall(r'^receiver_infos \{\n(.*?)^\}', cards, re.S | re.M)
        # The default wall's cards: twelve on each of ports 0 and 1.
        self.assertEqual(len(blocks), 24)
        def port_of(block):
            found = re.search(r'global_port_index: (\d+)', block)
            return int(found.group(1)) if found else 0  # 0 is not written
        ports = [port_of(b) for b in blocks]
        self.assertEqual(ports, sorted(ports))
        card = blocks[13]
        self.assertIn('global_port_index: 1\n', card)
        for line in ('string_index: 1\n', 'serial_number: "S07P01C0001"\n', 'temperature: 530\n',
                     'humidity: 540\n', 'work_time: 10\n', 'rb: 24400000\n', 'rx: 68700\n', 'ry: 31279\n'):
            self.assertIn(line, card)
        # The card's four voltages: 5.0 V on the first two.
        voltages = re.findall(r'voltage_infos \{\n(.*?)\}', card, re.S)
        self.assertEqual(len(voltages), 4)
        for index, text in enumerate(voltages):
            self.assertEqual('voltage: 50\n' in text, index < 2)
            self.assertEqual('index: %d\n' % index in text or index == 0, True)
        self.assertNotIn('cabinet_type', card)

        # The current project in one pack: answered once, by the worker.
        self.client.send(frame(1, 6, 0, 0x41, b''))
        got = self.client.answers(expected=1)
        self.assertTrue(got)
        _, _, count, _, _ = road.split_answer(got[0])
        if count > 1:
            got += self.client.answers(expected=count - len(got))
        self.assertEqual(len(got), count)
        self.assertEqual({road.split_answer(f)[1] for f in got}, {0x41})
        answer = b''.join(road.split_answer(f)[4] for f in got)
        # The default project is loaded, so the answer is a fresh export of
        # it: one whole archive holding the three members and its id.
        elements = length_fields(answer, 1)
        self.assertEqual(len(elements), 1)
        with zipfile.ZipFile(io.BytesIO(elements[0])) as archive:
            self.assertIsNone(archive.testzip())
            names = set(archive.namelist())
            self.assertTrue({'BasicInformation', 'CabinetLayout', 'Functions'} <= names, names)
            self.assertIn(project.DEFAULT_PROJECT.encode(), archive.read('BasicInformation'))

        lines = length_fields(self.data((1, 8, 0), 0x42, b''), 1)
        self.assertGreaterEqual(len(lines), 8)
        self.assertEqual(lines[0], b'[2023-01-01 09:01:00] [Info] Registered service: simulator://127.0.0.1\n')
        self.assertEqual(lines[1], b'[2023-01-01 09:01:01] [Info] Signal connection detected: HDMI\n')
        self.assertEqual(lines[7], b'[2023-06-01 09:06:00] [Info] Registered service: simulator://127.0.0.1\n')
        # The replayed chassis has one input and one output board.
        transceivers = self.decode('DetectAnswer.AnswerDetectTranscInfo', self.data((1, 9, 0), 0x43, b''))
        boards = re.findall(r'^transceiver_info \{\n(.*?)^\}', transceivers, re.S | re.M)
        self.assertEqual([b.count('serdes_info {') for b in boards], [8, 4], transceivers)
        self.assertIn('is_sender: true', boards[0])
        self.assertNotIn('is_sender', boards[1])

    def test_interrupt_while_an_upload_waits(self):
        self.sync((2, 9, 0), 0x31, field_int(1, 3) + field_bytes(2, b'image'), 1)
        self.proc.send_signal(signal.SIGINT)
        self.assertEqual(self.proc.wait(timeout=road.EVENT_WAIT), 0, self.output()[-20000:])
        out = self.output()
        for fault in ('AddressSanitizer', 'runtime error', 'terminate called', 'Segmentation'):
            self.assertNotIn(fault, out)
        self.assertIn('SetPrcUpgrade stopped before it began', out)
        self.assertFalse(os.path.exists(self.run_folder))


if __name__ == '__main__':
    project.main()
