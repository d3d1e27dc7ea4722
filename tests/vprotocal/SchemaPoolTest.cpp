// The schema files register themselves in the generated pool before main.
// This file includes no generated header on purpose: files that no code of
// the program uses must be registered all the same.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using google::protobuf::DescriptorPool;
using google::protobuf::FileDescriptor;
using google::protobuf::MessageFactory;

struct SchemaFile {
  const char* name;
  const char* package;
  int messages;
  int fields;
};

constexpr SchemaFile kFiles[] = {
    {"CabinetParamManage.proto", "CabinetParamManage", 7, 10},
    {"Detect.proto", "Detect", 9, 12},
    {"DetectAnswer.proto", "DetectAnswer", 35, 314},
    {"PrcStatuSet.proto", "PrcStatuSet", 24, 68},
    {"ProjectManage.proto", "ProjectManage", 13, 34},
    {"ProjectOperate.Blackout.proto", "ProjectOperate.Blackout", 1, 1},
    {"ProjectOperate.Failover.proto", "ProjectOperate.Failover", 7, 11},
    {"ProjectOperate.HealthSet.proto", "ProjectOperate.HealthSet", 14, 45},
    {"ProjectOperate.InputSignal.proto", "ProjectOperate.InputSignal", 9, 82},
    {"ProjectOperate.Network.proto", "ProjectOperate.Network", 18, 68},
    {"ProjectOperate.OutputPort.proto", "ProjectOperate.OutputPort", 2, 7},
    {"ProjectOperate.PresetsParam.proto", "ProjectOperate.PresetsParam", 4, 10},
    {"ProjectOperate.Scaler.proto", "ProjectOperate.Scaler", 5, 11},
    {"ProjectOperate.SignalSplicing.proto", "ProjectOperate.SignalSplicing", 10, 48},
    {"ProjectOperate.TestPattern.proto", "ProjectOperate.TestPattern", 6, 11},
    {"ProjectOperate.ViewParam.proto", "ProjectOperate.ViewParam", 9, 21},
    {"ProjectOperate.GlobalColor.proto", "ProjectOperate.GlobalColor", 9, 20},
    {"ProjectOperate.CabinetLayout.proto", "ProjectOperate.CabinetLayout", 29, 111},
    {"ProjectOperate.ColorCurves.proto", "ProjectOperate.ColorCurves", 7, 10},
    {"ProjectOperate.C3DLUT.proto", "ProjectOperate.C3DLUT", 6, 9},
    {"ProjectOperate.ColorMagic.proto", "ProjectOperate.ColorMagic", 3, 9},
    {"ProjectOperate.ColorReplace.proto", "ProjectOperate.ColorReplace", 4, 17},
    {"ProjectOperate.DynamicGamut.proto", "ProjectOperate.DynamicGamut", 4, 29},
    {"ResponseFrame.proto", "ResponseFrame", 55, 343},
    {"ReceiverOperate.GeneralSet.proto", "ReceiverOperate.GeneralSet", 8, 12},
    {"ReceiverOperate.OSD.proto", "ReceiverOperate.OSD", 5, 9},
    {"ReceiverOperate.OSCM.proto", "ReceiverOperate.OSCM", 18, 79},
};

const FileDescriptor* find(const char* name) {
  return DescriptorPool::generated_pool()->FindFileByName(name);
}

TEST(SchemaPool, EveryFileIsRegisteredUnderItsBareName) {
  int messages = 0;
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.name);
    const FileDescriptor* file = find(f.name);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->package(), f.package);
    EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO3);
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_EQ(file->enum_type_count(), 0);
    EXPECT_EQ(file->service_count(), 0);
    EXPECT_EQ(file->extension_count(), 0);
    google::protobuf::FileDescriptorProto proto;
    file->CopyTo(&proto);
    EXPECT_FALSE(proto.has_options());

    ASSERT_EQ(file->message_type_count(), f.messages);
    int fields = 0;
    for (int i = 0; i < file->message_type_count(); ++i) {
      const auto* m = file->message_type(i);
      EXPECT_EQ(m->nested_type_count(), 0) << m->full_name();
      EXPECT_EQ(m->oneof_decl_count(), 0) << m->full_name();
      fields += m->field_count();
      // Every message has a generated class behind it.
      EXPECT_NE(MessageFactory::generated_factory()->GetPrototype(m), nullptr) << m->full_name();
    }
    EXPECT_EQ(fields, f.fields);
    messages += f.messages;
  }
  EXPECT_EQ(messages, 321);
}

TEST(SchemaPool, NoFileUnderAPathName) {
  // Compiled from inside the schema folder: no directory part anywhere.
  for (const auto& f : kFiles) {
    const std::string path = std::string("vprotocal/protobuf/") + f.name;
    EXPECT_EQ(DescriptorPool::generated_pool()->FindFileByName(path), nullptr) << path;
  }
}

// Names the two ends share as they are spelled, misspellings included.
TEST(SchemaPool, NamesKeepTheirSpelling) {
  const char* kFieldNames[] = {
      "PrcStatuSet.CPrcNetwork.defalut_gateway",
      "DetectAnswer.AnswerDetectStatusInfo.current_genock_source",
      "DetectAnswer.SST2110Status.network_protocal",
      "DetectAnswer.SInputSignal.edid_bitDepth",
      "ResponseFrame.CSyncResponse.res_addtion_5",
      "ResponseFrame.SModuleInfo.quendaTVSID",
      "ProjectOperate.GlobalColor.CSetBrightnessAdjustType.brightnessAdjustType",
      "ProjectOperate.GlobalColor.CSetPeakBrightness.is_peakBrightness_enable",
      "ReceiverOperate.OSCM.CSeamsCrosshair.colEnd",
  };
  for (const char* name : kFieldNames) {
    EXPECT_NE(DescriptorPool::generated_pool()->FindFieldByName(name), nullptr) << name;
  }
  const char* kMessageNames[] = {
      "PrcStatuSet.CPrcRcvsRearLedlight",
      "ProjectOperate.CabinetLayout.CSetGroupPositon",
      "ProjectOperate.CabinetLayout.SetGroupColor",
      "ProjectOperate.ColorReplace.CSetColorRepalceEnable",
      "ProjectOperate.InputSignal.CSetSignalHightlight",
      "ProjectOperate.Network.CSigle3D",
      "ProjectOperate.SignalSplicing.CSetSignalCropSwith",
      "ReceiverOperate.OSCM.AnswerSeamsReadbackTargetData",
  };
  for (const char* name : kMessageNames) {
    EXPECT_NE(DescriptorPool::generated_pool()->FindMessageTypeByName(name), nullptr) << name;
  }
}

// Unused numbers stay unused: these answers have gaps in their numbering.
TEST(SchemaPool, NumberGapsOfTheDetectionAnswers) {
  const auto* basic = DescriptorPool::generated_pool()->FindMessageTypeByName(
      "DetectAnswer.AnswerDetectBasicInfo");
  ASSERT_NE(basic, nullptr);
  EXPECT_EQ(basic->FindFieldByNumber(41), nullptr);
  EXPECT_NE(basic->FindFieldByNumber(44), nullptr);
  const auto* signal =
      DescriptorPool::generated_pool()->FindMessageTypeByName("DetectAnswer.SInputSignal");
  ASSERT_NE(signal, nullptr);
  EXPECT_EQ(signal->FindFieldByNumber(6), nullptr);
  EXPECT_EQ(signal->field_count(), 36);
}

// The same record declared in two files is two distinct types.
TEST(SchemaPool, SharedRecordsAreDistinctTypes) {
  const std::set<std::string> names = {"SPortBackup", "SFiberBackup"};
  for (const auto& n : names) {
    const auto* a = DescriptorPool::generated_pool()->FindMessageTypeByName("ProjectManage." + n);
    const auto* b =
        DescriptorPool::generated_pool()->FindMessageTypeByName("ProjectOperate.Failover." + n);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
  }
}

}  // namespace
