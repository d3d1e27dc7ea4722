#!/usr/bin/env python3
"""The Bexon dissector on captures written here: the desktop protocol over
TCP (frames cut over segments and several in one) and UDP, on its own ports
and by Decode As, packs and chunks joined, bad sums, frames cut short and
bad lengths flagged as expert info, and FPGA command frames over raw
Ethernet and SPI; never a Lua error or a malformed packet."""

import argparse
import os
import random
import shutil
import struct
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..', 'miravo', 'road'))
import tshark_read  # noqa: E402
from request_road_test import request_frame  # noqa: E402

ARGS = None
CLIENT, SERVER, UDP = 40000, 9999, 9099
SYNC_4_3 = bytes.fromhex('F6 00 00 19 00 00 00 00 01 04 03 00 02 01 01 00 00 00 08 04 10 03 20 01 5B')


class Dissector(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='bexon-wireshark-')
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.reader = tshark_read.Reader(ARGS.tshark, ARGS.plugin, ARGS.proto_dir, os.path.join(self.dir, 'home'))

    def capture(self, name, fill, link=1):
        path = os.path.join(self.dir, name)
        writer = tshark_read.PcapWriter(path, link)
        fill(writer)
        writer.close()
        return path

    def clean(self, path, decode_as=(), malformed=False):
        """No packet raised a Lua error; none was malformed unless allowed."""
        display_filter = '_ws.lua.error' if malformed else '_ws.lua.error || _ws.malformed'
        self.assertEqual(self.reader.rows(path, display_filter, decode_as=decode_as), [])

    def count(self, path, display_filter, decode_as=()):
        return len(self.reader.rows(path, display_filter, decode_as=decode_as))

    def test_desktop_protocol_frames(self):
        # 700 cabinets, each an empty message.
        payload = b'\x0a\x00' * 700
        first, second = payload[:1000], payload[1000:]
        packs = [request_frame(5, 15, 12, 77, first, count=2, index=0),
                 request_frame(5, 15, 12, 77, second, count=2, index=1)]
        # 10,000 cards, each with its string index only.
        note = b''.join(b'\x0a\x02\x10' + bytes([1 + i % 100]) for i in range(10000))
        chunks = [tshark_read.answer(3, (1, 5, 6), 0, note[:32768], count=2, index=0),
                  tshark_read.answer(3, (1, 5, 6), 0, note[32768:], count=2, index=1)]
        brightness = tshark_read.host(0x1050, 0, bytes([0]) + struct.pack('<H', 5000))

        def fill(w):
            w.tcp(CLIENT, SERVER, bytes.fromhex('9999000811223344'))
            w.tcp(SERVER, CLIENT, bytes.fromhex('9999000800000000'))
            # A pack cut over two segments, the second also holding the last pack.
            w.tcp(CLIENT, SERVER, packs[0][:40])
            w.tcp(CLIENT, SERVER, packs[0][40:] + packs[1])
            w.tcp(SERVER, CLIENT, SYNC_4_3 + chunks[0][:100])
            w.tcp(SERVER, CLIENT, chunks[0][100:] + chunks[1])
            w.tcp(CLIENT, SERVER, brightness)
            w.udp(CLIENT + 1, UDP, request_frame(2, 1, 0, 5, b'\x0a\x01A'))
            w.udp(UDP, CLIENT + 1, tshark_read.answer(2, (2, 9, 2), 0, b'\x38\x07'))
            # A pack of a detection acknowledged (op_result 0), then refused (-1).
            w.udp(UDP, CLIENT + 1, tshark_read.answer(1, (1, 1, 0), 6, b'\x08\x01\x10\x01'))
            w.udp(UDP, CLIENT + 1, tshark_read.answer(1, (1, 1, 0), 7, b'\x08\x01\x10\x01\x20' + b'\xff' * 9 + b'\x01'))
        path = self.capture('session.pcap', fill)
        self.clean(path)
        cases = [
            ('heartbeat', 'bexon.kind == "heartbeat"', 1),
            ('heartbeat answer', 'bexon.kind == "heartbeat answer"', 1),
            ('request joined', 'bexon.op == "5,15,12" && bexon.serial == 77 && bexon.joined_length == %d && '
             'bexon.message_type == "ProjectOperate.CabinetLayout.CAddMultiCabinet"' % len(payload), 1),
            ('the segment with both pack ends',
             'bexon.op == "5,15,12" && bexon.pack_index == 0 && bexon.pack_index == 1', 1),
            ('sync answer', 'bexon.op == "4,3,0" && bexon.serial == 258 && bexon.op_result == 1 && bexon.sum_ok', 1),
            ('answer fields by name', 'pbf.ResponseFrame.CSyncResponse.op_result == 1', 1),
            ('notification joined', 'bexon.notification == "CReceiverChange" && bexon.joined_length == %d'
             % len(note), 1),
            ('notification decoded', 'pbf.ResponseFrame.SSingleReceiverInfo.string_index == 100', 1),
            ('host command', 'bexon.command == 0x1050 && bexon.command_name == "global brightness" && '
             'bexon.field == "brightness (1/10000) = 5000"', 1),
            ('request over UDP', 'udp && bexon.op == "2,1,0" && bexon.serial == 5 && bexon.sum_ok', 1),
            ('progress', 'bexon.answer_kind == 2 && pbf.ResponseFrame.CPrcUpgradeAsyncReq.cur_status == 7', 1),
            ('detection packs acknowledged', 'bexon.op == "1,1,0" && bexon.message_type == '
             '"ResponseFrame.CSyncResponse" && pbf.ResponseFrame.CSyncResponse.original_op_mainframe == 1 && '
             '(bexon.serial == 6 && bexon.op_result == 0 || bexon.serial == 7 && bexon.op_result == -1)', 2),
            ('no bad sum', 'bexon.bad_sum || bexon.sum_ok == 0', 0),
        ]
        for name, display_filter, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.count(path, display_filter), expected, display_filter)
        lines = self.reader.summaries(path, 'bexon')
        self.assertIn('heartbeat answer', lines)
        self.assertIn('request CAddMultiCabinet (5,15,12) serial 77 pack 1/2 | '
                      'request CAddMultiCabinet (5,15,12) serial 77 pack 2/2 joined %d bytes' % len(payload), lines)
        self.assertIn('answer CDeleteCabinetParamPack (4,3,0) serial 258 result 1', lines)
        self.assertIn('notification CReceiverChange chunk 1/2 | '
                      'notification CReceiverChange chunk 2/2 joined %d bytes' % len(note), lines)

    def test_host_commands_named_with_their_fields(self):
        name = b'HDMI 1' + bytes(58)
        cases = [
            (0x0010, 0, bytes([1, 192, 168, 0, 10, 255, 255, 255, 0, 192, 168, 0, 1]) + struct.pack('<H', 9999)
             + bytes(17), 'network setting', ['DHCP = 1', 'address 1 = 192', 'mask 4 = 0', 'gateway 4 = 1',
                                              'port = 9999']),
            (0x0401, 0, struct.pack('<HBBBB', 3, 0x11, 0, 1, 2) + name, 'input name',
             ['slot = 3', 'board type = 17', 'video index = 2', 'name = HDMI 1']),
            (0x0b30, 0, struct.pack('<HIIII', 5, 0, 540, 1920, 540), 'output-port area',
             ['port = 5', 'y = 540', 'width = 1920']),
            (0x0b34, 2, struct.pack('<HB', 12, 1), 'net port prohibited', ['net port = 12', 'disable = 1']),
            (0x1013, 0, bytes([0]) + struct.pack('<HHH', 1000, 2000, 3000), 'test-pattern colour',
             ['group index = 0', 'red = 1000', 'blue = 3000']),
            (0x1056, 0, bytes([1]) + struct.pack('<h', -30), 'hue', ['group index = 1', 'hue = -30']),
        ]
        encrypted = bytearray(tshark_read.host(0x0013, 0, bytes(range(64))))
        encrypted[9] = 0x08

        def fill(w):
            for command, sub, data, _, _ in cases:
                w.udp(CLIENT, UDP, tshark_read.host(command, sub, data))
            w.udp(CLIENT, UDP, bytes(encrypted))
        path = self.capture('host.pcap', fill)
        self.clean(path)
        # An encrypted payload shows no fields.
        self.assertEqual(self.reader.rows(path, 'bexon.flags.encrypted == 1', 'bexon.command_name', 'bexon.field'),
                         [['set account and password', '']])
        self.assertEqual(self.reader.summaries(path, 'bexon.flags.encrypted == 1'),
                         ['host 0x0013/00 set account and password (encrypted)'])
        got = self.reader.rows(path, 'bexon.flags.encrypted == 0', 'bexon.command', 'bexon.subcommand',
                               'bexon.command_name', 'bexon.field')
        self.assertEqual(len(got), len(cases))
        for (command, sub, _, name, fields), row in zip(cases, got):
            with self.subTest(hex(command)):
                self.assertEqual(row[:3], ['0x%04x' % command, '0x%02x' % sub, name])
                for field in fields:
                    self.assertIn(field, row[3].split('|'))

    def test_chunks_of_two_notifications_in_one_segment(self):
        note = b''.join(b'\x0a\x02\x10' + bytes([1 + i % 100]) for i in range(9000))
        chunks = [tshark_read.answer(3, (1, 5, 6), 0, note[:32768], count=2, index=0),
                  tshark_read.answer(3, (1, 5, 6), 0, note[32768:], count=2, index=1)]

        def fill(w):
            w.tcp(SERVER, CLIENT, chunks[0])
            # The second notification starts in the segment that ends the first.
            w.tcp(SERVER, CLIENT, chunks[1] + chunks[0])
            w.tcp(SERVER, CLIENT, chunks[1])
        path = self.capture('two_notes.pcap', fill)
        self.clean(path)
        joined = 'notification CReceiverChange chunk 2/2 joined %d bytes' % len(note)
        self.assertEqual(self.reader.summaries(path), ['notification CReceiverChange chunk 1/2',
                                                       joined + ' | notification CReceiverChange chunk 1/2', joined])
        self.assertEqual(self.reader.rows(path, 'bexon.joined_length', 'bexon.part_in'), [['1|2'], ['2|3']])

    def test_faults_are_expert_info(self):
        bad_sum = bytearray(request_frame(1, 1, 0, 9))
        bad_sum[-1] ^= 0x01
        bad_answer = bytearray(SYNC_4_3)
        bad_answer[20] ^= 0x10
        cut = request_frame(2, 1, 0, 10, b'\x0a\x01A')[:20]
        wrong_pack = request_frame(5, 9, 1, 11, b'\x08\x25', length_delta=3)
        zero_length = bytes.fromhex('02 00 00 00 00') + bytes(11)

        cases = [
            ('bad request sum', lambda w: w.udp(CLIENT, UDP, bytes(bad_sum)), 'bexon.bad_sum && bexon.op == "1,1,0"'),
            ('bad answer sum', lambda w: w.udp(UDP, CLIENT, bytes(bad_answer)), 'bexon.bad_sum && bexon.op == "4,3,0"'),
            ('datagram cut short', lambda w: w.udp(CLIENT, UDP, cut), 'bexon.truncated'),
            ('pack length wrong', lambda w: w.udp(CLIENT, UDP, wrong_pack), 'bexon.bad_pack'),
            ('length below a header', lambda w: w.tcp(CLIENT, SERVER, zero_length), 'bexon.bad_length'),
            ('answer shorter than its header',
             lambda w: w.udp(UDP, CLIENT, bytes.fromhex('F6 00 00 0A 00 00 00 00 01 00')), 'bexon.truncated'),
            ('unknown host command', lambda w: w.udp(CLIENT, UDP, tshark_read.host(0x7777, 1, b'\x01')),
             'bexon.unknown && bexon.command == 0x7777'),
        ]
        for name, fill, display_filter in cases:
            with self.subTest(name):
                path = self.capture(name.replace(' ', '_') + '.pcap', fill)
                self.clean(path, malformed=True)
                self.assertEqual(self.count(path, display_filter), 1, display_filter)
        path = self.capture('bad_sum.pcap', lambda w: w.udp(CLIENT, UDP, bytes(bad_sum)))
        self.assertEqual(self.reader.summaries(path), ['request CPrcBasicInfo (1,1,0) serial 9 [bad sum]'])

    def test_damaged_frames_raise_no_lua_error(self):
        """Frames of every kind with bytes changed, cut or added, by a seeded
        count: each reads as frames, data or expert info."""
        rng = random.Random(137)
        context = bytes.fromhex('302233445566402233445566 0a00') + bytes(18)
        seeds = [request_frame(5, 15, 12, 3, b'\x0a\x00' * 40, count=2, index=1), SYNC_4_3,
                 tshark_read.answer(3, (1, 5, 6), 0, b'\x0a\x02\x10\x05', count=2, index=0),
                 tshark_read.host(0x1021, 0, bytes(range(30))), bytes.fromhex('9999000800000000')]
        fpga = [bytes([1, 0xF1, 0, 0, 0, 0, 0xF1, 0, 0]) + bytes(5) + struct.pack('<H', n) + bytes([code]) + bytes(n)
                for code, n in ((0x80, 14), (0x8a, 60), (0x44, 1041), (0x62, 17), (0x64, 15), (0x09, 6))]

        def damaged(frame):
            frame = bytearray(frame)
            for _ in range(rng.randrange(1, 6)):
                kind = rng.randrange(3)
                if kind == 0 and frame:
                    frame[rng.randrange(len(frame))] = rng.randrange(256)
                elif kind == 1 and frame:
                    del frame[rng.randrange(len(frame)):]
                else:
                    frame += bytes(rng.randrange(256) for _ in range(rng.randrange(1, 40)))
            return bytes(frame)

        def desktop(w):
            for _ in range(400):
                frame = damaged(rng.choice(seeds))
                if rng.randrange(2):
                    w.udp(CLIENT, UDP, frame)
                else:
                    w.tcp(CLIENT + rng.randrange(4), SERVER, frame)

        def lan(w):
            for _ in range(300):
                w.raw(context + damaged(rng.choice(fpga)))
        for name, fill, link in (('desktop', desktop, 1), ('lan', lan, 1), ('spi', lan, 147)):
            with self.subTest(name):
                path = self.capture(name + '.pcap', fill, link)
                self.assertEqual(self.reader.rows(path, '_ws.lua.error', '_ws.expert.message'), [])
                self.assertGreater(self.count(path, 'bexon || bexon_fpga || bexon_spi'), 0)

    def test_decode_as_another_port(self):
        path = self.capture('other.pcap', lambda w: (w.tcp(41000, 12345, request_frame(3, 11, 0, 7)),
                                                     w.udp(12346, 41001, SYNC_4_3)))
        self.assertEqual(self.count(path, 'bexon'), 0)
        rules = ['tcp.port==12345,bexon', 'udp.port==12346,bexon']
        self.assertEqual(self.count(path, 'bexon.op == "3,11,0" || bexon.op_result == 1', decode_as=rules), 2)
        self.clean(path, decode_as=rules)

    def test_fpga_frames(self):
        context = bytes.fromhex('302233445566402233445566 0a00') + bytes(18)

        def payload(slot, board, code, data, chip=0):
            body = struct.pack('<BHB2sBBB5sH', 1, slot, 0, bytes(2), board, 0, chip, bytes(5), 1 + len(data))
            return body + bytes([code]) + data

        device_bright = payload(0xF1, 0xF1, 0x80, bytes([0xFF, 0, 0, 0, 0, 0xFF, 0xC1, 0x80, 0x40, 2, 0, 0, 0]))
        rgb = payload(0xF1, 0xF1, 0x62, bytes(10) + struct.pack('<HHH', 100, 200, 300))
        layout = payload(3, 0x21, 0x8a, bytes([5, 0, 0, 0, 44, 0, 2, 2, 0, 0, 0]) +
                         struct.pack('>HHHH', 10, 20, 128, 256) + bytes(32), chip=1)
        cards = bytes(8) + struct.pack('<HHHH', 4095, 3686, 3276, 0) + bytes(8 * 126)
        colour = payload(2, 0x83, 0x44, struct.pack('<HHHBB2sH4s', 3, 0, 1033, 2, 0x29, bytes(2), 0xFFFF, bytes(4))
                         + cards, chip=1)
        unknown = payload(0xF1, 0xF1, 0xEE, b'\x01\x02')
        cut = payload(0xF1, 0xF1, 0x68, bytes(29))[:40]

        def lan(w):
            for body in (device_bright, rgb, layout, colour, unknown, cut):
                w.raw(context + body + bytes(max(0, 32 - len(body))))
            w.raw(context + bytes([0x55]) * 40)
        path = self.capture('fpga.pcap', lan)
        self.clean(path, malformed=True)
        cases = [
            ('device brightness', 'bexon_fpga.command == 0x80 && bexon_fpga.sub_name == "device" && '
             'bexon_fpga.slot == 0xf1 && bexon_fpga.board_type == 0xf1 && '
             'bexon_fpga.field == "device: brightness 255, R 193, G 128, B 64, better grey 0"'),
            ('test-pattern colour', 'bexon_fpga.command_name == "test-pattern colour" && '
             'bexon_fpga.field == "red = 100" && bexon_fpga.field == "blue = 300"'),
            ('layout data', 'bexon_fpga.command == 0x8a && bexon_fpga.sub_name == "layout data" && '
             'bexon_fpga.port == 5 && bexon_fpga.chip == 1 && bexon_fpga.slot == 3 && '
             'bexon_fpga.field == "card 0: x 10, y 20, width 128, height 256"'),
            ('receiving-card colour', 'bexon_fpga.command == 0x44 && bexon_fpga.sub_name == "colour data" && '
             'bexon_fpga.port == 3 && bexon_fpga.field == "card 1: red 4095, green 3686, blue 3276" && '
             '!(bexon_fpga.field matches "^card 0:")'),
            ('unknown command', 'bexon_fpga.unknown && bexon_fpga.command == 0xee'),
            ('cut short', 'bexon_fpga.truncated && bexon_fpga.command == 0x68'),
            ('data without a header', 'bexon_fpga.no_header'),
        ]
        for name, display_filter in cases:
            with self.subTest(name):
                self.assertEqual(self.count(path, display_filter), 1, display_filter)
        spi = self.capture('spi.pcap', lambda w: w.raw(payload(0xFFFF, 0xF1, 0x09, bytes([0, 7, 0, 0, 0]))), 147)
        self.clean(spi)
        self.assertEqual(self.count(spi, 'bexon_fpga.link == "spi" && bexon_fpga.command_name == "board detection" '
                                         '&& bexon_fpga.field == "argument = 7"'), 1)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--tshark', required=True)
    parser.add_argument('--plugin', required=True)
    parser.add_argument('--proto-dir', required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == '__main__':
    main()
