"""Reads captures with tshark and the Bexon dissector, and writes small
captures for the dissector's tests."""

import os
import struct
import subprocess

# Seconds one tshark run may take: far above what it takes.
TSHARK_WAIT = 300


class Reader:
    """tshark with the plugin loaded and the protobuf files found; its
    preferences live in home (a temporary folder)."""

    def __init__(self, tshark, plugin, proto_dir, home):
        self.tshark = tshark
        self.plugin = plugin
        config = os.path.join(home, '.config', 'wireshark')
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, 'protobuf_search_paths'), 'w') as f:
            f.write('"%s","TRUE"\n' % proto_dir)
        with open(os.path.join(config, 'preferences'), 'w') as f:
            f.write('protobuf.pbf_as_hf: TRUE\nprotobuf.preload_protos: TRUE\n')
        self.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, '.config'))

    def run(self, capture, *args, decode_as=()):
        command = [self.tshark, '-n', '-r', capture, '-X', 'lua_script:' + self.plugin]
        for rule in decode_as:
            command += ['-d', rule]
        result = subprocess.run(command + list(args), env=self.env, capture_output=True, timeout=TSHARK_WAIT)
        errors = result.stderr.decode('utf-8', 'replace')
        if result.returncode != 0 or 'Lua' in errors:
            raise AssertionError('tshark failed (%d): %s' % (result.returncode, errors))
        return result.stdout.decode('utf-8', 'replace')

    def rows(self, capture, display_filter, *fields, decode_as=()):
        """One list of field values per packet that passes the filter."""
        args = ['-Y', display_filter, '-T', 'fields', '-E', 'separator=\t', '-E', 'occurrence=a',
                '-E', 'aggregator=|']
        for name in fields or ('frame.number',):
            args += ['-e', name]
        out = self.run(capture, *args, decode_as=decode_as)
        return [line.split('\t') for line in out.splitlines() if line]

    def summaries(self, capture, display_filter='', decode_as=()):
        """The summary (Info) line of every packet that passes the filter."""
        args = ['-T', 'fields', '-e', '_ws.col.Info']
        if display_filter:
            args += ['-Y', display_filter]
        return self.run(capture, *args, decode_as=decode_as).splitlines()


def checked_sum(frame):
    return frame + bytes([sum(frame) & 0xFF])


def answer(kind, ids, serial, payload, count=1, index=0):
    """An answer, progress or notification frame with its sum."""
    head = struct.pack('<B2sH3sB3sHHH', 0xF6, bytes(2), len(payload) + 19, bytes(3), kind, bytes(ids), serial,
                       count, index)
    return checked_sum(head + payload)


def host(command, sub, payload):
    """A host frame of any command, without a sum."""
    return struct.pack('<HBH2sH7s', command, sub, 16 + len(payload), bytes(2), 0xFFFF, bytes(7)) + payload


class PcapWriter:
    """A classic pcap of Ethernet frames: IPv4 over TCP and UDP on the
    loopback address, or raw frames; or of another link type."""

    def __init__(self, path, link=1):
        self.file = open(path, 'wb')
        self.file.write(struct.pack('<IHHiIII', 0xA1B2C3D4, 2, 4, 0, 0, 262144, link))
        self.seq = {}
        self.time = 0

    def raw(self, data):
        self.time += 1
        self.file.write(struct.pack('<IIII', 1000 + self.time, 0, len(data), len(data)) + data)

    def ip(self, proto, payload):
        ip = struct.pack('!BBHHHBBH4s4s', 0x45, 0, 20 + len(payload), 1, 0, 64, proto, 0, bytes([127, 0, 0, 1]),
                         bytes([127, 0, 0, 1]))
        self.raw(bytes(12) + b'\x08\x00' + ip + payload)

    def tcp(self, sport, dport, data):
        seq = self.seq.get((sport, dport), 1000)
        self.seq[(sport, dport)] = seq + len(data)
        self.ip(6, struct.pack('!HHIIBBHHH', sport, dport, seq, 1, 0x50, 0x18, 65535, 0, 0) + data)

    def udp(self, sport, dport, data):
        self.ip(17, struct.pack('!HHHH', sport, dport, 8 + len(data), 0) + data)

    def close(self):
        self.file.close()
