#!/usr/bin/env python3
"""Reads the service's FPGA capture (pcapng) and checks every command frame:
on the Ethernet interface the 32-byte context, then the payload; on the SPI
interface the payload alone. Payload byte 0 is 1 and 16 + the u16 at 14 is
the payload length; a 64-byte raw frame carries at most 32 payload bytes
and zeros after them. A picture data frame (code 0x65) and the raw picture
bytes that follow it carry no such header and are passed over.

Run alone: fpga_capture.py CAPTURE prints one line per frame and exits 1 at
the first bad one."""

import struct
import sys

LINK_ETHERNET = 1
LINK_SPI = 147
CONTEXT = 32
PICTURE_DATA = 0x65


def read_frames(path, growing=False):
    """(link type, frame bytes) of every packet, in file order. With growing,
    the file is still being written: a block cut short at its end is one the
    service has not finished and is left for the next read."""
    with open(path, 'rb') as f:
        data = f.read()
    frames = []
    links = []
    at = 0
    endian = '<'
    while at + 12 <= len(data):
        block_type, = struct.unpack_from(endian + 'I', data, at)
        if block_type == 0x0A0D0D0A:
            magic = data[at + 8:at + 12]
            endian = '<' if magic == b'\x4d\x3c\x2b\x1a' else '>'
            links = []
        block_len, = struct.unpack_from(endian + 'I', data, at + 4)
        if block_len >= 12 and at + block_len > len(data) and growing:
            break
        if block_len < 12 or at + block_len > len(data):
            raise ValueError('truncated block at %d' % at)
        body = data[at + 8:at + block_len - 4]
        if block_type == 1:
            links.append(struct.unpack_from(endian + 'H', body, 0)[0])
        elif block_type == 6:
            iface, _, _, captured, _ = struct.unpack_from(endian + 'IIIII', body, 0)
            frames.append((links[iface], body[20:20 + captured]))
        elif block_type == 3:
            captured, = struct.unpack_from(endian + 'I', body, 0)
            frames.append((links[0], body[4:4 + captured]))
        at += block_len
    return frames


def payload_of(link, frame):
    """The command payload of one frame, or raises ValueError."""
    if link == LINK_ETHERNET:
        if len(frame) < CONTEXT + 32:
            raise ValueError('raw frame of %d bytes' % len(frame))
        body = frame[CONTEXT:]
    elif link == LINK_SPI:
        body = frame
    else:
        raise ValueError('link type %d' % link)
    if len(body) < 17 or body[0] != 1:
        raise ValueError('no command header: %s' % body[:17].hex())
    length = 16 + struct.unpack_from('<H', body, 14)[0]
    if link == LINK_SPI:
        if length != len(body):
            raise ValueError('SPI frame of %d bytes says %d' % (len(body), length))
        return body
    if len(body) == 32:
        if length > 32 or any(body[length:]):
            raise ValueError('short payload %d with trailing bytes' % length)
    elif length != len(body):
        raise ValueError('raw frame carries %d payload bytes, says %d' % (len(body), length))
    return body[:length]


def checked_payloads(path, growing=False):
    """(link type, payload) of every command frame; raises at the first bad one."""
    out = []
    in_picture = False
    for index, (link, frame) in enumerate(read_frames(path, growing)):
        body = frame[CONTEXT:] if link == LINK_ETHERNET else frame
        if len(body) > 16 and body[0] == 1 and body[16] == PICTURE_DATA:
            in_picture = True
            continue
        try:
            payload = payload_of(link, frame)
        except ValueError as error:
            if in_picture:
                continue
            raise ValueError('frame %d: %s' % (index, error)) from None
        in_picture = False
        out.append((link, payload))
    return out


def main():
    try:
        for link, payload in checked_payloads(sys.argv[1]):
            print('%s %02x %d' % ('lan' if link == LINK_ETHERNET else 'spi', payload[16], len(payload)))
    except ValueError as error:
        print(error)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
