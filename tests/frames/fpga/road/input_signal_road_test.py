#!/usr/bin/env python3
"""The service replays a report file of three board-information reports of
one chassis: in the second the HDMI board's port 1 gets a signal (a new
input) and port 0 changes its sampling, in the third port 0 changes its
colorimetry (a new gamut). The capture named by BEXON_FPGA_CAPTURE must hold
the two colour-space frames 0x4a of each changed input and the grey-range
frame 0x6b of the board's chip."""

import argparse
import importlib.util
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
UDP_PORT = 9189
# Far above what an awaited line or frame takes on a loaded machine.
EVENT_WAIT = 60
INPUT_SLOT = 1
INPUT_TYPE = 17


def load(name, path):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def report(maker, records):
    packet = bytearray(24)
    packet[6] = 0xF0
    packet[16] = 0x0A
    packet[17] = 1
    struct.pack_into('<H', packet, 22, len(records))
    return list(packet + records)


def input_board(maker, port1_signal, port0_format, port0_colorimetry):
    rec = maker.input_board()
    at = 40 + 96
    if port1_signal:
        rec[at + 2] = 1
        struct.pack_into('<I', rec, at + 3, maker.TICKS_60HZ)
        struct.pack_into('<HH', rec, at + 11, 1080, 1920)
        rec[at + 15] = 0x04
    rec[40 + 15] = port0_format
    rec[40 + 34] = port0_colorimetry
    return rec


class InputSignalRoad(unittest.TestCase):

    def setUp(self):
        maker = load('make_fpgainfo', ARGS.maker)
        self.capture_reader = load('fpga_capture', ARGS.capture_reader)
        self.dir = tempfile.mkdtemp(prefix='bexon-input-road-')
        self.addCleanup(shutil.rmtree, self.dir, True)
        home = os.path.join(self.dir, 'home')
        os.makedirs(home)
        os.makedirs(os.path.join(self.dir, 'test'))
        rest = maker.back_board(), maker.output_board()
        reports = [report(maker, rest[0] + input_board(maker, *step) + rest[1])
                   for step in ((False, 0x04, 0x00), (True, 0x08, 0x00), (True, 0x08, 0x01))]
        with open(os.path.join(self.dir, 'test', 'fpgainfo'), 'w') as out:
            json.dump({'fpgaInfo': reports}, out)
        self.capture = os.path.join(self.dir, 'fpga.pcapng')
        env = dict(os.environ)
        env.pop('XDG_DOCUMENTS_DIR', None)
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, '.config'),
                   BEXON_BOARD_ROOT=os.path.join(self.dir, 'board'), BEXON_FPGA_CAPTURE=self.capture)
        out = open(os.path.join(self.dir, 'out.txt'), 'wb')
        self.addCleanup(out.close)
        self.proc = subprocess.Popen(['BexonService', str(UDP_PORT)], executable=ARGS.service, cwd=self.dir,
                                     env=env, stdout=out, stderr=subprocess.STDOUT)
        self.addCleanup(self.stop)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def output(self):
        with open(os.path.join(self.dir, 'out.txt'), 'rb') as f:
            return f.read().decode('utf-8', 'replace')

    def wait_for(self, found):
        end = time.monotonic() + EVENT_WAIT
        while time.monotonic() < end:
            result = found()
            if result:
                return result
            time.sleep(0.05)
        return None

    def payloads(self, code):
        if not os.path.exists(self.capture):
            return []
        return [p for link, p in self.capture_reader.checked_payloads(self.capture, growing=True)
                if link == self.capture_reader.LINK_ETHERNET and p[16] == code]

    def colour_space(self, port):
        """The kinds of the 0x4a frames to the input board's port, in order."""
        return [p[19] for p in self.payloads(0x4A)
                if struct.unpack_from('<H', p, 1)[0] == INPUT_SLOT and p[6] == INPUT_TYPE and p[18] == port]

    def test_signal_changes_reach_the_capture(self):
        new_input = 'DealInputSignalChange: slotNum: 1, signalIdx: 1, bInputChange: 1, bGamutChange: 0'
        new_gamut = 'DealInputSignalChange: slotNum: 1, signalIdx: 0, bInputChange: 0, bGamutChange: 1'
        self.assertTrue(self.wait_for(lambda: new_input in self.output() and new_gamut in self.output()),
                        self.output()[-3000:])
        # The first report makes port 0 a new input, the third changes its gamut.
        self.assertTrue(self.wait_for(lambda: self.colour_space(0)[:4] == [0, 1, 0, 1]), self.output()[-3000:])
        self.assertTrue(self.wait_for(lambda: self.colour_space(1)[:2] == [0, 1]), self.output()[-3000:])
        for p in self.payloads(0x4A):
            self.assertEqual(len(p), 76)
            self.assertEqual(struct.unpack_from('<H', p, 14)[0], 60)
        # The sampling change: one grey-range frame to the board's one chip.
        grey = self.wait_for(lambda: [p for p in self.payloads(0x6B) if struct.unpack_from('<H', p, 1)[0] == INPUT_SLOT])
        self.assertTrue(grey, self.output()[-3000:])
        self.assertEqual(len(grey[0]), 27)
        self.assertEqual(grey[0][6], INPUT_TYPE)
        self.assertEqual(grey[0][20], 2)
        self.proc.send_signal(signal.SIGINT)
        self.assertEqual(self.proc.wait(timeout=EVENT_WAIT), 0)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--service', required=True)
    parser.add_argument('--maker', required=True)
    parser.add_argument('--capture-reader', required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(module='__main__', argv=[sys.argv[0]] + rest)


if __name__ == '__main__':
    main()
