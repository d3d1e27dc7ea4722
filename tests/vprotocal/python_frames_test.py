#!/usr/bin/env python3
"""The schema files as a client in another language sees them: protoc
--python_out accepts them unchanged, and one request of each main frame 1 to
7 is built, serialised and parsed back."""

import argparse
import importlib
import os
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def generate(out_dir):
    names = sorted(n for n in os.listdir(ARGS.proto_dir) if n.endswith('.proto'))
    subprocess.run([ARGS.protoc, '--fatal_warnings', '--python_out=' + out_dir] + names,
                   cwd=ARGS.proto_dir, check=True)
    return names


def module_name(proto):
    # "ProjectOperate.C3DLUT.proto" -> ProjectOperate/C3DLUT_pb2.py
    return proto[:-len('.proto')] + '_pb2'


class PythonFrames(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix='bexon_vprotocal_py_')
        cls.protos = generate(cls.tmp.name)
        sys.path.insert(0, cls.tmp.name)

    @classmethod
    def tearDownClass(cls):
        sys.path.remove(cls.tmp.name)
        cls.tmp.cleanup()

    def mod(self, proto):
        return importlib.import_module(module_name(proto))

    def round_trip(self, msg):
        data = msg.SerializeToString()
        back = type(msg)()
        back.ParseFromString(data)
        self.assertEqual(msg, back)
        return data, back

    def test_every_file_generates_and_imports(self):
        self.assertEqual(len(self.protos), 27)
        count = 0
        for proto in self.protos:
            m = self.mod(proto)
            self.assertTrue(os.path.exists(os.path.join(self.tmp.name, *module_name(proto).split('.')) + '.py'))
            self.assertEqual(m.DESCRIPTOR.name, proto)
            count += len(m.DESCRIPTOR.message_types_by_name)
        self.assertEqual(count, 321)

    def test_frame1_detect_current_project(self):
        msg = self.mod('Detect.proto').CPrcCurrentProject(
            contains_bk_image=True, contains_frame_image=[False, True])
        data, back = self.round_trip(msg)
        self.assertEqual(data, bytes.fromhex('0801 2202 0001'))
        self.assertEqual(list(back.contains_frame_image), [False, True])
        self.assertFalse(back.contains_3dlut_file)

    def test_frame2_processor_network(self):
        msg = self.mod('PrcStatuSet.proto').CPrcNetwork(
            static_ip=-1062731510, subnet_mask=-256, defalut_gateway=0x0A000001)
        data, back = self.round_trip(msg)
        self.assertEqual(back.static_ip & 0xFFFFFFFF, 0xC0A8010A)
        self.assertEqual(len(data), 1 + 10 + 1 + 10 + 1 + 4)

    def test_frame3_add_new_project(self):
        pm = self.mod('ProjectManage.proto')
        msg = pm.CAddNewProject(project_name='Show', project_id='0123ABCD-0000-0000-0000000000000001',
                                canvas_width=3840, canvas_height=2160, is_hdr_turn_on=True,
                                layer_name='Layer 1')
        msg.ports_backup.add(global_port_index=1, is_backup=True, primary_port_index=0)
        msg.fibers_backup.add(global_fiber_index=80)
        _, back = self.round_trip(msg)
        self.assertEqual(back.ports_backup[0].primary_port_index, 0)
        self.assertTrue(back.ports_backup[0].is_backup)
        self.assertEqual(back.fibers_backup[0].global_fiber_index, 80)

    def test_frame4_import_cabinet_pack(self):
        msg = self.mod('CabinetParamManage.proto').CImportCabinetParamPack(
            package_id='0123ABCD-0000-0000-0000000000000001', file_datas=[b'PK\x03\x04\x00\xff'])
        data, back = self.round_trip(msg)
        self.assertEqual(data[0], 0x0A)
        self.assertEqual(back.file_datas, [b'PK\x03\x04\x00\xff'])

    def test_frame5_project_operations(self):
        lut = self.mod('ProjectOperate.C3DLUT.proto')
        table = lut.CSet3DLUTTable()
        for i in range(17 * 17 * 17):
            table.cube_pos_infos.add(blue_pos=i % 17, green_pos=(i // 17) % 17, red_pos=i // 289)
        _, back = self.round_trip(table)
        self.assertEqual(len(back.cube_pos_infos), 4913)
        self.assertEqual(back.cube_pos_infos[4912].red_pos, 16)

        layout = self.mod('ProjectOperate.CabinetLayout.proto')
        msg = layout.CAddMultiCabinet()
        msg.cabinets_infos.add(cabinet_id='C1', layer_id='L1', position_x=-10)
        _, back = self.round_trip(msg)
        self.assertEqual(back.cabinets_infos[0].cabinet_id, 'C1')

    def test_frame6_receiver_reload(self):
        gs = self.mod('ReceiverOperate.GeneralSet.proto')
        msg = gs.CReloadCabinet()
        msg.port_rcvs.add(port_index=3, rcv_indexs=[0, 1, 2])
        data, back = self.round_trip(msg)
        self.assertEqual(data, bytes.fromhex('0a07 0803 1203 000102'))
        self.assertEqual(list(back.port_rcvs[0].rcv_indexs), [0, 1, 2])

    def test_frame7_seam_correction(self):
        oscm = self.mod('ReceiverOperate.OSCM.proto')
        msg = oscm.CMultiSeamDeltaData(delay_time=30)
        d = msg.delta_datas.add(rcv_in_port=2, rcv_index=1, vertical=True)
        d.data.add(type=1, delta=-4)
        _, back = self.round_trip(msg)
        self.assertEqual(back.delta_datas[0].data[0].delta, -4)

    def test_notification_parsed_by_client(self):
        rf = self.mod('ResponseFrame.proto')
        # The bytes the service writes for an input source of an all-zero record.
        msg = rf.CInputSourceAdd()
        msg.ParseFromString(bytes.fromhex('600192020422002a00'))
        self.assertTrue(msg.is_connected)
        self.assertTrue(msg.HasField('st2110_status'))
        self.assertTrue(msg.st2110_status.HasField('sfp2_info'))


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--protoc', required=True)
    parser.add_argument('--proto-dir', required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
