#!/usr/bin/env python3
"""The wall a fresh simulator starts with, and its receiving cards, as the
inspector shows them: the default project's cabinets and the cards they
carry; cabinets added one at a time, a thousand in one request and a layout
imported, each shown on /wall.svg and /api/state with the cards that the
next detection finds; a card event changes its own port alone."""

import json
import os
import socket
import sys
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
import inspector_road_test as inspect  # noqa: E402
from picture_road_test import frames, varint  # noqa: E402

road = inspect.road
SMALL = 0x6BED0201  # 500 x 500 mm, 128 x 128 pixels
TALL = 0x6BED0202   # 500 x 1000 mm, 128 x 256 pixels
LAYER = '1A7E0000-0000-4000-8000000000000001'
UPPER = '6E0B0000-0000-4000-8000000000000001'


def cards_by_port(doc):
    """Cards per device-wide port index, ports without cards left out."""
    return {p['port']['global_index']: p['count'] for p in doc['receivers']['ports'] if p['count']}


def new_cabinet(number, port, place, kind=SMALL):
    return ('cabinet_id: "C0000000-0000-4000-8000%012X" port_index: %d string_index: %d layer_id: "%s" '
            'group_id: "%s" type_id: %d position_x: %d position_y: 512 width: 128 height: %d'
            % (number, port, place, LAYER, UPPER, kind, 128 * (number % 64), 256 if kind == TALL else 128))


def layout_document(cabinets):
    """A layout file as (3,10) imports it: one layer and these cabinets (port, place)."""
    entries = ''.join(
        '<CabinetInfo><id>D0000000-0000-4000-8000%012X</id><PortIndex>%d</PortIndex><BelongLayer>%s</BelongLayer>'
        '<ParamType>%d</ParamType><PositonX>%d</PositonX><PositonY>0</PositonY><Width>128</Width>'
        '<Height>128</Height><LayoutIndex>%d</LayoutIndex></CabinetInfo>' % (n, port, LAYER, SMALL, 128 * n, place)
        for n, (port, place) in enumerate(cabinets))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<Layer><LayerInfo><id>%s</id><name>Imported</name>'
            '<zOrder>0</zOrder><bShow>true</bShow></LayerInfo></Layer>\n<Group/>\n<CabinetParam/>\n'
            '<Cabinet>%s</Cabinet>\n' % (LAYER, entries)).encode()


class WallCardsRoad(inspect.InspectorRoad):
    """A fresh service after one detection, as the inspector's road test starts it."""

    test_each_change_over_the_road_shows_with_the_version_grown = None
    test_a_waiting_request_wakes_on_a_change_over_the_protocol = None
    test_the_model_changes_over_the_road_while_a_page_fetches_the_state = None
    test_no_answer_holds_a_secret = None

    def big_request(self, ids, payload):
        """A request cut into packs; its op_result."""
        self.serial += 1
        for pack in frames(*ids, self.serial, payload):
            self.client.send(pack)
        got = self.client.answers(expected=1)
        self.assertEqual(len(got), 1, self.output()[-3000:])
        return self.decode(road.split_answer(got[0])[4]).get('op_result', '0')

    def drawn(self):
        status, _, body = self.fetch('/wall.svg')
        self.assertEqual(status, 200)
        return body.decode().count('class="cabinet"')

    def dark(self):
        """Why each cabinet is dark, by (port, chain index); None when lit."""
        status, headers, body = self.fetch('/wall.svg')
        self.assertEqual(status, 200)
        root = ElementTree.fromstring(body)
        return {(int(e.get('data-port')), int(e.get('data-chain'))): e.get('data-dark')
                for e in root.iter('{http://www.w3.org/2000/svg}rect') if 'cabinet' in e.get('class', '').split()}

    def wait_drawing(self, wanted, doc):
        """Waits on the long poll until the drawing shows these reasons; the state."""
        seen = []
        def holds(d):
            seen.append(self.dark())
            return seen[-1] == wanted
        try:
            return self.wait_state(holds, doc)
        except AssertionError:
            self.assertEqual(seen[-1], wanted)
            raise

    def post_event(self, kind, params):
        base = os.path.join(self.home, 'Documents/Vantrel/Miravo/SimulatorsPrcs')
        (run,) = os.listdir(base)
        with open(os.path.join(base, run, 'hardware-events.token')) as f:
            token = f.read().strip()
        body = json.dumps(params).encode()
        conn = socket.create_connection(('127.0.0.1', self.port), timeout=road.EVENT_WAIT)
        try:
            conn.sendall(('POST /api/hardware/%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nAuthorization: Bearer %s\r\n'
                          'Content-Type: application/json\r\nContent-Length: %d\r\nConnection: close\r\n\r\n'
                          % (kind, self.port, token, len(body))).encode() + body)
            answer = b''
            while chunk := conn.recv(65536):
                answer += chunk
        finally:
            conn.close()
        self.assertIn(b' 200 ', answer.split(b'\r\n', 1)[0], answer)

    def test_the_default_wall_and_its_cards(self):
        doc = self.wait_state(lambda d: len(d['wall']['cabinets']) == 24, self.state())
        wall = doc['wall']
        self.assertEqual([l['name'] for l in wall['layers']], ['Wall'])
        self.assertEqual(sorted(g['name'] for g in wall['groups']), ['Lower', 'Upper'])
        self.assertEqual(wall['canvas'], {'width': 1024, 'height': 512})
        kinds = {(c['param_id'], c['width'], c['height']) for c in wall['cabinets']}
        self.assertEqual(kinds, {(SMALL, 128, 128), (TALL, 128, 256)})
        for port in (0, 1):
            places = sorted(c['chain_index'] for c in wall['cabinets'] if c['port'] == port)
            self.assertEqual(places, list(range(12)), port)
        self.assertEqual({c['layer'] for c in wall['cabinets']}, {LAYER})
        self.assertEqual(len({c['group'] for c in wall['cabinets']}), 2)
        # The cabinets' cards, on their ports, at their places.
        self.assertEqual(cards_by_port(doc), {0: 12, 1: 12})
        for port in doc['receivers']['ports']:
            self.assertEqual([c['index'] for c in port['cards']], list(range(port['count'])))
        self.assertEqual(self.drawn(), 24)

    def test_added_and_imported_cabinets_are_shown_and_carry_their_cards(self):
        self.wait_state(lambda d: cards_by_port(d) == {0: 12, 1: 12}, self.state())
        one = inspect.encode('ProjectOperate.CabinetLayout.CAddNewCabinet', new_cabinet(1, 2, 0))
        self.assertEqual(self.request((5, 15, 1), one), '1')
        self.wait_state(lambda d: len(d['wall']['cabinets']) == 25 and cards_by_port(d).get(2) == 1, self.state())
        self.assertEqual(self.drawn(), 25)

        many = b''.join(b'\x0a' + varint(len(e)) + e for e in (
            inspect.encode('ProjectOperate.CabinetLayout.CAddNewCabinet',
                           new_cabinet(100 + n, 3 + n % 4, n // 4, TALL if n % 2 else SMALL))
            for n in range(1000)))
        self.assertEqual(self.big_request((5, 15, 12), many), '1')
        doc = self.wait_state(lambda d: cards_by_port(d) == {0: 12, 1: 12, 2: 1, 3: 250, 4: 250, 5: 250, 6: 250},
                              self.state())
        self.assertEqual(len(doc['wall']['cabinets']), 1025)
        self.assertEqual(self.drawn(), 1025)

        # An import replaces the wall: three cabinets on port 1, one on port 7.
        imported = layout_document([(1, 0), (1, 1), (1, 2), (7, 0)])
        self.assertEqual(self.request((3, 10, 0), b'\x0a' + varint(len(imported)) + imported), '1')
        doc = self.wait_state(lambda d: cards_by_port(d) == {1: 3, 7: 1}, self.state())
        self.assertEqual(len(doc['wall']['cabinets']), 4)
        self.assertEqual(self.drawn(), 4)

    def test_a_card_event_changes_its_own_port_alone(self):
        doc = self.wait_state(lambda d: cards_by_port(d) == {0: 12, 1: 12}, self.state())
        before = {p['port']['global_index']: p['cards'] for p in doc['receivers']['ports']}
        self.post_event('receiving-card', {'slot': 7, 'port': 1, 'card': 0, 'present': False})
        doc = self.wait_state(lambda d: cards_by_port(d).get(1) == 11, doc)
        after = {p['port']['global_index']: p['cards'] for p in doc['receivers']['ports']}
        self.assertEqual(after[0], before[0])
        self.assertEqual([c['index'] for c in after[1]], list(range(1, 12)))
        self.assertEqual(cards_by_port(doc), {0: 12, 1: 11})


    def test_the_drawing_darkens_the_cabinets_whose_hardware_fails(self):
        doc = self.wait_state(lambda d: cards_by_port(d) == {0: 12, 1: 12}, self.state())
        lit = {(port, place): None for port in (0, 1) for place in range(12)}
        doc = self.wait_drawing(lit, doc)
        # Each fault darkens its own cabinets with its reason; undone, they are lit again.
        cases = [
            ('output-link', {'slot': 7, 'port': 1, 'connected': False}, {'connected': True},
             {(1, place): 'no link' for place in range(12)}),
            ('receiving-chain', {'slot': 7, 'port': 0, 'cards': 5}, {'cards': 12},
             {(0, place): 'chain shorter than the wall' for place in range(5, 12)}),
            ('receiving-card', {'slot': 7, 'port': 1, 'card': 3, 'present': False}, {'present': True},
             {(1, 3): 'card missing'}),
            ('board', {'slot': 7, 'present': False}, {'present': True}, {at: 'board pulled' for at in lit}),
        ]
        for kind, fault, undo, dark in cases:
            with self.subTest(kind):
                self.post_event(kind, fault)
                doc = self.wait_drawing({**lit, **dark}, doc)
                self.post_event(kind, dict(fault, **undo))
                doc = self.wait_drawing(lit, doc)


def main():
    inspect.main()


if __name__ == '__main__':
    main()
