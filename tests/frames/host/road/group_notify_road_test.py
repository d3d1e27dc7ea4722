#!/usr/bin/env python3
"""Output-group and project-switch host commands sent as exact host frames
over TCP to the running service, after one detection has installed the
simulator's default data: the notifications they push, decoded by protoc,
the archives they carry tested as zip files, and the commands that must
push nothing."""

import io
import os
import struct
import subprocess
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..', '..', '..'))
sys.path.insert(0, os.path.join(SOURCE, 'tests', 'miravo', 'road'))
sys.path.insert(0, HERE)
import network_road_test as network  # noqa: E402
import project_road_test as project  # noqa: E402
import request_road_test as road  # noqa: E402
from host_command_road_test import header  # noqa: E402

UNKNOWN_ID = bytes.fromhex('78563412341278560102030405060708')


def host_frame(command, sub, payload):
    return header(command, sub, 16 + len(payload)) + payload


def id_bytes(text):
    """The 16 bytes of an id as it lies in memory (8-4-4-16 text)."""
    a, b, c, d = text.split('-')
    return struct.pack('<IHH', int(a, 16), int(b, 16), int(c, 16)) + bytes.fromhex(d)


def switch(status, project_id, size=24):
    payload = bytes(4) + project_id + bytes([status]) + bytes(3)
    return host_frame(0x10b0, 1, payload[:size])


def fields(message):
    """(number, value) of each field of a protobuf message: ints or bytes."""
    out, at = [], 0

    def varint():
        nonlocal at
        value, shift = 0, 0
        while True:
            byte = message[at]
            at += 1
            value |= (byte & 0x7F) << shift
            shift += 7
            if not byte & 0x80:
                return value
    while at < len(message):
        key = varint()
        if key & 7 == 0:
            out.append((key >> 3, varint()))
        else:
            length = varint()
            out.append((key >> 3, message[at:at + length]))
            at += length
    return out


class GroupNotifyRoad(network.NetworkRoad):
    def notes(self, expected, wait=road.EVENT_WAIT):
        """The network road's, less the receiving cards' (0x0105xx): a project
        closed or opened moves the simulated wall's chains, and the next
        detection pass tells of its cards whenever it runs."""
        end = time.monotonic() + wait
        kept = []
        while True:
            got = super().notes(expected - len(kept), wait=max(end - time.monotonic(), 0))
            kept += [n for n in got if network.split_note(n)[0] >> 8 != 0x0105]
            if len(kept) >= expected or time.monotonic() >= end:
                return kept

    def whole_notes(self, expected_ids):
        """The next notifications, each joined from its packs: [(id, payload)]."""
        out = []
        while len(out) < expected_ids:
            first = self.notes(1)
            self.assertTrue(first, self.output()[-3000:])
            note_id, _, count, _, _ = network.split_note(first[0])
            parts = first
            while len(parts) < count:
                parts += self.notes(count - len(parts))
            packs = [network.split_note(p) for p in parts[:count]]
            self.assertEqual([(p[0], p[3]) for p in packs], [(note_id, k) for k in range(count)])
            out.append((note_id, b''.join(p[4] for p in packs)))
            # The next notification's packs, kept in their order.
            self.client.notes[0:0] = parts[count:]
        return out

    def send(self, frame, line):
        seen = self.output().count(line)
        self.client.send(frame)
        end = time.monotonic() + road.EVENT_WAIT
        while time.monotonic() < end and self.output().count(line) <= seen:
            time.sleep(0.05)
        self.assertGreater(self.output().count(line), seen, self.output()[-3000:])

    def brightness_notes(self):
        """The brightness values notified now (an empty message comes as one zero byte)."""
        out = []
        for note in self.notes(1, wait=1.0):
            note_id, _, _, _, payload = network.split_note(note)
            self.assertEqual(note_id, 0x010802)
            out.append(0 if payload == b'\0' else dict(fields(payload))[1])
        return out

    def test_screen_and_brightness_notifications(self):
        # Nits of the brightness ratio.
        nits = host_frame(0x106c, 0, bytes(6) + struct.pack('<H', 2000))
        self.send(nits, 'groupIdx=0,BrightNits=2000')
        self.assertEqual(self.brightness_notes(), [2000])
        self.send(nits, 'groupIdx=0,BrightNits=2000')
        self.assertEqual(self.brightness_notes(), [], 'a repeat pushes nothing')
        # A ratio: the nits follow from the maximum of the cabinet types in
        # use, the default wall's 1500 nits.
        ratio = host_frame(0x1050, 0, struct.pack('<BH', 0, 2500))
        self.send(ratio, 'groupIdx=0,brightness=2500')
        self.assertEqual(self.brightness_notes(), [375])
        self.send(ratio, 'groupIdx=0,brightness=2500')
        self.assertEqual(self.brightness_notes(), [])

        self.send(host_frame(0x1010, 0, bytes([0, 1])), 'groupIdx=0,enable=1')
        got = self.notes(1)
        self.assertEqual(network.split_note(got[0])[0], 0x010204)
        self.assertEqual(self.protoc('ResponseFrame.CPrcScrBlackout', network.split_note(got[0])[4]),
                         'is_screen_blackout: true\nreserve: 1\n')
        self.send(host_frame(0x1010, 0, bytes([0, 1])), 'groupIdx=0,enable=1')
        self.assertEqual(self.notes(1, wait=1.0), [])

        self.send(host_frame(0x1012, 0, bytes([0, 2, 0])), 'CHostToArmFrame101200/localProcess test true mode: 2 type: 1')
        got = self.notes(1)
        self.assertEqual(network.split_note(got[0])[0], 0x010205)
        self.assertEqual(self.protoc('ResponseFrame.CPrcTestModel', network.split_note(got[0])[4]),
                         'is_testpattern_enable: true\ntestpattern_type: 1\n')

    def test_preset_load_sends_the_project_twice(self):
        self.client.send(host_frame(0x1002, 0, struct.pack('<BH', 0, 7)))
        got = self.whole_notes(2)
        self.assertEqual([note_id for note_id, _ in got], [0x010801, 0x010801])
        for k, (_, payload) in enumerate(got):
            [(number, element)] = fields(payload)
            self.assertEqual(number, 1)
            path = os.path.join(self.dir, 'preset-load-%d.zip' % k)
            with open(path, 'wb') as f:
                f.write(element)
            tested = subprocess.run(['unzip', '-t', path], capture_output=True, text=True)
            self.assertEqual(tested.returncode, 0, tested.stdout + tested.stderr)
        self.assertEqual(self.notes(1, wait=0.5), [])

    def test_project_switch(self):
        archive = os.path.join(self.run_folder, 'Projects', project.DEFAULT_PROJECT + '.prjz')
        default = id_bytes(project.DEFAULT_PROJECT)
        self.assertEqual(default.hex(), '5ffef8e488513349b6450699940b9f58')

        # Close: the archive is rewritten and its size sent.
        self.client.send(switch(0, default))
        [(note_id, payload)] = self.whole_notes(1)
        self.assertEqual(note_id, 0x010703)
        closed = dict(fields(payload))
        self.assertEqual(closed[1], project.DEFAULT_PROJECT.encode())
        text = self.protoc('ResponseFrame.CProjectClose', payload)
        self.assertIn('file_size: %d\n' % os.stat(archive).st_size, text)

        # Open with none open, then again: open, then a change of the current project.
        for expected in (0x010704, 0x010701):
            self.client.send(switch(1, default))
            [(note_id, payload)] = self.whole_notes(1)
            self.assertEqual(note_id, expected)
            got = fields(payload)
            self.assertEqual(got[0], (1, project.DEFAULT_PROJECT.encode()))
            self.assertEqual([n for n, _ in got], [1, 2])
            with zipfile.ZipFile(io.BytesIO(got[1][1])) as z:
                self.assertIsNone(z.testzip())
            self.assertEqual(self.notes(1, wait=0.5), [])

        # An id without an archive, and a short frame: nothing pushed.
        self.send(switch(1, UNKNOWN_ID),
                  'CHostToArmFrame10b001 open project failed: 12345678-1234-5678-0102030405060708')
        self.send(switch(1, default, size=23), 'CHostToArmFrame10b001 bufferSize is over')
        self.assertEqual(self.notes(1, wait=1.0), [])


# Only the tests of this file run here.
for name in dir(network.NetworkRoad):
    if name.startswith('test_') and name not in GroupNotifyRoad.__dict__:
        setattr(GroupNotifyRoad, name, None)


if __name__ == '__main__':
    network.main()
