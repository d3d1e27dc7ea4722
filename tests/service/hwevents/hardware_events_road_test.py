#!/usr/bin/env python3
"""Hardware events against the running service with a desktop client
connected: each event, sent to the inspector or read from a scenario file,
reaches the service by the road of a real board report or card reply, and
the client gets the notifications it would get from a processor, once per
change; a bad token or a bad event changes nothing."""

import argparse
import json
import os
import re
import shutil
import socket
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'miravo', 'road'))
import request_road_test as road  # noqa: E402

ARGS = None
EVENT_WAIT = road.EVENT_WAIT

# The notifications of the board report and the card detection, by id.
NOTES = {
    0x010202: 'CPrcSubBoardTemp',
    0x010209: 'CPrcCurGenlockSource',
    0x010301: 'CInputSourceAdd',
    0x010302: 'CInputSourceMiss',
    0x010303: 'CInputSourceChange',
    0x010304: 'CReferenceInChange',
    0x010401: 'COutputportAdd',
    0x010402: 'COutputportMiss',
    0x010504: 'CReceiverAdd',
    0x010505: 'CReceiverMiss',
    0x010506: 'CReceiverChange',
}


def note_id(note):
    return note[9] << 16 | note[10] << 8 | note[11]


def decode(message, payload):
    result = subprocess.run([ARGS.protoc, '--decode=ResponseFrame.' + message, 'ResponseFrame.proto'],
                            cwd=ARGS.proto_dir, input=payload, capture_output=True, check=True)
    return result.stdout.decode()


def scalars(text):
    """The top-level scalar fields of a protoc text dump."""
    fields = {}
    depth = 0
    for line in text.split('\n'):
        line = line.strip()
        if line.endswith('{'):
            depth += 1
        elif line == '}':
            depth -= 1
        elif depth == 0 and ': ' in line:
            key, value = line.split(': ', 1)
            fields[key] = value
    return fields


class Service:
    """One service in a temporary folder and HOME, with a desktop client."""

    def __init__(self, case, env=None):
        self.case = case
        self.dir = tempfile.mkdtemp(prefix='bexon-hwevents-')
        case.addCleanup(shutil.rmtree, self.dir, True)
        self.home = os.path.join(self.dir, 'home')
        os.makedirs(self.home)
        os.makedirs(os.path.join(self.dir, 'test'))
        shutil.copy(ARGS.fpgainfo, os.path.join(self.dir, 'test', 'fpgainfo'))
        shutil.copytree(ARGS.simulator_data, os.path.join(self.dir, 'SimulatorData'))
        full = dict(os.environ)
        full.pop('XDG_DOCUMENTS_DIR', None)
        full.update(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, '.config'),
                    BEXON_BOARD_ROOT=os.path.join(self.dir, 'board'), BEXON_INSPECT_PORT='9980')
        full.update(env or {})
        out = open(os.path.join(self.dir, 'out.txt'), 'wb')
        case.addCleanup(out.close)
        self.proc = subprocess.Popen(['BexonService', str(road.UDP_PORT)], executable=ARGS.service, cwd=self.dir,
                                     env=full, stdout=out, stderr=subprocess.STDOUT)
        case.addCleanup(self.stop)
        case.assertTrue(self.wait_for('CMiravoHelper/InitFinished stage 1'), self.output()[-3000:])
        tcp_port = int(re.search(r'tcp port = (\d+)', self.output()).group(1))
        # Connected before ready: it hears every notification from then on.
        self.client = road.Client('tcp', tcp_port)
        case.addCleanup(self.client.close)
        case.assertTrue(self.wait_for('CMiravoHelper/InitFinished ready marker'), self.output()[-3000:])
        found = re.search(r'inspector http://127\.0\.0\.1:(\d+)/', self.output())
        self.http_port = int(found.group(1)) if found else None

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

    def run_folder(self):
        base = os.path.join(self.home, 'Documents/Vantrel/Miravo/SimulatorsPrcs')
        names = os.listdir(base)
        self.case.assertEqual(len(names), 1)
        return os.path.join(base, names[0])

    def token_path(self):
        return os.path.join(self.run_folder(), 'hardware-events.token')

    def token(self):
        with open(self.token_path()) as f:
            return f.read().strip()

    def http(self, method, path, body=b'', headers=None):
        """(status, headers, body) of one request to the inspector."""
        conn = socket.create_connection(('127.0.0.1', self.http_port), timeout=EVENT_WAIT)
        try:
            head = {'Host': '127.0.0.1:%d' % self.http_port, 'Content-Length': str(len(body)),
                    'Connection': 'close'}
            head.update(headers or {})
            text = '%s %s HTTP/1.1\r\n' % (method, path) + ''.join('%s: %s\r\n' % kv for kv in head.items())
            conn.sendall(text.encode() + b'\r\n' + body)
            data = b''
            while True:
                chunk = conn.recv(65536)
                if not chunk:
                    break
                data += chunk
        finally:
            conn.close()
        header, _, payload = data.partition(b'\r\n\r\n')
        lines = header.decode().split('\r\n')
        status = int(lines[0].split()[1])
        fields = dict(line.split(': ', 1) for line in lines[1:] if ': ' in line)
        return status, fields, payload

    def post(self, kind, params, token=None):
        headers = {'Content-Type': 'application/json'}
        token = self.token() if token is None else token
        if token:
            headers['Authorization'] = 'Bearer ' + token
        status, _, payload = self.http('POST', '/api/hardware/' + kind, json.dumps(params).encode(), headers)
        return status, json.loads(payload) if payload.strip() else None

    def notes(self, count, wait=EVENT_WAIT):
        """The next count board-report and detection notifications: (id, fields, text)."""
        got = []
        end = time.monotonic() + wait
        while time.monotonic() < end and len(got) < count:
            self.client.answers(wait=0.1)
            while self.client.notes and len(got) < count:
                note = self.client.notes.pop(0)
                ident = note_id(note)
                if ident in NOTES:
                    text = decode(NOTES[ident], note[18:-1])
                    got.append((ident, scalars(text), text))
        return got

    def note(self, ident):
        """The next notification of that id; those of other ids before it are dropped."""
        end = time.monotonic() + EVENT_WAIT
        while time.monotonic() < end:
            for got in self.notes(1, wait=end - time.monotonic()):
                if got[0] == ident:
                    return got
        self.case.fail('no notification 0x%06x' % ident)


class HardwareEvents(unittest.TestCase):

    def test_a_scenario_gives_the_same_notifications_in_the_same_order(self):
        scenario = os.path.join(tempfile.mkdtemp(prefix='bexon-scenario-'), 'scenario.json')
        self.addCleanup(shutil.rmtree, os.path.dirname(scenario), True)
        events = [
            {'at': 0.5, 'event': 'input-signal', 'parameters': {'slot': 1, 'port': 0, 'present': False}},
            {'at': 0.5, 'event': 'output-link', 'parameters': {'slot': 7, 'port': 1, 'connected': False}},
            {'at': 1.0, 'event': 'input-signal', 'parameters': {'slot': 1, 'port': 1, 'present': True}},
            {'at': 1.0, 'event': 'genlock', 'parameters': {'present': True, 'frameRate': 50}},
            {'at': 1.5, 'event': 'output-link', 'parameters': {'slot': 7, 'port': 1, 'connected': True}},
            {'at': 1.5, 'event': 'input-format', 'parameters': {'slot': 1, 'port': 1, 'width': 1280, 'height': 720}},
        ]
        with open(scenario, 'w') as f:
            json.dump({'events': events}, f)
        expected = [0x010302, 0x010402, 0x010301, 0x010304, 0x010401, 0x010303]
        runs = []
        for _ in range(2):
            service = Service(self, {'BEXON_HARDWARE_SCENARIO': scenario})
            got = service.notes(len(expected))
            runs.append([(ident, fields) for ident, fields, _ in got])
            self.assertEqual([ident for ident, _ in runs[-1]], expected, service.output()[-4000:])
            service.stop()
        self.assertEqual(runs[0], runs[1])
        miss = runs[0][0][1]
        self.assertEqual((miss.get('slot_number'), miss.get('board_type'), miss.get('signal_index', '0')),
                         ('1', '17', '0'))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--service', required=True)
    parser.add_argument('--protoc', required=True)
    parser.add_argument('--proto-dir', required=True)
    parser.add_argument('--fpgainfo', required=True)
    parser.add_argument('--simulator-data', required=True)
    ARGS, rest = parser.parse_known_args()
    road.ARGS = ARGS
    unittest.main(module='__main__', argv=[sys.argv[0]] + rest)


if __name__ == '__main__':
    main()
