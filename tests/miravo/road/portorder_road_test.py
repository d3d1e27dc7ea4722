#!/usr/bin/env python3
"""The net-port order request (5,16,2) over TCP against the running service
on the replayed chassis (a net-port output board of type 131 in slot 7),
with the FPGA frames and tunnelled card commands it causes read from the
capture file that BEXON_FPGA_CAPTURE names."""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import picture_road_test as picture  # noqa: E402
import request_road_test as road  # noqa: E402
import translate_road_test as translate  # noqa: E402

BOARD_TYPE = 131
TUNNEL = 0xCC
ORDER = 1


class PortOrderRoad(translate.TranslateRoad):
    """The service with an FPGA capture; only the order request is tested here."""

    test_balance_reaches_its_chip = None
    test_custom_gamut_resends_gamut_and_card_colour = None

    def events(self, before):
        """From payload `before` on, of the net-port board type: ('order',
        slot, type, port, value) of the order switches, and the FPGA codes of
        the other payloads."""
        found = []
        for p in self.payloads()[before:]:
            # Frames of other boards leave through other queues, in no
            # order with these.
            if p[6] != BOARD_TYPE:
                continue
            card = p[23:]
            if p[16] == TUNNEL and len(card) > 6 and card[0] == 0x33 and card[5] == ORDER:
                found.append(('order', struct.unpack_from('<H', p, 1)[0], p[6], struct.unpack_from('<H', p, 17)[0],
                              card[6]))
            elif p[16] != TUNNEL:
                found.append(p[16])
        return found

    def test_port_switched_off_after_all_ports_and_the_colour(self):
        # Layer 0 shows the input, so that the gamut command has a source.
        video = struct.pack('<HBBBBB', translate.INPUT_SLOT, translate.INPUT_TYPE, 0, translate.INPUT_TYPE, 0, 0)
        self.client.send(translate.host_frame(0x1020, bytes([0, 0]) + video))
        self.assertTrue(self.wait_for('groupIdx=0,layerIdx=0,slot=1,boardType=17'), self.output()[-3000:])
        before = len(self.payloads())
        # Flat port 0, enable false.
        self.client.send(picture.frame(5, 16, 2, 0x93, translate.field(1, 0) + translate.field(2, 0)))

        def done():
            got = self.events(before)
            ports = [e for e in got if isinstance(e, tuple) and e[1] != 0xFFFF]
            return got if ports else None
        got = self.wait_until(done)
        self.assertTrue(got, self.output()[-3000:])
        orders = [e for e in got if isinstance(e, tuple)]
        self.assertEqual(orders[0], ('order', 0xFFFF, BOARD_TYPE, 0xFFFF, 0))
        self.assertEqual(orders[-1][2:], (BOARD_TYPE, 0, 0))
        self.assertNotEqual(orders[-1][1], 0xFFFF)
        first, last = got.index(orders[0]), got.index(orders[-1])
        between = got[first:last]
        for code in (0x5C, 0x4B, 0x44):
            self.assertIn(code, between)
        # The colour-space batch goes before the colour batch.
        self.assertLess(between.index(0x5C), between.index(0x4B))
        self.assertLess(between.index(0x4B), between.index(0x44))
        # Unanswered: the next answer is the next request's.
        self.assertEqual(self.result(6, 1, 2, 0x52, b''), '1')


if __name__ == '__main__':
    road.main()
