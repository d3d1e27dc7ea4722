// The .proto files decode what the C++ classes wrote: protoc --decode run
// on serialised messages, from inside the schema folder.
#include "vprotocal/protobuf/DetectAnswer.pb.h"
#include "vprotocal/protobuf/PrcStatuSet.pb.h"
#include "vprotocal/protobuf/ProjectOperate.C3DLUT.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ColorCurves.pb.h"
#include "vprotocal/protobuf/ReceiverOperate.OSCM.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"
#include "vprotocal/ProtocDecode.h"
#include "vprotocal/WireTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using google::protobuf::Message;
using vprotocal_test::make;

using vprotocal_test::decode;

class ProtocDecode : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("bexon_vprotocal_decode_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

struct DecodeCase {
  std::string file;
  vprotocal_test::Builder build;
  std::string text;  // protoc's text form of the message
};

TEST_F(ProtocDecode, SchemaFilesDecodeWhatTheClassesWrote) {
  const std::vector<DecodeCase> cases = {
      {"ResponseFrame.proto", make<ResponseFrame::CSyncResponse>([](auto& m) {
         m.set_original_op_mainframe(5);
         m.set_original_op_subframe(-56);
         m.set_original_op_grandframe(1);
         m.set_op_result(1);
       }),
       "original_op_mainframe: 5\n"
       "original_op_subframe: -56\n"
       "original_op_grandframe: 1\n"
       "op_result: 1\n"},
      {"DetectAnswer.proto", make<DetectAnswer::AnswerDetectStatusInfo>([](auto& m) {
         m.set_processor_name("Simulator");
         m.set_current_project_id("00000000-0000-0000-0000000000000000");
         m.mutable_network_param()->set_ip_address(static_cast<int32_t>(0xC0A8010Au));
         m.mutable_custom_color_gamut()->set_wx(31270);
         m.mutable_current_genock_source()->set_genlock_source(2);
         auto* t = m.add_temperatures();
         t->set_chip_type(4);
         t->set_temperature(-123);
       }),
       "processor_name: \"Simulator\"\n"
       "temperatures {\n"
       "  chip_type: 4\n"
       "  temperature: -123\n"
       "}\n"
       "current_project_id: \"00000000-0000-0000-0000000000000000\"\n"
       "network_param {\n"
       "  ip_address: -1062731510\n"
       "}\n"
       "custom_color_gamut {\n"
       "  wx: 31270\n"
       "}\n"
       "current_genock_source {\n"
       "  genlock_source: 2\n"
       "}\n"},
      {"PrcStatuSet.proto", make<PrcStatuSet::CAnswerForUpgradeProcess>([](auto& m) {
         auto* t = m.add_upgrade_targets();
         t->set_slot_number(3);
         t->set_program_type(5);
         t->set_cur_progress(98);
         t->set_cur_status(2);
       }),
       "upgrade_targets {\n"
       "  slot_number: 3\n"
       "  program_type: 5\n"
       "  cur_progress: 98\n"
       "  cur_status: 2\n"
       "}\n"},
      {"ResponseFrame.proto", make<ResponseFrame::CReceiverAdd>([](auto& m) {
         auto* r = m.add_add_rcv_infos();
         r->mutable_from_port()->set_global_port_index(7);
         r->set_string_index(3);
         r->add_serial_number("SN01");
         r->add_cabinet_type("");
         r->set_work_time(4294967295LL);
         r->mutable_upgrade_infos();
         r->mutable_origin()->set_rx(64000);
         r->mutable_after();
       }),
       "add_rcv_infos {\n"
       "  from_port {\n"
       "    global_port_index: 7\n"
       "  }\n"
       "  string_index: 3\n"
       "  serial_number: \"SN01\"\n"
       "  cabinet_type: \"\"\n"
       "  work_time: 4294967295\n"
       "  upgrade_infos {\n"
       "  }\n"
       "  origin {\n"
       "    rx: 64000\n"
       "  }\n"
       "  after {\n"
       "  }\n"
       "}\n"},
      {"ProjectOperate.C3DLUT.proto", make<ProjectOperate::C3DLUT::CSet3DLUTTable>([](auto& m) {
         auto* p = m.add_cube_pos_infos();
         p->set_blue_pos(16);
         p->set_red_pos(-1);
       }),
       "cube_pos_infos {\n"
       "  blue_pos: 16\n"
       "  red_pos: -1\n"
       "}\n"},
      {"ProjectOperate.ColorCurves.proto",
       make<ProjectOperate::ColorCurves::CSetCurvesPosition>([](auto& m) {
         m.set_curve_type(1);
         auto* p = m.add_curve_points();
         p->set_x(0.5);
         p->set_y(255);
       }),
       "curve_type: 1\n"
       "curve_points {\n"
       "  x: 0.5\n"
       "  y: 255\n"
       "}\n"},
      {"ReceiverOperate.OSCM.proto", make<ReceiverOperate::OSCM::CMultiSeamDeltaData>([](auto& m) {
         auto* d = m.add_delta_datas();
         d->set_rcv_in_port(2);
         d->set_vertical(true);
         auto* p = d->add_data();
         p->set_type(1);
         p->set_delta(-4);
         m.set_delay_time(30);
       }),
       "delta_datas {\n"
       "  rcv_in_port: 2\n"
       "  vertical: true\n"
       "  data {\n"
       "    type: 1\n"
       "    delta: -4\n"
       "  }\n"
       "}\n"
       "delay_time: 30\n"},
  };
  for (const auto& c : cases) {
    const auto msg = c.build();
    SCOPED_TRACE(msg->GetTypeName());
    const auto [out, status] = decode(msg->GetTypeName(), c.file, vprotocal_test::serialize(*msg), dir_);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, c.text);
  }
}

// A type that the file does not declare is refused: protoc reads the schema
// itself rather than some other description.
TEST_F(ProtocDecode, UnknownTypeIsRefused) {
  const auto [out, status] = decode("ResponseFrame.CNoSuchMessage", "ResponseFrame.proto", "", dir_);
  EXPECT_NE(status, 0) << out;
}

}  // namespace
