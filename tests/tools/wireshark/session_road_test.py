#!/usr/bin/env python3
"""A desktop session recorded on the loopback of the test's own network
namespace while the bexon client makes detections (over TCP and UDP),
changes the brightness (and by host command), turns a test pattern on, adds
1,000 cabinets in one request of many packs, saves the project, a receiving
card goes and the processor is reset: tshark with the Bexon dissector finds
each request, each answer's op_result, the notifications by name and the
large request joined, with no malformed packet and no Lua error; the
service's FPGA capture of the same session decodes the same way."""

import argparse
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..', 'inspector'))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'inspector', 'wall'))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'miravo', 'road'))
import tshark_read  # noqa: E402
import inspector_road_test as inspect  # noqa: E402
import wall_cards_road_test as wall  # noqa: E402
from picture_road_test import frames  # noqa: E402

road = inspect.road
TOOLS = None
MARKER_PORT = 9
MARKER = b'bexon capture ends'


class Session(wall.WallCardsRoad):
    """The wall road's service, recorded from before it starts."""

    test_the_default_wall_and_its_cards = None
    test_added_and_imported_cabinets_are_shown_and_carry_their_cards = None
    test_a_card_event_changes_its_own_port_alone = None

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='bexon-session-')
        self.addCleanup(shutil.rmtree, self.work, True)
        self.lo = os.path.join(self.work, 'lo.pcapng')
        self.fpga = os.path.join(self.work, 'fpga.pcapng')
        self.reader = tshark_read.Reader(TOOLS.tshark, TOOLS.plugin, road.ARGS.proto_dir,
                                         os.path.join(self.work, 'home'))
        errors = open(os.path.join(self.work, 'dumpcap.txt'), 'wb')
        self.addCleanup(errors.close)
        self.dumpcap = subprocess.Popen([TOOLS.dumpcap, '-i', 'lo', '-w', self.lo], stdout=subprocess.DEVNULL,
                                        stderr=errors)
        self.addCleanup(self.stop_capture)
        self.assertTrue(self.wait_file(os.path.join(self.work, 'dumpcap.txt'), b'Capturing on'), 'dumpcap')
        saved = os.environ.get('BEXON_FPGA_CAPTURE')
        os.environ['BEXON_FPGA_CAPTURE'] = self.fpga
        try:
            super().setUp()
        finally:
            if saved is None:
                del os.environ['BEXON_FPGA_CAPTURE']
            else:
                os.environ['BEXON_FPGA_CAPTURE'] = saved

    def wait_file(self, path, text):
        end = time.monotonic() + road.EVENT_WAIT
        while time.monotonic() < end:
            with open(path, 'rb') as f:
                if text in f.read():
                    return True
            if self.dumpcap.poll() is not None:
                return False
            time.sleep(0.05)
        return False

    def stop_capture(self):
        if self.dumpcap.poll() is None:
            self.dumpcap.send_signal(signal.SIGINT)
            try:
                self.dumpcap.wait(timeout=road.EVENT_WAIT)
            except subprocess.TimeoutExpired:
                self.dumpcap.kill()
                self.dumpcap.wait()

    def end_capture(self):
        """Sends a marker and stops the capture once it holds the marker."""
        marker = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        end = time.monotonic() + road.EVENT_WAIT
        try:
            while True:
                marker.sendto(MARKER, ('127.0.0.1', MARKER_PORT))
                if self.reader.rows(self.lo, 'udp.dstport == %d' % MARKER_PORT):
                    break
                self.assertLess(time.monotonic(), end, 'the marker never reached the capture')
                time.sleep(0.1)
        finally:
            marker.close()
        self.stop_capture()

    @staticmethod
    def cabinet(number, port, place, kind):
        return {'cabinet_id': 'C0000000-0000-4000-8000%012X' % number, 'port_index': port, 'string_index': place,
                'layer_id': wall.LAYER, 'group_id': wall.UPPER, 'type_id': kind,
                'position_x': 128 * (number % 64), 'position_y': 512, 'width': 128,
                'height': 256 if kind == wall.TALL else 128}

    def encoded_cabinets(self, body):
        """The request's protobuf bytes, as protoc makes them from the same cabinets."""
        text = ''.join('cabinets_infos { %s } ' % ' '.join(
            '%s: %s' % (k, json.dumps(v)) for k, v in c.items()) for c in json.loads(body)['cabinets_infos'])
        return inspect.encode('ProjectOperate.CabinetLayout.CAddMultiCabinet', text)

    def note(self, ids):
        """Waits for a notification of these ids on the client."""
        end = time.monotonic() + road.EVENT_WAIT
        while not any(tuple(n[9:12]) == ids for n in self.client.notes):
            self.assertLess(time.monotonic(), end, [n[:12].hex() for n in self.client.notes])
            self.client.answers(wait=0.2)

    def bexon(self, *args, body=None):
        """Runs the command-line client against the service; its output."""
        tcp_port = int(road.re.search(r'tcp port = (\d+)', self.output()).group(1))
        result = subprocess.run([TOOLS.bexon, '--port', str(tcp_port), '--udp-port', str(road.UDP_PORT),
                                 '--timeout', str(road.EVENT_WAIT)] + list(args),
                                input=body, capture_output=True, timeout=2 * road.EVENT_WAIT,
                                env=dict(os.environ, HOME=os.path.join(self.work, 'home')))
        self.assertEqual(result.returncode, 0, (args, result.stdout[-2000:], result.stderr[-2000:]))
        return result.stdout.decode()

    def test_a_session_reads_in_wireshark(self):
        self.client.send(bytes.fromhex('9999000801020304'))
        self.assertEqual(self.client.answers(expected=1), [bytes.fromhex('9999000800000000')])
        self.bexon('detect')
        self.bexon('--serial', '106', 'call', '--udp', 'CPrcStatusInfo', '--quiet')
        serials = {'brightness': 101, 'pattern': 102, 'cabinets': 103, 'save': 104}
        self.bexon('--serial', '101', 'call', 'CSetGlobalBrightness', '{"brightness": 37}', '--quiet')
        self.bexon('--serial', '102', 'call', '2,5,0', '{"is_enable": true, "select_item": 3}', '--quiet')
        self.client.send(tshark_read.host(0x1050, 0, b'\x00' + struct.pack('<H', 6000)))
        self.note((1, 8, 2))
        cabinets = [self.cabinet(100 + n, 3 + n % 4, n // 4, wall.TALL if n % 2 else wall.SMALL) for n in range(1000)]
        body = json.dumps({'cabinets_infos': cabinets}).encode()
        self.bexon('--serial', '103', 'call', '5,15,12', '-', '--quiet', body=body)
        many = self.encoded_cabinets(body)
        packs = len(frames(5, 15, 12, 103, many))
        self.assertGreater(packs, 2)
        self.bexon('--serial', '104', 'call', 'CSaveAsCurProject',
                   '{"file_name": "Seen", "new_project_id": "E4F8FE5F-5188-4933-B6450699940B9F01"}', '--quiet')
        self.post_event('receiving-card', {'slot': 7, 'port': 1, 'card': 0, 'present': False})
        self.note((1, 5, 6))
        self.bexon('--serial', '105', 'call', 'CPrcRestoreFactory', '{"save_ip": true}', '--quiet')
        self.end_capture()

        tcp_port = int(road.re.search(r'tcp port = (\d+)', self.output()).group(1))
        rules = ['tcp.port==%d,bexon' % tcp_port, 'udp.port==%d,bexon' % road.UDP_PORT]
        self.assertEqual(self.reader.rows(self.lo, '_ws.lua.error || _ws.malformed || bexon.bad_sum || '
                                                   'bexon.truncated || bexon.bad_length', decode_as=rules), [])
        cases = [
            ('heartbeat and its answer', 'bexon.kind == "heartbeat" || bexon.kind == "heartbeat answer"', 2),
            ('detection by name', 'bexon.op_name == "CPrcBasicInfo" && bexon.command == 2', None),
            ('detection answered', 'bexon.op == "1,1,0" && bexon.answer_kind == 1 && '
             'bexon.message_type == "DetectAnswer.AnswerDetectBasicInfo"', None),
            ('detection over UDP', 'udp && bexon.op_name == "CPrcStatusInfo" && bexon.serial == 106', 2),
            ('brightness request', 'bexon.op == "5,9,1" && bexon.op_name == "CSetGlobalBrightness" && '
             'bexon.serial == 101 && pbf.ProjectOperate.GlobalColor.CSetGlobalBrightness.brightness == 37', 1),
            ('brightness answer', 'bexon.op == "5,9,1" && bexon.answer_kind == 1 && bexon.op_result == 1 && '
             'pbf.ResponseFrame.CSyncResponse.op_result == 1', 1),
            ('test pattern request', 'bexon.op == "2,5,0" && bexon.serial == 102 && '
             'pbf.PrcStatuSet.CPrcTestpattern.select_item == 3', 1),
            ('test pattern answered', 'bexon.op == "2,5,0" && bexon.op_result == 1', 1),
            ('host brightness', 'bexon.command == 0x1050 && bexon.command_name == "global brightness" && '
             'bexon.field == "brightness (1/10000) = 6000"', 1),
            ('brightness notification', 'bexon.notification == "CCurPrjBright" && '
             'bexon.message_type == "ResponseFrame.CCurPrjBright"', 1),
            ('packs of the cabinets', 'bexon.op == "5,15,12" && bexon.pack_count == %d' % packs, None),
            ('cabinets joined', 'bexon.op_name == "CAddMultiCabinet" && bexon.serial == 103 && '
             'bexon.joined_length == %d' % len(many), 1),
            ('cabinets answered', 'bexon.op == "5,15,12" && bexon.op_result == 1', 1),
            ('save answered', 'bexon.op_name == "CSaveAsCurProject" && bexon.serial == 104 && bexon.op_result == 1',
             1),
            ('reset', 'bexon.op_name == "CPrcRestoreFactory" && bexon.serial == 105 && '
             'pbf.PrcStatuSet.CPrcRestoreFactory.save_ip == 1', 1),
            ('reset answered', 'bexon.op == "2,4,0" && bexon.op_result == 1', 1),
            ('connection notification', 'bexon.notification == "CPrcExistOtherSoftwareConnect"', None),
            ('card notification', 'bexon.notification == "CReceiverChange" && '
             'pbf.ResponseFrame.SSingleReceiverInfo.string_index', None),
        ]
        for name, display_filter, expected in cases:
            with self.subTest(name):
                found = len(self.reader.rows(self.lo, display_filter, decode_as=rules))
                if expected is None:
                    self.assertGreaterEqual(found, 1, display_filter)
                else:
                    self.assertEqual(found, expected, display_filter)
        # The joined request holds the 1,000 cabinets.
        joined = self.reader.rows(self.lo, 'bexon.joined_length == %d' % len(many),
                                  'pbf.ProjectOperate.CabinetLayout.CAddNewCabinet.type_id', decode_as=rules)
        self.assertEqual(len(joined[0][0].split('|')), 1000)
        # Every request and answer is named, and every notification.
        self.assertEqual(self.reader.rows(self.lo, 'bexon.op && !bexon.op_name', decode_as=rules), [])
        self.assertEqual(self.reader.rows(self.lo, 'bexon.answer_kind == 3 && !(bexon.notification matches "^C")',
                                          decode_as=rules), [])
        # Every packet of the protocol is named on its summary line.
        for line in self.reader.summaries(self.lo, 'bexon', decode_as=rules):
            self.assertRegex(line, r'^(heartbeat|request|answer|notification|progress|host 0x)', line)
        self.fpga_capture_reads()

    def fpga_capture_reads(self):
        # Read once the service is gone, so that the capture no longer grows.
        self.stop()
        every = self.reader.rows(self.fpga, 'frame')
        self.assertGreater(len(every), 0)
        self.assertEqual(self.reader.rows(self.fpga, '_ws.lua.error || _ws.malformed'), [])
        self.assertEqual(len(self.reader.rows(self.fpga, 'bexon_fpga')), len(every))
        self.assertEqual(self.reader.rows(self.fpga, 'bexon_fpga.unknown || bexon_fpga.truncated'), [])
        self.assertEqual(self.reader.rows(self.fpga, 'bexon_fpga && !bexon_fpga.command_name'), [])
        cases = [
            ('brightness to the cards', 'bexon_fpga.command == 0x44 && bexon_fpga.sub_name == "colour data" && '
             'bexon_fpga.command_name == "receiving-card real-time colour" && bexon_fpga.field matches "^card 0: red"'),
            ('the cards\' colour switched on', 'bexon_fpga.command == 0x44 && bexon_fpga.sub_name == "switch" && '
             'bexon_fpga.field == "on = 1"'),
            ('layout switch', 'bexon_fpga.command == 0x8a && bexon_fpga.sub_name == "layout switch" && '
             'bexon_fpga.slot == 0xffff'),
        ]
        for name, display_filter in cases:
            with self.subTest(name):
                self.assertGreater(len(self.reader.rows(self.fpga, display_filter)), 0, display_filter)
        lines = self.reader.summaries(self.fpga)
        self.assertTrue(all(line.startswith(('lan ', 'spi ')) for line in lines), lines[:20])


def main():
    global TOOLS
    parser = argparse.ArgumentParser()
    parser.add_argument('--tshark', required=True)
    parser.add_argument('--dumpcap', required=True)
    parser.add_argument('--plugin', required=True)
    parser.add_argument('--bexon', required=True)
    TOOLS, rest = parser.parse_known_args()
    sys.argv = [sys.argv[0]] + rest
    inspect.main()


if __name__ == '__main__':
    main()
