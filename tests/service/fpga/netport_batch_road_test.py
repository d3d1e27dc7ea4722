#!/usr/bin/env python3
"""The factory reset 0x0051 over TCP against the running service with its
FPGA frames captured: the net-port area batch of its push leaves as the
batch start, the port areas, the frame-multiplication areas and the batch
end, and every captured frame passes the frame check."""

import os
import socket
import struct
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..', 'miravo', 'road'))
import fpga_capture  # noqa: E402
import request_road_test as road  # noqa: E402

# The replayed chassis' output board: eight net ports on one chip.
NET_PORTS = 8
OUTPUT_CHIPS = 1
HEARTBEAT = bytes([0x99, 0x99, 0x00, 0x08, 0x01, 0x02, 0x03, 0x04])
HEARTBEAT_ANSWER = bytes([0x99, 0x99, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00])


def host_frame(command, sub, body):
    """A host command frame: 16-byte header, the body; no checksum."""
    head = struct.pack('<HBHHHB6s', command, sub, 16 + len(body), 0, 0xFFFF, 0, bytes(6))
    return head + body


class NetportBatchRoad(road.RequestRoad):
    """The request road's service set-up; its own cases run in its own test."""

    test_before_second_stage_nothing_is_answered = None
    test_after_second_stage_and_exit = None

    def start_capturing(self):
        self.capture = None
        original = road.subprocess.Popen

        def popen(args, **kwargs):
            self.capture = os.path.join(self.dir, 'fpga.pcapng')
            kwargs['env']['BEXON_FPGA_CAPTURE'] = self.capture
            return original(args, **kwargs)

        road.subprocess.Popen = popen
        try:
            self.start(with_test_file=True)
        finally:
            road.subprocess.Popen = original

    def heartbeat(self, sock):
        """Sends a heartbeat and reads until its answer, passing over host frames."""
        sock.settimeout(road.EVENT_WAIT)
        sock.send(HEARTBEAT)
        buffer = b''
        while True:
            data = sock.recv(70000)
            self.assertTrue(data, 'connection closed')
            buffer += data
            while len(buffer) >= 5:
                if buffer[:8] == HEARTBEAT_ANSWER:
                    return
                length = struct.unpack_from('<H', buffer, 3)[0]
                if length < 5 or len(buffer) < length:
                    break
                buffer = buffer[length:]

    def batch_codes(self, before):
        """The codes of the last 0x48 ... 0x49 run of type 1 among the
        command frames after the first `before` ones, or None."""
        payloads = fpga_capture.checked_payloads(self.capture, growing=True)[before:]
        codes = [(p[16], p[18] if len(p) > 18 else None) for _, p in payloads]
        ends = [i for i, (code, kind) in enumerate(codes) if code == 0x49 and kind == 1]
        if not ends:
            return None
        end = ends[-1]
        starts = [i for i, (code, kind) in enumerate(codes[:end]) if code == 0x48 and kind == 1]
        if not starts:
            return None
        return [code for code, _ in codes[starts[-1]:end + 1]]

    def test_factory_reset_sends_the_area_batch(self):
        self.start_capturing()
        self.assertTrue(self.wait_for('CMiravoHelper/InitFinished ready marker'), self.output()[-3000:])
        sock = socket.create_connection(('127.0.0.1', int(self.tcp_port())), timeout=road.EVENT_WAIT)
        self.addCleanup(sock.close)
        # Only frames sent from here on count: the power-on push has its own batch.
        before = len(fpga_capture.checked_payloads(self.capture, growing=True)) if os.path.exists(self.capture) else 0
        sock.send(host_frame(0x0051, 0, bytes(4)))
        self.heartbeat(sock)
        self.assertTrue(self.wait_for('CHostToArmFrame005100 factory restore name'), self.output()[-3000:])
        # The push is queued before the answer; the output thread sends it after.
        end = time.monotonic() + road.EVENT_WAIT
        codes = None
        while time.monotonic() < end:
            if os.path.exists(self.capture) and len(fpga_capture.checked_payloads(self.capture, growing=True)) > before:
                codes = self.batch_codes(before)
                if codes is not None:
                    break
            time.sleep(0.05)
        self.assertIsNotNone(codes, self.output()[-3000:])
        # Batch start, the layout frames of the replayed chassis' net ports
        # and their switch, one per chip (the layout is in use), the port
        # areas, the ten frame-multiplication areas, batch end.
        layouts = NET_PORTS + OUTPUT_CHIPS
        self.assertEqual(codes, [0x48] + [0x8A] * layouts + [0x21] + [0x37] * 10 + [0x49])
        # Every frame of the run passes the check; the service may still be
        # appending one at the end.
        fpga_capture.checked_payloads(self.capture, growing=True)

    def tcp_port(self):
        return road.re.search(r'tcp port = (\d+)', self.output()).group(1)


if __name__ == '__main__':
    road.main()
