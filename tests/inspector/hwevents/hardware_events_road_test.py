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
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'miravo', 'road'))
import request_road_test as road  # noqa: E402
import network_road_test as network  # noqa: E402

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


def decode(message, payload):
    # A message of defaults only travels as one zero byte.
    payload = b'' if payload == b'\x00' else payload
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
        self.last_heartbeat = 0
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
            if hasattr(self, 'last_heartbeat'):
                self.heartbeat()
                self.client.answers(wait=0.05)
            else:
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

    def heartbeat(self):
        """Keeps the desktop connection from the service's idle close (20 s)."""
        if time.monotonic() - self.last_heartbeat > 2:
            self.client.send(b'\x99\x99\x00\x08\x00\x00\x00\x00')
            self.last_heartbeat = time.monotonic()

    def notes(self, count, wait=EVENT_WAIT):
        """The next count board-report and detection notifications: (id, fields, text)."""
        got = []
        end = time.monotonic() + wait
        while time.monotonic() < end and len(got) < count:
            self.heartbeat()
            self.client.answers(wait=0.1)
            while self.client.notes and len(got) < count:
                ident, _, chunks, index, payload = network.split_note(self.client.notes.pop(0))
                # A message of more than one chunk: its chunks follow in order.
                while index + 1 < chunks:
                    while not self.client.notes and time.monotonic() < end:
                        self.client.answers(wait=0.1)
                    if not self.client.notes:
                        self.case.fail('notification 0x%06x cut after chunk %d of %d' % (ident, index + 1, chunks))
                    _, _, _, index, more = network.split_note(self.client.notes.pop(0))
                    payload += more
                if ident in NOTES:
                    text = decode(NOTES[ident], payload)
                    got.append((ident, scalars(text), text))
        return got

    def note(self, ident, holding=''):
        """The next notification of that id whose text holds that; those before it are dropped."""
        end = time.monotonic() + EVENT_WAIT
        while time.monotonic() < end:
            for got in self.notes(1, wait=end - time.monotonic()):
                if got[0] == ident and holding in got[2]:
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

    def state(self, service):
        status, _, body = service.http('GET', '/api/state')
        self.assertEqual(status, 200)
        return json.loads(body)

    def input_state(self, service, source):
        for entry in self.state(service)['inputs']:
            if entry['mask']['slot'] == 1 and entry['mask']['source_index'] == source:
                return entry
        return None

    def output_state(self, service, index):
        for entry in self.state(service)['outputs']['ports']:
            if entry['mask']['slot'] == 7 and entry['mask']['global_index'] == index:
                return entry
        return None

    def temperature(self, service, slot, chip_type=1):
        for entry in self.state(service)['processor']['temperatures']:
            if entry['slot'] == slot and entry['chip_type'] == chip_type:
                return entry
        return None

    def send(self, service, kind, params):
        status, body = service.post(kind, params)
        self.assertEqual((status, body), (200, {'event': kind, 'applied': True, 'changed': True}),
                         service.output()[-2000:])

    def test_each_event_gives_its_notifications_and_the_state_shows_it(self):
        service = Service(self)
        # (event, parameters, notification, its fields, a check of the state)
        cases = [
            ('input-signal', {'slot': 1, 'port': 0, 'present': False}, 0x010302,
             {'slot_number': '1', 'board_type': '17', 'signal_type': '1'},
             lambda: not self.input_state(service, 0)['signal_present']),
            ('input-signal', {'slot': 1, 'port': 0, 'present': True}, 0x010301,
             {'slot_number': '1', 'board_type': '17', 'resolution_width': '1920', 'resolution_height': '1080',
              'resolution_framerate': '60000', 'is_connected': 'true'},
             lambda: self.input_state(service, 0)['signal_present']),
            ('input-format', {'slot': 1, 'port': 0, 'width': 3840, 'height': 2160, 'frameRate': 50,
                              'colorDepth': 10}, 0x010303,
             {'resolution_width': '3840', 'resolution_height': '2160', 'resolution_framerate': '50000',
              'colordepth': '10'},
             lambda: self.input_state(service, 0)['width'] == 3840),
            ('output-link', {'slot': 7, 'port': 1, 'connected': False}, 0x010402, {},
             lambda: not self.output_state(service, 1)['connected']),
            ('output-link', {'slot': 7, 'port': 1, 'connected': True}, 0x010401, {},
             lambda: self.output_state(service, 1)['connected']),
            ('output-link', {'slot': 7, 'port': 4, 'connected': True}, 0x010401, {},
             lambda: self.output_state(service, 4)['connected']),
            ('genlock', {'present': True, 'frameRate': 50}, 0x010304,
             {'is_referencein_connect': 'true', 'referencein_framerate': '50000'}, None),
            ('genlock', {'present': False}, 0x010304, {}, None),
            ('board-temperature', {'slot': 7, 'celsius': 70}, 0x010202,
             {'slot_number': '7', 'board_type': '131', 'temperature': '700'},
             lambda: abs(self.temperature(service, 7)['celsius'] - 70) < 0.2),
            ('ambient-temperature', {'celsius': 30}, 0x010202, {'chip_type': '4', 'temperature': '300'}, None),
            ('soc-temperature', {'celsius': 55}, 0x010202, {'slot_number': '240', 'temperature': '550'},
             lambda: abs(self.temperature(service, 240, 2)['celsius'] - 55) < 0.2),
        ]
        for kind, params, ident, fields, check in cases:
            with self.subTest(kind=kind, params=params):
                self.send(service, kind, params)
                got, values, text = service.note(ident)
                for key, value in fields.items():
                    self.assertEqual(values.get(key), value, text)
                if ident == 0x010402:
                    self.assertIn('global_port_index: %d' % params['port'], text)
                if ident == 0x010401:
                    self.assertIn('global_port_index: %d' % params['port'], text)
                    self.assertIn('is_connected: true', text)
                if check is not None:
                    end = time.monotonic() + EVENT_WAIT
                    while not check() and time.monotonic() < end:
                        service.heartbeat()
                        service.client.answers(wait=0.05)
                    self.assertTrue(check())
        # Once per change: after the next reports, identical, the first
        # notification is that of the next change.
        self.send(service, 'input-signal', {'slot': 1, 'port': 1, 'present': True})
        self.assertEqual(service.note(0x010301)[1].get('signal_index'), '1')
        # The replay that ends a silence sends the same report again.
        backs = service.output().count('the FPGA link is back')
        self.send(service, 'fpga-link-silent', {'seconds': 2.5})
        end = time.monotonic() + EVENT_WAIT
        while service.output().count('the FPGA link is back') <= backs and time.monotonic() < end:
            service.heartbeat()
            service.client.answers(wait=0.05)
        self.assertGreater(service.output().count('the FPGA link is back'), backs)
        self.send(service, 'board', {'slot': 1, 'present': False})
        ident, fields, text = service.notes(1)[0]
        self.assertEqual((ident, fields.get('slot_number'), fields.get('signal_index', '0')), (0x010302, '1', '0'),
                         text)
        self.assertEqual(service.note(0x010302)[1].get('signal_index'), '1')
        self.assertEqual([entry for entry in self.state(service)['inputs'] if entry['mask']['slot'] == 1], [])

    def test_receiving_cards_are_found_by_a_detection_pass(self):
        service = Service(self)
        # The default wall hangs 12 cards on port 0: three more.
        self.send(service, 'receiving-chain', {'slot': 7, 'port': 0, 'cards': 15})
        _, _, text = service.note(0x010504)
        self.assertEqual(text.count('add_rcv_infos {'), 3, text)
        self.send(service, 'receiving-card', {'slot': 7, 'port': 0, 'card': 1, 'present': False})
        _, _, text = service.note(0x010505)
        self.assertIn('string_index: 1', text)
        self.send(service, 'receiving-card', {'slot': 7, 'port': 0, 'card': 2, 'temperature': 70})
        _, _, text = service.note(0x010506, holding='temperature: 700')
        self.assertIn('string_index: 2', text)
        self.send(service, 'receiving-chain', {'slot': 7, 'port': 0, 'cards': 0})
        _, _, text = service.note(0x010505)
        self.assertEqual(text.count('miss_rcv_masks {'), 14, text)

    def test_a_silent_link_sends_nothing_until_it_is_back(self):
        service = Service(self)
        self.send(service, 'fpga-link-silent', {'seconds': 3})
        self.assertTrue(service.wait_for('board report: the FPGA link is silent'))
        self.send(service, 'input-signal', {'slot': 1, 'port': 0, 'present': False})
        service.note(0x010302)
        self.assertIn('board report: the FPGA link is back', service.output())

    def test_a_bad_token_or_a_bad_event_changes_nothing(self):
        service = Service(self)
        token_mode = stat.S_IMODE(os.stat(service.token_path()).st_mode)
        self.assertEqual(token_mode, 0o600)
        token = service.token()
        self.assertRegex(token, r'^[0-9a-f]{64}$')
        before = self.input_state(service, 0)
        lost = {'slot': 1, 'port': 0, 'present': False}
        for bad in ('', 'x' * 64, token[:-1], token + '0'):
            status, body = service.post('input-signal', lost, token=bad or '')
            self.assertEqual(status, 401, bad)
        status, _, _ = service.http('POST', '/api/hardware/input-signal', json.dumps(lost).encode(),
                                    {'Authorization': 'Basic ' + token})
        self.assertEqual(status, 401)
        for kind, params, field in [('melt', lost, 'event'), ('input-signal', dict(lost, slot=9), 'slot'),
                                    ('input-signal', dict(lost, port=5), 'port'),
                                    ('input-format', {'slot': 1, 'port': 0, 'width': 99999}, 'width'),
                                    ('input-signal', dict(lost, present='no'), 'present')]:
            status, body = service.post(kind, params)
            self.assertEqual(status, 400, (kind, params))
            self.assertEqual(body['field'], field)
            self.assertTrue(body['error'])
        status, _, body = service.http('POST', '/api/hardware/input-signal', b'{"slot": 1,',
                                       {'Authorization': 'Bearer ' + token})
        self.assertEqual((status, json.loads(body)['field']), (400, 'body'))
        # The Host check and the bounds hold on these paths too.
        status, _, _ = service.http('POST', '/api/hardware/input-signal', json.dumps(lost).encode(),
                                    {'Authorization': 'Bearer ' + token, 'Host': 'example.com'})
        self.assertEqual(status, 421)
        status, _, _ = service.http('POST', '/api/hardware/input-signal', b' ' * (17 * 1024),
                                    {'Authorization': 'Bearer ' + token})
        self.assertEqual(status, 413)
        self.assertEqual(self.input_state(service, 0), before)
        # The first notification after them is the good event's.
        self.send(service, 'input-signal', lost)
        self.assertEqual(service.notes(1)[0][0], 0x010302)
        self.assertNotIn(token, service.output())

    def test_off_removes_the_paths(self):
        service = Service(self, {'BEXON_HARDWARE_EVENTS': 'off'})
        status, _, _ = service.http('GET', '/api/hardware')
        self.assertEqual(status, 404)
        status, _, _ = service.http('POST', '/api/hardware/input-signal', b'{}')
        self.assertEqual(status, 404)
        self.assertFalse(os.path.exists(service.token_path()))

    def test_the_list_names_every_event(self):
        service = Service(self)
        status, _, body = service.http('GET', '/api/hardware')
        self.assertEqual(status, 200)
        names = [event['name'] for event in json.loads(body)['events']]
        self.assertIn('input-signal', names)
        self.assertEqual(len(names), 11)
        status, fields, _ = service.http('GET', '/api/hardware/input-signal')
        self.assertEqual((status, fields.get('Allow')), (405, 'POST'))


def parse_arguments():
    """Sets ARGS from the command line; the arguments left for unittest."""
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--service', required=True)
    parser.add_argument('--protoc', required=True)
    parser.add_argument('--proto-dir', required=True)
    parser.add_argument('--fpgainfo', required=True)
    parser.add_argument('--simulator-data', required=True)
    ARGS, rest = parser.parse_known_args()
    road.ARGS = ARGS
    return [sys.argv[0]] + rest


def main():
    unittest.main(module='__main__', argv=parse_arguments())


if __name__ == '__main__':
    main()
