#!/usr/bin/env python3
"""A desktop client tunnels card bytes to a net port of the replayed chassis
with host command 0x00CD00 over TCP; the FPGA frame the service sends for it
is read back from the pcapng capture named by BEXON_FPGA_CAPTURE."""

import argparse
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
UDP_PORT = 9187
# Far above what an awaited line or frame takes on a loaded machine.
EVENT_WAIT = 60
# The replayed chassis: a 5G net-port output board in slot 7.
BOARD_SLOT = 7
BOARD_TYPE = 131
PORT = 3


def host_frame(command, sub, body):
    """A host frame to this device: 16-byte header, then the body."""
    head = struct.pack('<HBHHHB6s', command, sub, 16 + len(body), 0, 0xFFFF, 0, bytes(6))
    return head + body


def read_pcapng(path):
    """(link type, bytes) of every packet of every section, in file order."""
    with open(path, 'rb') as f:
        data = f.read()
    packets, link_types, at = [], [], 0
    while at + 12 <= len(data):
        kind, length = struct.unpack_from('<II', data, at)
        if length < 12 or at + length > len(data):
            break
        if kind == 0x0A0D0D0A:
            assert struct.unpack_from('<I', data, at + 8)[0] == 0x1A2B3C4D
            link_types = []
        elif kind == 1:
            link_types.append(struct.unpack_from('<H', data, at + 8)[0])
        elif kind == 6:
            interface, _, _, captured = struct.unpack_from('<IIII', data, at + 8)
            packets.append((link_types[interface], data[at + 28:at + 28 + captured]))
        assert struct.unpack_from('<I', data, at + length - 4)[0] == length
        at += length
    return packets


class CaptureRoad(unittest.TestCase):

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='bexon-capture-road-')
        self.addCleanup(shutil.rmtree, self.dir, True)
        home = os.path.join(self.dir, 'home')
        os.makedirs(home)
        os.makedirs(os.path.join(self.dir, 'test'))
        shutil.copy(ARGS.fpgainfo, os.path.join(self.dir, 'test', 'fpgainfo'))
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

    def tunnelled(self, card):
        """The capture's raw-Ethernet tunnel frames that carry the card bytes."""
        if not os.path.exists(self.capture):
            return []
        return [p for t, p in read_pcapng(self.capture)
                if t == 1 and len(p) > 56 and p[48] == 0xCC and p[55:57] == card]

    def test_tunnel_command_reaches_the_capture(self):
        self.assertTrue(self.wait_for(lambda: 'CMiravoHelper/InitFinished ready marker' in self.output()),
                        self.output()[-3000:])
        tcp_port = int(re.search(r'tcp port = (\d+)', self.output()).group(1))
        client = socket.create_connection(('127.0.0.1', tcp_port), timeout=EVENT_WAIT)
        self.addCleanup(client.close)
        card = b'\x5a\xa5'
        client.send(host_frame(0x00CD, 0, struct.pack('<HHH', PORT, 0, len(card)) + card))
        line = 'CHostToArmFrame00cd00 portIdx=%d' % PORT
        self.assertTrue(self.wait_for(lambda: line in self.output()), self.output()[-3000:])
        self.assertTrue(self.wait_for(lambda: self.tunnelled(card)), self.output()[-3000:])
        # A later command to the same port leaves after it: the first left once.
        client.send(host_frame(0x00CD, 0, struct.pack('<HHH', PORT, 0, 2) + b'\x5a\xa6'))
        self.assertTrue(self.wait_for(lambda: self.tunnelled(b'\x5a\xa6')), self.output()[-3000:])
        frames = self.tunnelled(card)
        want = (bytes.fromhex('30 22 33 44 55 66 40 22 33 44 55 66 0A 00') + bytes(18) +
                bytes([0x01, BOARD_SLOT, 0, 0, 0, 0, BOARD_TYPE]) + bytes(7) +
                bytes([0x09, 0x00, 0xCC, PORT, 0, 0, 0, 0x02, 0x00]) + card)
        want += bytes(64 - len(want))
        self.assertEqual(frames[0].hex(' '), want.hex(' '))
        self.assertEqual(len(frames), 1)
        # Front-panel frames are never captured: every frame is an FPGA one.
        for link_type, packet in read_pcapng(self.capture):
            self.assertIn(link_type, (1, 147))
            if link_type == 1:
                self.assertEqual(packet[:14], want[:14])
        self.proc.send_signal(signal.SIGINT)
        self.assertEqual(self.proc.wait(timeout=EVENT_WAIT), 0)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--service', required=True)
    parser.add_argument('--fpgainfo', required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(module='__main__', argv=[sys.argv[0]] + rest)


if __name__ == '__main__':
    main()
