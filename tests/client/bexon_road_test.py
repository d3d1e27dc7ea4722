#!/usr/bin/env python3
"""bexon against the running service: every operation of the catalogue
logged under the catalogue's name (so the dispatcher's table, the handlers'
messages and bexon cannot drift apart), the UDP road, 10,000 cabinets in one
request in both transfer modes with the joined notification of the cards
found, and a refusal's reason."""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

ARGS = None
WAIT = 60
INSPECT = 'http://127.0.0.1:9980'


def get(path):
    try:
        with urllib.request.urlopen(INSPECT + path, timeout=10) as answer:
            return json.load(answer)
    except (urllib.error.URLError, ConnectionError):
        return None


def cabinets(count, first=0, port_offset=0):
    return {'cabinets_infos': [
        {'cabinet_id': '0123ABCD-0000-1111-2222%012X' % (first + i), 'port_index': (i + port_offset) % 2,
         'string_index': 12 + i // 2, 'type_id': 1810694657, 'position_x': (i % 100) * 128,
         'position_y': 512 + (i // 100) * 128, 'width': 128, 'height': 128} for i in range(count)]}


class BexonRoad(unittest.TestCase):

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='bexon-road-')
        self.addCleanup(shutil.rmtree, self.dir, True)
        home = os.path.join(self.dir, 'home')
        os.makedirs(os.path.join(self.dir, 'test'))
        os.makedirs(home)
        shutil.copy(ARGS.fpgainfo, os.path.join(self.dir, 'test', 'fpgainfo'))
        shutil.copytree(ARGS.simulator_data, os.path.join(self.dir, 'SimulatorData'))
        env = dict(os.environ)
        env.pop('XDG_DOCUMENTS_DIR', None)
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, '.config'),
                   BEXON_BOARD_ROOT=os.path.join(self.dir, 'board'), BEXON_INSPECT_PORT='9980')
        log = open(os.path.join(self.dir, 'service.log'), 'wb')
        self.addCleanup(log.close)
        self.service = subprocess.Popen(['BexonService', '9099'], executable=ARGS.service, cwd=self.dir, env=env,
                                        stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(self.stop)
        end = time.monotonic() + WAIT
        while not (get('/api/health') or {}).get('ready'):
            self.assertIsNone(self.service.poll(), 'the service ended')
            self.assertLess(time.monotonic(), end, 'the service did not get ready')
            time.sleep(0.1)

    def stop(self):
        if self.service.poll() is None:
            self.service.send_signal(signal.SIGINT)
            try:
                self.service.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                self.service.kill()
                self.service.wait()

    def bexon(self, *args, body=None):
        result = subprocess.run([ARGS.bexon, *args], input=body, capture_output=True, text=True, timeout=120)
        out = json.loads(result.stdout) if result.stdout.strip() else None
        return result.returncode, out, result.stderr

    def requests(self):
        return [e for e in get('/api/log')['entries'] if e['kind'] == 'request']

    def test_every_operation_is_logged_under_its_catalogue_name(self):
        status, listing, err = self.bexon('list', '--json')
        self.assertEqual(status, 0, err)
        operations = listing['operations']
        self.assertGreater(len(operations), 190)
        sent = {}
        for serial, op in enumerate(operations, start=1000):
            ids = '%d,%d,%d' % (op['main'], op['sub'], op['grand'] or 0)
            status, out, err = self.bexon('call', ids, '--quiet', '--serial', str(serial), '--timeout', '30')
            # Answered (success or refusal), or sent for an operation that answers none.
            self.assertIn(status, (0, 1), '%s %s: %s' % (ids, op['name'], err))
            if op['answer'] == 'none':
                self.assertEqual(out, {})
            sent[serial] = op
        end = time.monotonic() + WAIT
        while True:
            # An operation that answers none is followed by bexon's detection of the same serial.
            logged = {e['serial']: e for e in self.requests()
                      if e['serial'] in sent and (e['main'], e['sub']) == (sent[e['serial']]['main'],
                                                                           sent[e['serial']]['sub'])}
            if len(logged) == len(sent) or time.monotonic() > end:
                break
            time.sleep(0.1)
        self.assertEqual(sorted(logged), sorted(sent))
        for serial, op in sent.items():
            entry = logged[serial]
            self.assertEqual((entry['main'], entry['sub'], entry['name']), (op['main'], op['sub'], op['name']))

    def test_the_udp_road_answers_detection_and_settings(self):
        status, processor, err = self.bexon('detect', '--udp')
        self.assertEqual(status, 0, err)
        self.assertTrue(processor['basic_info']['firmware_infos'])
        status, out, err = self.bexon('call', 'CPrcName', '{"name": "Wall"}', '--udp', '--serial', '77')
        self.assertEqual((status, out), (0, {'op_result': 1}), err)
        entry = [e for e in self.requests() if e['serial'] == 77][-1]
        self.assertEqual((entry['transport'], entry['name'], entry['result']), ('udp', 'CPrcName', 1))
        self.assertEqual(get('/api/state')['processor']['name'], 'Wall')

    def test_ten_thousand_cabinets_in_one_request_in_both_modes(self):
        before = len(get('/api/state')['wall']['cabinets'])
        listener = subprocess.Popen([ARGS.bexon, 'listen', '--for', '60', '--id', 'CReceiverAdd'],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(listener.kill)
        end = time.monotonic() + WAIT
        while not get('/api/state')['service']['connections']:
            self.assertLess(time.monotonic(), end)
            time.sleep(0.05)
        body = json.dumps(cabinets(10000))
        self.assertGreater(len(body), 1_000_000)
        status, out, err = self.bexon('call', '5,15,12', '-', '--quiet', '--timeout', '60', body=body)
        self.assertEqual((status, out), (0, {'op_result': 1}), err)
        self.assertEqual(len(get('/api/state')['wall']['cabinets']), before + 10000)
        # The cards the detection found, as its passes find them: each pass's
        # notification of many chunks, until all 10,000 are heard.
        heard, found = [], 0
        while found < 10000:
            line = listener.stdout.readline()
            self.assertTrue(line, 'the listener ended after %d of 10000 cards' % found)
            heard.append(json.loads(line))
            found += len(heard[-1]['fields'].get('add_rcv_infos', []))
        self.assertEqual(found, 10000)
        added = max(heard, key=lambda n: len(n['fields'].get('add_rcv_infos', [])))
        self.assertEqual(added['name'], 'CReceiverAdd')
        # Decoded whole: thousands of cards, far more than one chunk holds.
        self.assertNotIn('undecoded_bytes', added['fields'])
        self.assertGreaterEqual(len(added['fields']['add_rcv_infos']), 1000)
        self.assertGreater(len(json.dumps(added)), 10 * 32768)
        # Acknowledged packs: 600 more in some seven packs.
        status, out, err = self.bexon('call', '5,15,12', '-', '--mode', '1', '--quiet', body=json.dumps(
            cabinets(600, first=20000)))
        self.assertEqual((status, out), (0, {'op_result': 1}), err)
        self.assertEqual(len(get('/api/state')['wall']['cabinets']), before + 10600)

    def test_a_refusal_says_why(self):
        status, out, err = self.bexon('call', 'CAddNewCabinet', '{"cabinet_id": "0123ABCD-0000-1111-2222333344449100",'
                                      ' "type_id": 66051, "width": 100, "height": 100}', '--why', '--quiet')
        self.assertEqual((status, out), (1, {'op_result': 0}))
        self.assertEqual(err, 'bexon: refused: cabinet type 0x00010203 is in no pack of the cabinet library\n')


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--service', required=True)
    parser.add_argument('--bexon', required=True)
    parser.add_argument('--fpgainfo', required=True)
    parser.add_argument('--simulator-data', required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == '__main__':
    main()
