#!/usr/bin/env python3
"""The inspector of a running service, driven over the desktop protocol:
each change sent over the request road shows in GET /api/state with its
version grown, a waiting GET /api/state?since= wakes on a change, no answer
ever holds a secret, and every fetched document passes the JSON Schema."""

import http.client
import json
import os
import random
import re
import signal
import subprocess
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'miravo', 'road'))
import request_road_test as road  # noqa: E402
from picture_road_test import frame  # noqa: E402

import jsonschema  # noqa: E402

SCHEMA_PATH = os.path.join(HERE, '..', '..', 'docs', 'inspector-state.schema.json')
INSPECT_PORT = 9980
SIMULATOR_DATA = None
# A request that waits for a change waits this long at most on the server.
LONG_POLL = 25


def encode(message, text):
    """A protobuf payload from its text form, by protoc."""
    proto = message.rsplit('.', 1)[0] + '.proto'
    if message.startswith('PrcStatuSet.'):
        proto = 'PrcStatuSet.proto'
    result = subprocess.run([road.ARGS.protoc, '--encode=' + message, proto], cwd=road.ARGS.proto_dir,
                            input=text.encode(), capture_output=True, check=True)
    return result.stdout


class InspectorRoad(road.RequestRoad):
    """Each test runs its own service with the inspector on."""

    test_before_second_stage_nothing_is_answered = None
    test_after_second_stage_and_exit = None

    def setUp(self):
        with open(SCHEMA_PATH) as f:
            self.schema = json.load(f)
        self.bodies = []
        self.serial = 0x20
        self.secrets = {
            'login account': 'acct%06d' % random.randrange(10**6),
            'login password': 'pw%08d' % random.randrange(10**8),
            'key': ''.join(random.choice('0123456789') for _ in range(16)),
            'mail password': 'mail-%08d' % random.randrange(10**8),
        }
        env = {'BEXON_INSPECT_PORT': str(INSPECT_PORT),
               'BEXON_LOGIN_ACCOUNT': self.secrets['login account'],
               'BEXON_LOGIN_PASSWORD': self.secrets['login password'],
               'BEXON_AES_KEY': self.secrets['key']}
        original = road.subprocess.Popen

        def popen(args, **kwargs):
            kwargs['env'].update(env)
            return original(args, **kwargs)

        road.subprocess.Popen = popen
        try:
            self.start(with_test_file=True, simulator_data=SIMULATOR_DATA)
        finally:
            road.subprocess.Popen = original
        self.assertTrue(self.wait_for('CMiravoHelper/InitFinished ready marker'), self.output())
        found = re.search(r'inspector http://127\.0\.0\.1:(\d+)/', self.output())
        self.assertTrue(found, self.output())
        self.port = int(found.group(1))
        self.client = self.clients[0]
        # One detection installs the default project.
        self.client.send(frame(1, 1, 0, 0x10))
        got = self.client.answers(expected=1)
        self.assertTrue(got, self.output()[-3000:])
        _, _, count, _, _ = road.split_answer(got[0])
        if count > 1:
            self.client.answers(expected=count - len(got))

    # --- the inspector ---

    def fetch(self, path, timeout=road.EVENT_WAIT):
        """(status, headers, body) of a GET; every body is kept for the secrets."""
        connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=timeout)
        try:
            connection.request('GET', path, headers={'Host': '127.0.0.1:%d' % self.port})
            response = connection.getresponse()
            body = response.read()
            self.bodies.append((path, str(response.getheaders()).encode() + body))
            return response.status, dict(response.getheaders()), body
        finally:
            connection.close()

    def state(self, since=None):
        """The state document (validated), or None for a 304."""
        path = '/api/state' if since is None else '/api/state?since=%d' % since
        status, headers, body = self.fetch(path, timeout=LONG_POLL + road.EVENT_WAIT)
        if status == 304:
            return None
        self.assertEqual(status, 200, body[:500])
        self.assertEqual(headers.get('Content-Type'), 'application/json')
        doc = json.loads(body)
        jsonschema.validate(doc, self.schema)
        return doc

    def wait_state(self, holds, doc):
        """Waits on the long poll until holds(doc) is true; the document."""
        end = time.monotonic() + road.EVENT_WAIT
        while not holds(doc):
            self.assertLess(time.monotonic(), end, json.dumps(doc)[:2000])
            newer = self.state(since=doc['version'])
            if newer is not None:
                self.assertGreater(newer['version'], doc['version'])
                doc = newer
        return doc

    # --- the protocol ---

    def request(self, ids, body, answered=True):
        """One request by bexon, its message as JSON (a dict) or its bytes: its
        op_result as text, None unanswered."""
        self.serial += 1
        if isinstance(body, bytes):
            # Bytes built by the caller go as they are.
            return self.raw_request(ids, body, answered)
        status, answer = self.bexon('call', '%d,%d,%d' % ids, json.dumps(body), '--serial', str(self.serial))
        self.assertIn(status, (0, 1), self.output()[-3000:])
        if answered:
            return str(answer['op_result'])
        self.assertEqual(answer, {})
        return None

    def raw_request(self, ids, payload, answered=True):
        """The message's bytes as given, in a frame by hand on the desktop's connection."""
        self.client.send(frame(*ids, self.serial, payload))
        if answered:
            got = self.client.answers(expected=1)
            self.assertEqual(len(got), 1, self.output()[-3000:])
            return self.decode(road.split_answer(got[0])[4]).get('op_result', '0')
        return None

    # --- the cases ---

    def test_each_change_over_the_road_shows_with_the_version_grown(self):
        doc = self.state()
        self.assertTrue(doc['processor']['ready'])
        brightness = 37 if doc['picture']['brightness'] != 37 else 38
        canvas_layer = '0123ABCD-0000-1111-2222333344449002'
        group = '0123ABCD-0000-1111-2222333344449003'
        layer = '0123ABCD-0000-1111-2222333344449001'
        source = doc['inputs'][0]['mask']
        moved = {'x': 200, 'y': 100, 'width': 640, 'height': 360}

        def set_brightness():
            self.request((5, 9, 1), {'brightness': brightness})

        def pattern_on():
            self.request((2, 5, 0), {'is_enable': True, 'select_item': 3})

        def add_to_layout():
            # The default project's pack has no cabinet type: the layout
            # changes by a canvas layer and a cabinet group.
            self.request((5, 13, 1), {'layer_id': canvas_layer, 'layer_name': 'L9', 'zorder': 2, 'is_show': True})
            self.request((5, 14, 1), {'group_id': group, 'group_name': 'G9', 'red': 200, 'green': 10, 'blue': 20})

        def add_layer():
            self.request((5, 18, 1), {'layer_id': layer, 'slot_number': source['slot'],
                                      'board_type': source['board_type'], 'same_board_index': source['board_index'],
                                      'signal_index': source['source_index'], 'signal_type': source['signal_type'],
                                      'layer_z_order': 1, 'layer_scaler_width': 640, 'layer_scaler_height': 360})

        def move_layer():
            self.request((5, 18, 4), {'layer_id': layer, 'layer_scaler_x': 200, 'layer_scaler_y': 100,
                                      'layer_scaler_width': 640, 'layer_scaler_height': 360}, answered=False)

        saved = 'E4F8FE5F-5188-4933-B6450699940B9F99'

        def save():
            # Saved as a new project: the project list shows it (a plain
            # save would look like the autosave's).
            self.assertEqual(self.request((3, 9, 0), {'file_name': 'Saved9', 'new_project_id': saved}), '1')

        changes = [
            ('brightness', set_brightness, lambda d: d['picture']['brightness'] == brightness),
            ('test pattern', pattern_on, lambda d: d['picture']['test_pattern'] == {'on': True, 'type': 3}),
            ('layout', add_to_layout,
             lambda d: any(l['id'] == canvas_layer and l['name'] == 'L9' and l['shown'] for l in d['wall']['layers'])
             and any(g['id'] == group and g['color']['red'] == 200 for g in d['wall']['groups'])),
            ('layer added', add_layer, lambda d: any(l['id'] == layer for l in d['signal_layers'])),
            ('layer moved', move_layer,
             lambda d: any(l['id'] == layer and l['window'] == moved for l in d['signal_layers'])),
            ('project saved', save,
             lambda d: any(p['id'] == saved and p['name'] == 'Saved9' for p in d['project']['projects'])),
        ]
        for name, change, shown in changes:
            with self.subTest(name):
                before = self.state()
                self.assertFalse(shown(before))
                change()
                after = self.wait_state(shown, before)
                self.assertGreater(after['version'], before['version'])
        self.assertIsNone(self.proc.poll(), self.output()[-3000:])

    def test_a_waiting_request_wakes_on_a_change_over_the_protocol(self):
        doc = self.state()
        brightness = 41 if doc['picture']['brightness'] != 41 else 42
        woken = []
        waiter = threading.Thread(target=lambda: woken.append(self.state(since=doc['version'])))
        waiter.start()
        self.request((5, 9, 1), {'brightness': brightness})
        # The waiting request answers the change, or one before it; the
        # change shows by the long poll from there.
        waiter.join(LONG_POLL + road.EVENT_WAIT)
        self.assertFalse(waiter.is_alive())
        self.assertIsNotNone(woken[0], 'answered 304 although the brightness changed')
        self.assertGreater(woken[0]['version'], doc['version'])
        self.wait_state(lambda d: d['picture']['brightness'] == brightness, woken[0])

    def test_the_model_changes_over_the_road_while_a_page_fetches_the_state(self):
        stop = threading.Event()
        fetched = []
        failures = []

        def page():
            try:
                while not stop.is_set():
                    status, _, body = self.fetch('/api/state')
                    fetched.append(status)
                    self.fetch('/api/frames')
            except Exception as error:  # noqa: BLE001 - reported below
                failures.append(error)

        reader = threading.Thread(target=page)
        reader.start()
        try:
            for n in range(40):
                self.request((5, 9, 1), {'brightness': 10 + n})
                self.request((2, 5, 0), {'is_enable': n % 2 == 1, 'select_item': n % 5})
        finally:
            stop.set()
            reader.join(road.EVENT_WAIT)
        self.assertEqual(failures, [])
        self.assertTrue(fetched)
        self.assertEqual(set(fetched), {200})
        doc = self.wait_state(lambda d: d['picture']['brightness'] == 49, self.state())
        self.assertEqual(doc['picture']['test_pattern'], {'on': True, 'type': 4})
        # The frames those changes sent to the boards are counted and kept.
        frames = json.loads(self.fetch('/api/frames')[2])
        self.assertGreater(frames['total'], 0)
        self.assertEqual(len(frames['last']), min(frames['total'], 256))
        self.assertTrue(all(re.fullmatch('[0-9a-f]*', f['bytes']) for f in frames['last']))
        self.assertEqual(sum(frames['by_kind'].values()), frames['total'])
        self.assertIsNone(self.proc.poll(), self.output()[-3000:])
        # It still ends cleanly.
        self.proc.send_signal(signal.SIGINT)
        self.assertEqual(self.proc.wait(road.EVENT_WAIT), 0, self.output()[-3000:])

    def test_no_answer_holds_a_secret(self):
        stored = self.request((5, 19, 11), {'email_address': 'alerts@example.com',
                                            'email_password': self.secrets['mail password'],
                                            'smtp_server': 'smtp.example.com', 'send_port': 25})
        self.assertEqual(stored, '1', 'the mail password was not stored')
        doc = self.state()
        for path in ['/api/state', '/api/frames', '/', '/wall.svg', '/api/hardware', '/missing',
                     '/api/state?since=x']:
            self.fetch(path)
        self.state(since=doc['version'] + 1000)
        self.assertGreaterEqual(len(self.bodies), 9)
        for path, body in self.bodies:
            for name, secret in self.secrets.items():
                self.assertNotIn(secret.encode(), body, '%s in the answer to %s' % (name, path))


def main():
    global SIMULATOR_DATA
    if '--simulator-data' in sys.argv:
        at = sys.argv.index('--simulator-data')
        SIMULATOR_DATA = sys.argv[at + 1]
        del sys.argv[at:at + 2]
    road.main()


if __name__ == '__main__':
    main()
