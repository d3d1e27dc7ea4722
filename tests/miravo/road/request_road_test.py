#!/usr/bin/env python3
"""Requests of the desktop application against the running service, over TCP
and UDP: host frames 0x0002 built here with their sums, answers read back and
their payloads decoded by protoc."""

import argparse
import json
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
UDP_PORT = 9186
# Seconds an awaited answer, line or exit may take: far above what they take
# on a loaded machine, so that only one that never comes runs into it.
EVENT_WAIT = 60


def request_frame(main, sub, grand, serial, payload=b'', count=1, index=0, mode=2, length_delta=0, sum_delta=0):
    n = 16 + 16 + len(payload) + 1
    head = struct.pack('<HBH9sH', 0x0002, 0, n, bytes(9), mode)
    pack = struct.pack('<BBBH3sHHH2s', main, sub, grand, serial, bytes(3), count, index,
                       16 + len(payload) + length_delta, bytes(2))
    body = head + pack + payload
    return body + bytes([(sum(body) + sum_delta) & 0xFF])


def device_id_text(run_id):
    """The run's 8-4-4-4-12 id as the device model holds it: read by the
    8-4-4-16 pattern, the fourth dash and the next digit form byte 10."""
    groups = run_id.split('-')
    head = ''.join(groups[:4])
    last = groups[4]
    data = bytes.fromhex(head) + bytes([int('-' + last[0], 16) & 0xFF]) + bytes.fromhex(last[1:11])
    text = data.hex().upper()
    return '%s-%s-%s-%s' % (text[:8], text[8:12], text[12:16], text[16:])


def split_answer(frame):
    """Checks the frame's fields and sum; returns (ids, serial, count, index, payload)."""
    assert frame[0] == 0xF6, frame.hex()
    length = struct.unpack_from('<H', frame, 3)[0]
    assert length == len(frame), (length, len(frame))
    assert frame[-1] == sum(frame[:-1]) & 0xFF, frame.hex()
    assert frame[8] == 1
    serial, count, index = struct.unpack_from('<HHH', frame, 12)
    return tuple(frame[9:12]), serial, count, index, frame[18:-1]


class Client:
    def __init__(self, kind, tcp_port):
        self.kind = kind
        if kind == 'tcp':
            self.sock = socket.create_connection(('127.0.0.1', tcp_port), timeout=EVENT_WAIT)
        else:
            self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            self.sock.connect(('127.0.0.1', UDP_PORT))
        self.buffer = b''
        self.notes = []  # notification frames (type 3), kept apart from answers

    def close(self):
        self.sock.close()

    def send(self, frame):
        self.sock.send(frame)

    def answers(self, wait=1.0, expected=None):
        """Frames received within wait seconds; with expected, the frames
        received until that many came (within EVENT_WAIT seconds)."""
        frames = []
        end = time.monotonic() + (wait if expected is None else EVENT_WAIT)
        while time.monotonic() < end and (expected is None or len(frames) < expected):
            self.sock.settimeout(max(0.01, end - time.monotonic()))
            try:
                data = self.sock.recv(70000)
            except socket.timeout:
                break
            if not data:
                break
            if self.kind == 'udp':
                frames.append(data)
                continue
            self.buffer += data
            while len(self.buffer) >= 5:
                length = struct.unpack_from('<H', self.buffer, 3)[0]
                if len(self.buffer) < length:
                    break
                frame = self.buffer[:length]
                self.buffer = self.buffer[length:]
                if len(frame) > 8 and frame[8] == 3:
                    self.notes.append(frame)
                else:
                    frames.append(frame)
        return frames


class RequestRoad(unittest.TestCase):
    """Each test runs its own service in a temporary folder and HOME."""

    def start(self, with_test_file, simulator_data=None):
        """Starts the service; simulator_data: the folder of its default data,
        put beside it first (it installs it as it gets ready)."""
        self.dir = tempfile.mkdtemp(prefix='bexon-road-')
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.home = os.path.join(self.dir, 'home')
        os.makedirs(self.home)
        if with_test_file:
            os.makedirs(os.path.join(self.dir, 'test'))
            shutil.copy(ARGS.fpgainfo, os.path.join(self.dir, 'test', 'fpgainfo'))
        if simulator_data:
            # Started by bare name, it finds SimulatorData in its working folder.
            shutil.copytree(simulator_data, os.path.join(self.dir, 'SimulatorData'))
        env = dict(os.environ)
        env.pop('XDG_DOCUMENTS_DIR', None)
        env.update(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, '.config'),
                   BEXON_BOARD_ROOT=os.path.join(self.dir, 'board'))
        out = open(os.path.join(self.dir, 'out.txt'), 'wb')
        self.addCleanup(out.close)
        # Started by bare name, it looks for its test file in the working folder.
        self.proc = subprocess.Popen(['BexonService', str(UDP_PORT)], executable=ARGS.service, cwd=self.dir,
                                     env=env, stdout=out, stderr=subprocess.STDOUT)
        self.addCleanup(self.stop)
        self.root = os.path.join(self.home, 'Documents/Vantrel/Miravo/Simulators/Processor')
        self.assertTrue(self.wait_for('CMiravoHelper/InitFinished stage 1'), self.output())
        tcp_port = int(re.search(r'tcp port = (\d+)', self.output()).group(1))
        self.bexon_port = tcp_port
        self.clients = [Client('tcp', tcp_port), Client('udp', tcp_port)]
        for client in self.clients:
            self.addCleanup(client.close)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def output(self):
        with open(os.path.join(self.dir, 'out.txt'), 'rb') as f:
            return f.read().decode('utf-8', 'replace')

    def wait_for(self, text, seconds=EVENT_WAIT):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if text in self.output():
                return True
            time.sleep(0.05)
        return False

    def bexon(self, *args, body=None):
        """bexon against this service: its exit status and the JSON it printed."""
        result = subprocess.run([ARGS.bexon, *args, '--port', str(self.bexon_port), '--quiet'], input=body,
                                capture_output=True, timeout=EVENT_WAIT * 4)
        out = result.stdout.decode()
        return result.returncode, (json.loads(out) if out.strip() else None)

    def decode(self, payload):
        result = subprocess.run([ARGS.protoc, '--decode=ResponseFrame.CSyncResponse', 'ResponseFrame.proto'],
                                cwd=ARGS.proto_dir, input=payload, capture_output=True, check=True)
        return dict(line.split(': ') for line in result.stdout.decode().split('\n') if line)

    def one_sync(self, client, frame, ids, serial):
        client.send(frame)
        frames = client.answers(expected=1)
        self.assertEqual(len(frames), 1, client.kind)
        got_ids, got_serial, count, index, payload = split_answer(frames[0])
        self.assertEqual((got_ids, got_serial, count, index), (ids, serial, 1, 0))
        return payload, self.decode(payload)

    def nothing(self, client, frame, wait=0.7):
        client.send(frame)
        self.assertEqual(client.answers(wait=wait), [], client.kind)

    def test_before_second_stage_nothing_is_answered(self):
        self.start(with_test_file=False)
        for client in self.clients:
            self.nothing(client, request_frame(3, 11, 0, 7))
            self.nothing(client, request_frame(2, 1, 0, 7, b'\x0a\x01A'))
            self.nothing(client, request_frame(5, 1, 2, 8, b'\x08\x01', count=2, mode=1))
        self.assertNotIn('CDealHtaFrame0002Thread', self.output())
        # The TCP connection (from 127.0.0.1, so no other software) was announced.
        tcp = self.clients[0]
        self.assertTrue(tcp.notes, 'no notification on connect')
        note = tcp.notes[0]
        self.assertEqual(tuple(note[9:12]), (0x01, 0x02, 0x08))
        self.assertEqual(note[18:-1], b'\x10\x01')
        self.assertFalse(os.path.exists(os.path.join(self.root, str(UDP_PORT))))
        self.assertNotIn('SetDeviceParamReady ready', self.output())

    def test_after_second_stage_and_exit(self):
        self.start(with_test_file=True)
        self.assertTrue(self.wait_for('CMiravoHelper/InitFinished ready marker'), self.output())
        self.assertEqual(os.path.getsize(os.path.join(self.root, str(UDP_PORT))), 0)
        for client in self.clients:
            with self.subTest(client.kind):
                self.road_after_stage_two(client)
        self.exit_cleanly()

    def road_after_stage_two(self, client):
        payload, fields = self.one_sync(client, request_frame(3, 11, 0, 7), (3, 11, 0), 7)
        self.assertEqual(payload, bytes.fromhex('0803100b'))
        self.assertEqual(fields, {'original_op_mainframe': '3', 'original_op_subframe': '11'})
        _, fields = self.one_sync(client, request_frame(4, 6, 0, 8, b'\x08\x01'), (4, 6, 0), 8)
        self.assertNotIn('op_result', fields)
        self.nothing(client, request_frame(0, 1, 0, 9, b'\x08\x01'))
        self.nothing(client, request_frame(8, 1, 0, 9, b'\x08\x01'))
        client.send(request_frame(1, 0, 0, 10))
        frames = client.answers(expected=1)
        self.assertEqual(len(frames), 1)
        self.assertEqual(len(frames[0]), 39)
        self.assertEqual(split_answer(frames[0]), ((1, 0, 0), 10, 1, 0, bytes(20)))
        # An empty payload is an all-defaults request and is answered.
        _, fields = self.one_sync(client, request_frame(2, 9, 3, 11), (2, 9, 3), 11)
        self.assertEqual(fields['op_result'], '1')

        # Acknowledged packs, a pack of the wrong length, a wrong pack count.
        _, fields = self.one_sync(client, request_frame(5, 7, 1, 12, b'\x08', count=2, mode=1), (5, 7, 1), 12)
        self.assertNotIn('op_result', fields)
        _, fields = self.one_sync(client, request_frame(5, 7, 1, 12, b'\x01', count=2, mode=1, length_delta=1),
                                  (5, 7, 1), 12)
        self.assertEqual(fields['op_result'], '-1')
        payload, fields = self.one_sync(client, request_frame(5, 7, 1, 13, b'\x01', count=2, index=1), (5, 7, 1), 13)
        self.assertEqual(fields['op_result'], '-2')
        self.assertIn(bytes.fromhex('20feffffffffffffffff01'), payload)
        # The request of serial 12 completes with its second pack and is carried out.
        _, fields = self.one_sync(client, request_frame(5, 7, 1, 12, b'\x01', count=2, index=1), (5, 7, 1), 12)
        self.assertEqual(fields['op_result'], '1')

        before = self.output().count('CDealHtaFrame0002Thread cb != checkbyte')
        self.nothing(client, request_frame(3, 11, 0, 14, sum_delta=1))
        self.nothing(client, request_frame(5, 7, 1, 14, b'\x01', count=2, mode=1, sum_delta=1))
        self.assertGreaterEqual(self.output().count('CDealHtaFrame0002Thread cb != checkbyte'), before + 2)

    def exit_cleanly(self):
        uuids = os.listdir(os.path.join(self.home, 'Documents/Vantrel/Miravo/SimulatorsPrcs'))
        self.assertEqual(len(uuids), 1)
        run_folder = os.path.join(self.root, device_id_text(uuids[0]))
        os.makedirs(os.path.join(run_folder, 'Projects'), exist_ok=True)
        with open(os.path.join(run_folder, 'Projects', 'left.dodo'), 'wb') as f:
            f.write(b'x')
        self.proc.send_signal(signal.SIGINT)
        self.assertEqual(self.proc.wait(timeout=EVENT_WAIT), 0)
        out = self.output()
        self.assertFalse(os.path.exists(run_folder), (run_folder, out[-3000:]))
        self.assertTrue(os.path.exists(os.path.join(self.root, str(UDP_PORT))))
        self.assertIn('CDealHtaFrame0002Thread thread destroyed', out)
        self.assertIn('CActivePushToHostThread thread destroyed', out)


def main():
    """Reads the service's paths into ARGS and runs the tests of __main__."""
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--service', required=True)
    parser.add_argument('--protoc', required=True)
    parser.add_argument('--proto-dir', required=True)
    parser.add_argument('--fpgainfo', required=True)
    parser.add_argument('--bexon')
    ARGS, rest = parser.parse_known_args()
    unittest.main(module='__main__', argv=[sys.argv[0]] + rest)


if __name__ == '__main__':
    main()
