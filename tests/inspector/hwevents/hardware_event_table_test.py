#!/usr/bin/env python3
"""Every row of the README's hardware event table from a fresh service after
only a detection (1,1), each on its own service: the event's notifications
reach the desktop client and the state shows the change; an event that
changes nothing says so and sends nothing. And the detection itself: the
state before and after it differ only where a detection changes it."""

import datetime
import json
import os
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..', 'miravo', 'road'))
import hardware_events_road_test as hw  # noqa: E402
import request_road_test as road  # noqa: E402


def detected_service(case):
    """A fresh service whose desktop client has sent one detection (1,1)."""
    service = hw.Service(case)
    service.client.send(road.request_frame(1, 1, 0, 5))
    case.assertEqual(len(service.client.answers(expected=1)), 1, service.output()[-3000:])
    return service


def state(service):
    status, _, body = service.http('GET', '/api/state')
    assert status == 200, status
    return json.loads(body)


def until(case, service, check, what):
    """Waits (bounded) until check(state) holds; the state that shows it."""
    end = time.monotonic() + hw.EVENT_WAIT
    while time.monotonic() < end:
        doc = state(service)
        if check(doc):
            return doc
        service.heartbeat()
        service.client.answers(wait=0.05)
    case.fail('the state never showed ' + what)


def port(doc, index, slot=7):
    for entry in doc['outputs']['ports']:
        if entry['mask']['slot'] == slot and entry['mask']['global_index'] == index:
            return entry
    return None


def cards(doc, index, slot=7):
    for entry in doc['receivers']['ports']:
        if entry['port']['slot'] == slot and entry['port']['global_index'] == index:
            return entry['count']
    return 0


def reading(doc, slot, chip_type):
    for entry in doc['processor']['temperatures']:
        if entry['slot'] == slot and entry['chip_type'] == chip_type:
            return entry['celsius']
    return None


def signal(doc, source):
    for entry in doc['inputs']:
        if entry['mask']['slot'] == 1 and entry['mask']['source_index'] == source:
            return entry
    return None


class EventTable(unittest.TestCase):

    def send(self, service, kind, params, changed=True):
        status, body = service.post(kind, params)
        self.assertEqual((status, body), (200, {'event': kind, 'applied': True, 'changed': changed}),
                         service.output()[-2000:])

    def chain(self, service, count, at=0):
        """A port of slot 7 given that many cards, as a detection pass finds them."""
        self.send(service, 'receiving-chain', {'slot': 7, 'port': at, 'cards': count})
        until(self, service, lambda d: cards(d, at) == count, '%d cards on port %d' % (count, at))

    def test_each_row_from_a_fresh_detected_service(self):
        # (row, precondition, event, parameters, notification, text it holds, state check)
        rows = [
            ('input-signal', None, {'slot': 1, 'port': 0, 'present': False}, 0x010302, 'slot_number: 1',
             lambda d: not signal(d, 0)['signal_present']),
            ('input-format', None, {'slot': 1, 'port': 0, 'width': 3840, 'height': 2160}, 0x010303,
             'resolution_width: 3840', lambda d: signal(d, 0)['width'] == 3840),
            ('output-link', None, {'slot': 7, 'port': 1, 'connected': False}, 0x010402, 'global_port_index: 1',
             lambda d: not port(d, 1)['connected']),
            ('board', None, {'slot': 1, 'present': False}, 0x010302, 'slot_number: 1',
             lambda d: signal(d, 0) is None),
            ('board', lambda s: self.chain(s, 3), {'slot': 7, 'present': False}, 0x010402, 'global_port_index: 1',
             lambda d: not port(d, 0)['connected'] and not port(d, 1)['connected'] and cards(d, 0) == 0),
            ('receiving-chain', lambda s: self.chain(s, 2, at=1), {'slot': 7, 'port': 1, 'cards': 4}, 0x010504,
             'string_index: 3', lambda d: cards(d, 1) == 4),
            ('receiving-card', lambda s: self.chain(s, 3), {'slot': 7, 'port': 0, 'card': 1, 'present': False},
             0x010505, 'string_index: 1', lambda d: cards(d, 0) == 2),
            ('receiving-card', lambda s: self.chain(s, 3), {'slot': 7, 'port': 0, 'card': 2, 'temperature': 70},
             0x010506, 'temperature: 700', None),
            ('soc-temperature', None, {'celsius': 90}, 0x010202, 'temperature: 900',
             lambda d: reading(d, 240, 2) == 90),
            ('board-temperature', None, {'slot': 7, 'celsius': 95}, 0x010202, 'slot_number: 7',
             lambda d: abs(reading(d, 7, 1) - 95) < 0.2),
            ('ambient-temperature', None, {'celsius': 45}, 0x010202, 'temperature: 450',
             lambda d: reading(d, 0, 4) == 45),
            ('genlock', None, {'present': False}, 0x010304, '',
             lambda d: not d['processor']['reference_in']['connected']),
        ]
        for kind, before, params, ident, holding, check in rows:
            with self.subTest(event=kind, parameters=params):
                service = detected_service(self)
                if before is not None:
                    before(service)
                self.send(service, kind, params)
                _, _, text = service.note(ident, holding)
                if check is not None:
                    until(self, service, check, 'the %s event' % kind)
                service.stop()

    def test_an_output_board_inserted_again_brings_its_links_and_cards_back(self):
        service = detected_service(self)
        self.chain(service, 3)
        self.send(service, 'board', {'slot': 7, 'present': False})
        _, _, text = service.note(0x010402)
        # Its two linked ports, 0 and 1 (a 0 is not written).
        self.assertEqual(text.count('miss_ports {'), 2, text)
        self.assertIn('global_port_index: 1', text)
        until(self, service, lambda d: cards(d, 0) == 0, 'the cards gone')
        self.send(service, 'board', {'slot': 7, 'present': True})
        _, _, text = service.note(0x010401)
        self.assertIn('is_connected: true', text)
        service.note(0x010504)
        until(self, service, lambda d: port(d, 0)['connected'] and cards(d, 0) == 3, 'the cards back')

    def test_events_that_change_nothing_say_so_and_send_nothing(self):
        service = detected_service(self)
        for kind, params in [('output-link', {'slot': 7, 'port': 5, 'connected': False}),
                             ('input-signal', {'slot': 1, 'port': 0, 'present': True}),
                             ('genlock', {'present': True, 'frameRate': 60}),
                             ('board', {'slot': 7, 'present': True})]:
            self.send(service, kind, params, changed=False)
        # The first notification after them is that of the next change.
        self.send(service, 'input-signal', {'slot': 1, 'port': 1, 'present': True})
        self.assertEqual(service.notes(1)[0][0], 0x010301)

    def test_a_silent_link_shows_until_when(self):
        service = detected_service(self)
        self.assertIsNotNone(state(service)['service']['board_report_age_s'])
        self.send(service, 'fpga-link-silent', {'seconds': 3})
        doc = until(self, service, lambda d: d['processor']['board_report']['silent'], 'the link silent')
        ends = datetime.datetime.strptime(doc['processor']['board_report']['silence_ends'],
                                          '%Y-%m-%dT%H:%M:%S.%fZ').replace(tzinfo=datetime.timezone.utc)
        left = (ends - datetime.datetime.now(datetime.timezone.utc)).total_seconds()
        self.assertTrue(0 < left <= 3.5, left)
        doc = until(self, service, lambda d: not d['processor']['board_report']['silent'], 'the link back')
        self.assertIsNone(doc['processor']['board_report']['silence_ends'])

    def test_a_detection_changes_only_what_it_should(self):
        service = hw.Service(self)
        before = state(service)
        service.client.send(road.request_frame(1, 1, 0, 5))
        self.assertEqual(len(service.client.answers(expected=1)), 1)
        after = state(service)
        # The default data was installed at ready: a detection changes
        # nothing the state shows, the cards' last-seen readings aside.
        allowed = {'receivers'}
        differences = []

        def walk(a, b, path):
            if any(path == p or path.startswith(p + '.') for p in allowed):
                return
            if isinstance(a, dict) and isinstance(b, dict):
                for key in sorted(set(a) | set(b)):
                    walk(a.get(key), b.get(key), path + '.' + key if path else key)
            elif a != b:
                differences.append(path)

        for doc in (before, after):
            doc.pop('service')
            doc.pop('version')
        walk(before, after, '')
        self.assertEqual(differences, [])
        self.assertEqual(after['processor']['name'], 'Simulator')
        self.assertEqual((after['picture']['brightness'], after['picture']['gamma'],
                          after['picture']['color_temperature']['kelvin']), (1500, 2.2, 6500))
        self.assertEqual((before['processor']['name'], before['picture']['brightness']), ('Simulator', 1500))
        self.assertGreaterEqual(len(after['wall']['layers']), 1)
        self.assertGreaterEqual(len(after['wall']['groups']), 2)
        self.assertGreaterEqual(len(before['wall']['cabinets']), 24)
        # Every board lists its firmware; the temperatures sit at the
        # slots of the boards that report them.
        present = [board for board in after['boards'] if board['present']]
        self.assertTrue(all(board['firmware'] for board in present), present)
        slots = {board['slot'] for board in present}
        self.assertTrue(all(t['slot'] in slots or t['chip_type'] == 4 for t in after['processor']['temperatures']))
        # The inputs' colour targets of the default data, in (1,3).
        service.client.send(road.request_frame(1, 3, 0, 6))
        answer = service.client.answers(expected=1)
        self.assertEqual(len(answer), 1)
        payload = road.split_answer(answer[0])[4]
        text = subprocess.run([hw.ARGS.protoc, '--decode=DetectAnswer.AnswerDetectInputsignal', 'DetectAnswer.proto'],
                              cwd=hw.ARGS.proto_dir, input=payload, capture_output=True, check=True).stdout.decode()
        self.assertEqual(text.count('blue_target_y: 509'), 2, text)


def main():
    unittest.main(module='__main__', argv=hw.parse_arguments())


if __name__ == '__main__':
    main()
