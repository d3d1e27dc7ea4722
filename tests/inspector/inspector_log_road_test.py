#!/usr/bin/env python3
"""The activity log of a running service, GET /api/log: each request with its
result, a refused one with the reason its handler gave (and one console line
naming it), a hardware event, the notifications pushed and the connections,
each entry once; the long poll wakes on a new entry; no secret is shown; every
document passes the log's JSON Schema."""

import http.client
import json
import os
import socket
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import inspector_road_test as base  # noqa: E402
from inspector_road_test import encode, road  # noqa: E402

import jsonschema  # noqa: E402

LOG_SCHEMA_PATH = os.path.join(HERE, '..', '..', 'docs', 'inspector-log.schema.json')
NO_PACK_TYPE = 0x00010203


class LogRoad(base.InspectorRoad):
    """Each test runs its own service; its log starts with the setUp's detection."""

    test_each_change_over_the_road_shows_with_the_version_grown = None
    test_a_waiting_request_wakes_on_a_change_over_the_protocol = None
    test_the_model_changes_over_the_road_while_a_page_fetches_the_state = None
    test_no_answer_holds_a_secret = None

    def setUp(self):
        super().setUp()
        with open(LOG_SCHEMA_PATH) as f:
            self.log_schema = json.load(f)

    def log(self, since=None):
        """The log document (validated), or None for a 304."""
        path = '/api/log' if since is None else '/api/log?since=%d' % since
        status, headers, body = self.fetch(path, timeout=base.LONG_POLL + road.EVENT_WAIT)
        if status == 304:
            return None
        self.assertEqual(status, 200, body[:500])
        self.assertEqual(headers.get('Content-Type'), 'application/json')
        doc = json.loads(body)
        jsonschema.validate(doc, self.log_schema)
        seqs = [e['seq'] for e in doc['entries']]
        self.assertEqual(seqs, list(range(seqs[0], seqs[0] + len(seqs))) if seqs else [])
        if since is not None and since <= doc['last_seq'] and seqs:
            self.assertGreater(seqs[0], since)
        return doc

    def wait_entry(self, holds, since=0):
        """Follows the long poll from since until an entry holds; that entry."""
        end = time.monotonic() + road.EVENT_WAIT
        while True:
            doc = self.log(since)
            if doc is not None:
                for entry in doc['entries']:
                    if holds(entry):
                        return entry
                since = doc['last_seq']
            self.assertLess(time.monotonic(), end, 'no such entry after seq %d' % since)

    def token(self):
        base = os.path.join(self.home, 'Documents/Vantrel/Miravo/SimulatorsPrcs')
        names = os.listdir(base)
        self.assertEqual(len(names), 1)
        with open(os.path.join(base, names[0], 'hardware-events.token')) as f:
            return f.read().strip()

    def post_event(self, kind, params):
        """The status of one hardware event posted with the run's token."""
        return self.post('/api/hardware/' + kind, params)

    def post(self, path, params):
        """The status of one POST with the run's token."""
        kind = path
        connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=road.EVENT_WAIT)
        try:
            connection.request('POST', path, body=json.dumps(params),
                               headers={'Host': '127.0.0.1:%d' % self.port, 'Content-Type': 'application/json',
                                        'Authorization': 'Bearer ' + self.token()})
            response = connection.getresponse()
            self.bodies.append((kind, response.read()))
            return response.status
        finally:
            connection.close()

    def desktop_id(self):
        connections = self.state()['service']['connections']
        self.assertEqual(len(connections), 1, connections)
        return connections[0]['id']

    def test_requests_refusals_events_notifications_and_connections_are_logged(self):
        desktop = self.desktop_id()
        opened = self.wait_entry(lambda e: e['kind'] == 'connection' and e['connection'] == desktop)
        self.assertEqual(opened['what'], 'opened')
        self.assertRegex(opened['peer'], r'^127\.0\.0\.1:\d+$')
        detection = self.wait_entry(lambda e: e['kind'] == 'request' and (e['main'], e['sub']) == (1, 1))
        self.assertEqual((detection['connection'], detection['serial'], detection['result']), (desktop, 0x10, 1))
        self.assertNotIn('reason', detection)
        # The desktop hears what it is pushed; each push is in the log.
        pushed = self.wait_entry(lambda e: e['kind'] == 'notification')
        self.assertEqual(pushed['connection'], desktop)
        self.assertTrue(pushed['name'])

        cases = [
            ('accepted', (5, 9, 1), ('ProjectOperate.GlobalColor.CSetGlobalBrightness', 'brightness: 44'),
             '1', 'CSetGlobalBrightness', None, {'brightness': 44, 'is_brightness_overdrive': False}),
            ('refused with the handler\'s reason', (5, 15, 1),
             ('ProjectOperate.CabinetLayout.CAddNewCabinet',
              'cabinet_id: "0123ABCD-0000-1111-2222333344449100" type_id: %d width: 100 height: 100' % NO_PACK_TYPE),
             '0', 'CAddNewCabinet', 'cabinet type 0x%08x is in no pack of the cabinet library' % NO_PACK_TYPE,
             {'cabinet_id': '0123ABCD-0000-1111-2222333344449100', 'type_id': NO_PACK_TYPE, 'width': 100,
              'port_index': 0}),
            ('refused without a handler', (5, 6, 1), None, '0', 'Scaler', 'the scaler has no operations', {}),
            ('refused, a project id that is no id text', (3, 1, 0), ('ProjectManage.COpenProject',
                                                                     'project_id: "../x"'),
             '0', 'COpenProject', 'project id "../x" is not an id text', {'project_id': '../x'}),
        ]
        for name, ids, message, answered, message_name, reason, fields in cases:
            with self.subTest(name):
                before = self.log()['last_seq']
                serial = self.serial + 1
                got = self.request(ids, encode(*message) if message else b'')
                self.assertEqual(got, answered)
                entry = self.wait_entry(lambda e: e['kind'] == 'request' and e['serial'] == serial, before)
                self.assertEqual((entry['main'], entry['sub'], entry['grand']), ids)
                self.assertEqual((entry['connection'], entry['name'], entry['result']),
                                 (desktop, message_name, int(answered)))
                self.assertGreaterEqual(entry['took_ms'], 0)
                self.assertEqual(entry['took_ms'], round(entry['took_ms'], 2))
                self.assertEqual(entry['size'], len(encode(*message)) if message else 0)
                # The fields as sent, the unsent ones at their defaults.
                self.assertEqual({k: entry['fields'].get(k) for k in fields}, fields, entry)
                if not fields:
                    self.assertEqual(entry['fields'], {})
                if reason is None:
                    self.assertNotIn('reason', entry)
                    continue
                self.assertIn(reason, entry['reason'])
                # Exactly one console line names the operation and the reason.
                line = 'request (%d,%d,%d) ' % ids
                self.assertTrue(self.wait_for(reason), self.output()[-3000:])
                lines = [l for l in self.output().splitlines() if line in l and reason in l]
                self.assertEqual(len(lines), 1, lines)
                self.assertIn('serial %d' % serial, lines[0])

        with self.subTest('hardware events, applied and refused'):
            before = self.log()['last_seq']
            self.assertEqual(self.post_event('soc-temperature', {'celsius': 61}), 200)
            self.assertEqual(self.post_event('soc-temperature', {'celsius': 'hot'}), 400)
            applied = self.wait_entry(lambda e: e['kind'] == 'hardware-event', before)
            self.assertEqual((applied['event'], applied['parameters'], applied['applied'], applied['from']),
                             ('soc-temperature', {'celsius': 61}, True, 'http'))
            refused = self.wait_entry(lambda e: e['kind'] == 'hardware-event' and e['seq'] > applied['seq'], before)
            self.assertEqual((refused['applied'], refused['changed'], refused['parameters']),
                             (False, False, {'celsius': 'hot'}))
            self.assertIn('celsius', refused['reason'])

        with self.subTest('a card change names its card'):
            before = self.log()['last_seq']
            self.assertEqual(self.post_event('receiving-card', {'slot': 7, 'port': 0, 'card': 1, 'temperature': 55}),
                             200, self.bodies[-1])
            change = self.wait_entry(lambda e: e['kind'] == 'notification' and e['id'] == 0x010506, before)
            self.assertEqual(change['name'], 'CReceiverChange')
            cards = change['fields']['changed_rcv_infos']
            first = cards['first'] if change.get('cut') else cards
            # Each card shown names its port and index; the changed one is
            # among the first (the change may list the port's others too).
            shown = [(c['from_port']['slot_number'], c['from_port']['global_port_index'], c['string_index'])
                     for c in first]
            self.assertIn((7, 0, 1), shown, change)

        with self.subTest('a connection opened and closed by its peer'):
            before = self.log()['last_seq']
            other = socket.create_connection(('127.0.0.1', self.client.sock.getpeername()[1]), timeout=road.EVENT_WAIT)
            local = '127.0.0.1:%d' % other.getsockname()[1]
            came = self.wait_entry(lambda e: e['kind'] == 'connection' and e['peer'] == local, before)
            self.assertEqual(came['what'], 'opened')
            self.assertNotEqual(came['connection'], desktop)
            # Its end first, so that what the service sent it cannot turn the close into a reset.
            other.shutdown(socket.SHUT_WR)
            self.addCleanup(other.close)
            gone = self.wait_entry(lambda e: e['kind'] == 'connection' and e['what'] == 'closed'
                                   and e['connection'] == came['connection'], came['seq'])
            self.assertEqual((gone['connection'], gone['peer'], gone['why']), (came['connection'], local,
                                                                                 'peer closed'))

        with self.subTest('a datagram request'):
            before = self.log()['last_seq']
            udp = self.clients[1]
            udp.send(base.frame(1, 1, 0, 0x77))
            self.assertTrue(udp.answers(expected=1))
            entry = self.wait_entry(lambda e: e['kind'] == 'request' and e['serial'] == 0x77, before)
            self.assertEqual((entry['connection'], entry['transport']), (None, 'udp'))

    def test_a_reset_empties_the_log_and_starts_it(self):
        desktop = self.desktop_id()
        before = self.wait_entry(lambda e: e['kind'] == 'request' and (e['main'], e['sub']) == (1, 1))
        self.assertEqual(self.post('/api/reset', {'keep_projects': True}), 200, self.bodies[-1])
        doc = self.log()
        self.assertTrue(doc['entries'], doc)
        reset = doc['entries'][0]
        self.assertEqual((reset['kind'], reset['keep_projects']), ('reset', True), doc['entries'][:3])
        self.assertGreater(reset['seq'], before['seq'])
        self.assertEqual(doc['first_seq'], reset['seq'])
        self.assertEqual(doc['dropped'], 0)
        # What the reset made happen follows it: the desktop hears the project again.
        pushed = self.wait_entry(lambda e: e['kind'] == 'notification' and e['id'] == 0x010701, reset['seq'])
        self.assertEqual(pushed['connection'], desktop)
        self.assertEqual(pushed['cut'], True)
        self.assertGreater(pushed['size'], 1024)
        self.assertRegex(pushed['fields']['current_project_id'], r'^[0-9A-F]{8}-')
        self.assertRegex(pushed['fields']['project_file_info'][0], r'^\(\d+ bytes\)$')

    def test_the_long_poll_wakes_on_a_new_entry_and_no_entry_shows_a_secret(self):
        last = self.log()['last_seq']
        # A since of another run (beyond the last seq) answers at once with all there is.
        self.assertEqual(self.log(since=last + 1000)['entries'][-1]['seq'], last)
        self.assertEqual(self.fetch('/api/log?since=x')[0], 400)
        self.assertEqual(self.fetch('/api/log?until=1')[0], 400)
        woken = []
        waiter = threading.Thread(target=lambda: woken.append(self.log(since=last)))
        waiter.start()
        stored = self.request((5, 19, 11), encode('ProjectOperate.HealthSet.CSetSenderMail',
                                                  'email_address: "alerts@example.com" email_password: "%s" '
                                                  'smtp_server: "smtp.example.com" send_port: 25'
                                                  % self.secrets['mail password']))
        self.assertEqual(stored, '1')
        waiter.join(base.LONG_POLL + road.EVENT_WAIT)
        self.assertFalse(waiter.is_alive())
        self.assertIsNotNone(woken[0], 'answered 304 although an entry came')
        self.assertGreater(woken[0]['entries'][0]['seq'], last)
        mail = self.wait_entry(lambda e: e['kind'] == 'request' and (e['main'], e['sub'], e['grand']) == (5, 19, 11),
                               last)
        self.assertEqual((mail['fields']['email_address'], mail['fields']['email_password']),
                         ('alerts@example.com', '***'))
        self.log()
        for path, body in self.bodies:
            for name, secret in self.secrets.items():
                self.assertNotIn(secret.encode(), body, '%s in the answer to %s' % (name, path))


def main():
    base.main()


if __name__ == '__main__':
    main()
