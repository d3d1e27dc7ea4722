#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/DetectAnswers.h"
#include "miravo/RequestFrames.h"
#include "miravo/ShippedChassis.h"
#include "miravo/detect/DetectModel.h"
#include "vprotocal/ProtocDecode.h"
#include "vprotocal/protobuf/DetectAnswer.pb.h"

namespace {

const auto& g_detectAnswersHome = TestHome::path();

std::string bytesOf(const std::vector<char>& data) { return std::string(data.begin(), data.end()); }

// A helper of its own with a model filled as the simulator's defaults fill it.
class DetectAnswers : public testing::Test {
protected:
    DetectAnswers() { (void)g_detectAnswersHome; }
    void SetUp() override { detectmodel::fillDefaults(device()); }
    CDeviceBase& device() { return *m_helper.getDeviceBase(); }

    template <typename Message, typename Fill>
    Message build(Fill fill)
    {
        Message answer;
        fill(m_helper, answer);
        std::vector<char> bytes = detectanswers::Serialize(answer);
        EXPECT_EQ(answer.ByteSizeLong(), 0u) << "the message is cleared";
        Message decoded;
        EXPECT_TRUE(decoded.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
        m_bytes = bytes;
        return decoded;
    }

    CMiravoHelper m_helper;
    std::vector<char> m_bytes;
};

TEST_F(DetectAnswers, BasicInfoOfTheDefaultProcessor)
{
    SHardwareInfo hardware;
    hardware.uiWorkTime = 0xFFFFFFF0u;
    device().SetProcessorHardware(hardware);
    device().SetProcessorVsyncFrameRate(60.0);
    auto a = build<DetectAnswer::AnswerDetectBasicInfo>(detectanswers::FillBasicInfo);
    EXPECT_EQ(a.processor_id(), m_helper.GetPrcUUID());
    EXPECT_EQ(a.processor_id().size(), 35u);
    EXPECT_EQ(a.processor_type(), 12);
    EXPECT_EQ(a.mac_address(), "00-00-00-00-00-00");
    EXPECT_TRUE(a.is_simulator());
    EXPECT_EQ(a.pre_echo_view_address(), "rtsp://127.0.0.1:8000/preview/data");
    ASSERT_EQ(a.firmware_infos_size(), 2);
    EXPECT_EQ(a.firmware_infos(0).board_type(), 240);
    EXPECT_EQ(a.firmware_infos(0).chip_type(), 2);
    EXPECT_EQ(a.firmware_infos(0).version_main(), 1);
    EXPECT_EQ(a.firmware_infos(0).version_svn(), 9527);
    EXPECT_EQ(a.firmware_infos(1).slot_number(), 1);
    EXPECT_EQ(a.firmware_infos(1).board_type(), 241);
    EXPECT_EQ(a.signal_layer_max_count(), 4);
    EXPECT_EQ(a.preset_max_count(), 128);
    EXPECT_EQ(a.canvas_max_width(), 16384);
    EXPECT_EQ(a.canvas_max_height(), 16384);
    EXPECT_EQ(a.canvas_max_pixel(), 33554432);
    EXPECT_EQ(std::vector<int>(a.canvas_support_list().begin(), a.canvas_support_list().end()),
              (std::vector<int>{0, 1, 2, 4, 5, 6, 3, 7}));
    EXPECT_EQ(a.canvas_max_framerate(), 0);
    // The record's HDR flag is set, the answer leaves it out.
    EXPECT_FALSE(a.support_hdr());
    EXPECT_TRUE(a.support_10bit());
    EXPECT_TRUE(a.support_lowlatency());
    EXPECT_FALSE(a.support_preview());
    EXPECT_TRUE(a.support_importimage());
    EXPECT_FALSE(a.support_extradelay());
    EXPECT_EQ(a.extradelay_max_count(), 3);
    EXPECT_TRUE(a.support_gamma());
    EXPECT_FALSE(a.support_fan());
    EXPECT_TRUE(a.support_3d());
    EXPECT_EQ(a.work_time(), 0xFFFFFFF0LL);
    EXPECT_EQ(a.vsync_framerate(), 60000);
    ASSERT_TRUE(a.has_prj_check_info());
    EXPECT_EQ(a.prj_check_info().frame_image_md5_size(), 10);
    EXPECT_EQ(a.prj_check_info().lut_file_md5(), "");
}

TEST_F(DetectAnswers, BasicInfoEdges)
{
    // Board index of the firmware record is not sent; an empty list sends none.
    SFirmwareInfo chip;
    chip.board_index = 3;
    chip.chip_index = 2;
    device().SetFirmwareInfos({chip});
    auto a = build<DetectAnswer::AnswerDetectBasicInfo>(detectanswers::FillBasicInfo);
    ASSERT_EQ(a.firmware_infos_size(), 1);
    EXPECT_EQ(a.firmware_infos(0).same_board_index(), 0);
    EXPECT_EQ(a.firmware_infos(0).chip_index(), 2);

    device().SetFirmwareInfos({});
    a = build<DetectAnswer::AnswerDetectBasicInfo>(detectanswers::FillBasicInfo);
    EXPECT_EQ(a.firmware_infos_size(), 0);
    EXPECT_TRUE(a.has_prj_check_info());

    const struct {
        double hz;
        int sent;
    } rates[] = {{59.94, 59940}, {60.0, 60000}, {23.976, 23976}, {0.0, 0}};
    for (const auto& r : rates) {
        device().SetProcessorVsyncFrameRate(r.hz);
        EXPECT_EQ(build<DetectAnswer::AnswerDetectBasicInfo>(detectanswers::FillBasicInfo).vsync_framerate(), r.sent)
            << r.hz;
    }
}

TEST_F(DetectAnswers, StatusOfTheDefaultProcessor)
{
    auto a = build<DetectAnswer::AnswerDetectStatusInfo>(detectanswers::FillStatusInfo);
    EXPECT_EQ(a.processor_name(), "Simulator");
    EXPECT_EQ(a.current_project_id(), detectmodel::kProjectId);
    ASSERT_EQ(a.temperatures_size(), 2);
    EXPECT_EQ(a.temperatures(0).temperature(), 500);
    EXPECT_EQ(a.temperatures(1).temperature(), 520);
    EXPECT_TRUE(a.temperatures(1).temp_valid());
    EXPECT_EQ(a.temperatures(1).board_type(), 241);
    ASSERT_EQ(a.project_infos_size(), 1);
    EXPECT_EQ(a.project_infos(0).project_name(), "123456");
    EXPECT_EQ(a.project_infos(0).rkversion_main(), 1);
    EXPECT_EQ(a.project_infos(0).last_modify_year(), 2022);
    EXPECT_EQ(a.project_infos(0).last_modify_second(), 20);
    EXPECT_EQ(a.project_infos(0).file_size(), 5000);
    ASSERT_TRUE(a.has_network_param());
    EXPECT_EQ(static_cast<uint32_t>(a.network_param().ip_address()), 0x7F000001u);
    EXPECT_EQ(a.network_param().subnet_mask(), -256);
    EXPECT_EQ(static_cast<uint32_t>(a.network_param().default_gateway()), 0x7F000001u);
    // The mask travels as a ten-byte varint: tag 0x18 and FF..FF 01 after 00 FE.
    const std::string mask = std::string("\x18\x80\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", 11);
    EXPECT_NE(bytesOf(m_bytes).find(mask), std::string::npos);
    EXPECT_TRUE(a.is_cabinet_rearled());
    EXPECT_TRUE(a.is_only_rear_indicator());
    EXPECT_EQ(a.log_max_duration(), 2);
    EXPECT_EQ(a.log_max_save_size(), 30);
    EXPECT_TRUE(a.has_custom_color_gamut());
    EXPECT_TRUE(a.has_current_genock_source());
    EXPECT_EQ(a.current_max_bright_size(), 0);
}

TEST_F(DetectAnswers, StatusConversions)
{
    SDeviceTemperature warm;
    warm.dTemperature = 45.67;
    warm.iSameBoardIndex = 4;
    SDeviceTemperature cold = warm;
    cold.iChipIndex = 1;
    cold.dTemperature = -3.25;
    SDeviceTemperature other = warm;
    other.iChipIndex = 2;
    other.dTemperature = -12.35;
    device().SetTemperatureInfo(std::vector<SDeviceTemperature>{warm, cold, other});
    SDColorGamutInfo gamut;
    gamut.rx = 0.64f;
    gamut.wx = 0.3127f;
    gamut.wb = 500.0f;
    gamut.gb = 30000.0f;  // beyond the int32 range once scaled
    gamut.bb = -30000.0f;
    device().SetCustomColorGamut(gamut);
    device().SetCabinetRealMaxBright({{0x6BED0201u, 4000}, {0x00010101u, 900}, {0x6BED0101u, 1200}});
    SGenlockSource genlock;
    genlock.source = 1;
    genlock.signal = SSignalMask{16, 27, 0, 1, 1};
    genlock.frameRate = 59.94;
    device().SetCurGenlockSource(genlock);
    device().SetExistOtherSoftwareConnect(true);
    // Invalid UTF-8 would make the whole answer unreadable to the application.
    device().SetProcessorName("Sim\xFFulator");

    auto a = build<DetectAnswer::AnswerDetectStatusInfo>(detectanswers::FillStatusInfo);
    EXPECT_EQ(a.processor_name(), "Sim\xEF\xBF\xBDulator");
    ASSERT_EQ(a.temperatures_size(), 3);
    EXPECT_EQ(a.temperatures(0).temperature(), 456);
    EXPECT_EQ(a.temperatures(1).temperature(), -32);
    EXPECT_EQ(a.temperatures(2).temperature(), -123);
    EXPECT_EQ(a.temperatures(0).same_board_index(), 0);
    const auto& g = a.custom_color_gamut();
    EXPECT_EQ(g.rx(), 64000);
    EXPECT_EQ(g.wx(), 31270);
    EXPECT_EQ(g.wb(), 50000000);
    EXPECT_EQ(g.gb(), INT32_MAX);
    EXPECT_EQ(g.bb(), INT32_MIN);
    // 0.3128f x 100000 in single precision is 31279.998.
    EXPECT_EQ(g.ry(), 31279);
    ASSERT_EQ(a.current_max_bright_size(), 3);
    EXPECT_EQ(a.current_max_bright(0).type_id(), 0x00010101);
    EXPECT_EQ(a.current_max_bright(1).type_id(), 0x6BED0101);
    EXPECT_EQ(a.current_max_bright(2).type_id(), 0x6BED0201);
    EXPECT_EQ(a.current_max_bright(2).max_bright(), 4000);
    const auto& s = a.current_genock_source();
    EXPECT_EQ(s.genlock_source(), 1);
    EXPECT_EQ(s.slot_number(), 16);
    EXPECT_EQ(s.board_type(), 27);
    EXPECT_EQ(s.signal_index(), 1);
    EXPECT_EQ(s.signal_type(), 1);
    EXPECT_EQ(s.internal_framerate(), 59940);
    EXPECT_TRUE(a.is_other_software_connect());
}

TEST_F(DetectAnswers, StatusWithoutProjectsStillWritesItsRecords)
{
    device().SetCurrentProjectID(SUUID());
    device().SetProjectBasicInfos({});
    device().SetNetworkControl(SNetworkControl{});
    auto a = build<DetectAnswer::AnswerDetectStatusInfo>(detectanswers::FillStatusInfo);
    EXPECT_EQ(a.current_project_id(), "00000000-0000-0000-0000000000000000");
    EXPECT_EQ(a.project_infos_size(), 0);
    // An all-default network record is still an embedded message of length 0.
    EXPECT_NE(bytesOf(m_bytes).find(std::string("\x2A\x00", 2)), std::string::npos);
}

TEST_F(DetectAnswers, InputSignalsInKeyOrder)
{
    auto a = build<DetectAnswer::AnswerDetectInputsignal>(detectanswers::FillInputSignals);
    ASSERT_EQ(a.input_signals_size(), 4);
    const int expected[4][5] = {{16, 27, 0, 0, 1}, {16, 27, 0, 1, 1}, {17, 0, 0, 0, 2}, {17, 0, 0, 1, 2}};
    for (int i = 0; i < 4; ++i) {
        const auto& s = a.input_signals(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(s.slot_number(), expected[i][0]);
        EXPECT_EQ(s.board_type(), expected[i][1]);
        EXPECT_EQ(s.signal_index(), expected[i][3]);
        EXPECT_EQ(s.signal_type(), expected[i][4]);
        EXPECT_TRUE(s.is_connected());
        EXPECT_EQ(s.resolution_width(), 3840);
        EXPECT_EQ(s.resolution_height(), 2160);
        EXPECT_EQ(s.resolution_framerate(), 60000);
        EXPECT_EQ(s.colordepth(), 10);
        EXPECT_EQ(s.sampling(), 2);
        EXPECT_EQ(s.hdr_format(), 2);
        EXPECT_EQ(s.hdr_min_dml(), 500000);
        EXPECT_EQ(s.hdr_max_cll(), 1000);
        EXPECT_EQ(s.red_target_x(), 6870);
        EXPECT_EQ(s.blue_target_y(), 509);
        EXPECT_EQ(s.white_target_y(), 3295);
        EXPECT_EQ(s.edid_max_width(), 4096);
        EXPECT_EQ(s.edid_max_height(), 4096);
        EXPECT_EQ(s.edid_max_pixel(), 16777216);
        EXPECT_EQ(s.edid_width(), 0);
        EXPECT_EQ(s.edid_select_index(), 0);
        EXPECT_TRUE(s.has_st2110_status());
    }
    // A signal off an ST 2110 board: field 34 holding two empty SFP records.
    std::string one;
    a.input_signals(0).SerializeToString(&one);
    EXPECT_NE(one.find(std::string("\x92\x02\x04\x22\x00\x2A\x00", 7)), std::string::npos);
}

TEST_F(DetectAnswers, InputSignalConversions)
{
    SInputSignal signal;
    signal.mask = SSignalMask{3, 45, 0, 0, 3};
    signal.status.dFrameRate = static_cast<double>(59.94f);
    signal.status.hdrStatus.dMinMasteringLuminance = 0.005;
    signal.status.hdrStatus.whiteX = 0.3127;
    signal.status.hdrStatus.whiteY = 0.3290;
    signal.status.st2110Status.iCurrentSFP = 2;
    signal.status.st2110Status.sfp[1].bConnected = true;
    signal.status.st2110Status.sfp[1].iVideoAddress = static_cast<int32_t>(0xE0000001u);  // 224.0.0.1
    signal.status.st2110Status.sfp[1].iVideoPort = 5004;
    SInputSignal slow = signal;
    slow.mask.sourceIndex = 1;
    slow.status.dFrameRate = static_cast<double>(23.976f);
    std::vector<SInputSignal> signals{slow, signal};
    device().SetInputSignalInfos(signals);
    SReferenceInStatus reference{true, 50.0};
    device().SetReferenceInStatus(reference);
    auto a = build<DetectAnswer::AnswerDetectInputsignal>(detectanswers::FillInputSignals);
    EXPECT_TRUE(a.is_referencein_connect());
    EXPECT_EQ(a.referencein_framerate(), 50000);
    ASSERT_EQ(a.input_signals_size(), 2);
    const auto& s = a.input_signals(0);
    EXPECT_EQ(s.resolution_framerate(), 59939);
    EXPECT_EQ(a.input_signals(1).resolution_framerate(), 23975);
    EXPECT_EQ(s.hdr_min_dml(), 50);
    EXPECT_EQ(s.white_target_x(), 3127);
    EXPECT_EQ(s.white_target_y(), 3290);
    EXPECT_EQ(s.st2110_status().cur_sfp(), 2);
    EXPECT_TRUE(s.st2110_status().sfp2_info().is_connected());
    EXPECT_EQ(static_cast<uint32_t>(s.st2110_status().sfp2_info().video_ip()), 0xE0000001u);
    EXPECT_EQ(s.st2110_status().sfp2_info().video_port(), 5004);
    EXPECT_EQ(s.st2110_status().sync_year(), 0);
}

TEST_F(DetectAnswers, OutputPortsAndFibres)
{
    auto a = build<DetectAnswer::AnswerDetectOutputPort>(detectanswers::FillOutputPorts);
    ASSERT_EQ(a.port_infos_size(), 40);
    int connected = 0;
    for (int i = 0; i < 40; ++i) {
        const auto& p = a.port_infos(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(p.slot_number(), i / 10);
        EXPECT_EQ(p.global_port_index(), i);
        EXPECT_EQ(p.port_transmit_rate(), 10);
        EXPECT_FALSE(p.is_exist_fixed_backup());
        ASSERT_TRUE(p.has_fixed_backup_port());
        EXPECT_EQ(p.fixed_backup_port().global_port_index(), -1);
        EXPECT_EQ(p.fixed_backup_port().port_transmit_rate(), 10);
        connected += p.is_connected() ? 1 : 0;
    }
    EXPECT_EQ(connected, 20);
    EXPECT_TRUE(a.port_infos(19).is_connected());
    EXPECT_FALSE(a.port_infos(20).is_connected());
    ASSERT_EQ(a.fiber_infos_size(), 4);
    for (int j = 0; j < 4; ++j) {
        const auto& f = a.fiber_infos(j);
        EXPECT_EQ(f.global_port_index(), j);
        EXPECT_EQ(f.is_connected(), j < 2);
        ASSERT_EQ(f.port_infos_size(), 10);
        EXPECT_EQ(f.port_infos(9).global_port_index(), 10 * j + 9);
        EXPECT_EQ(f.port_infos(9).slot_number(), j);
        EXPECT_TRUE(f.has_fixed_backup_port());
        EXPECT_EQ(f.fixed_backup_port().global_port_index(), -1);
    }
}

TEST_F(DetectAnswers, OutputPortOrderAndRates)
{
    SOutputPort fast;
    fast.mask = SOutputMask{4, 7, 0, 30};
    fast.dSpeed = 2.5;
    fast.ePortType = 1;
    fast.bHasFixedBackup = true;
    fast.fixedBackup.mask = SOutputMask{4, 7, 0, 31};
    fast.fixedBackup.dSpeed = 10.0;
    fast.fixedBackup.bConnected = true;
    SOutputPort early = fast;
    early.mask = SOutputMask{3, 7, 0, 20};
    early.dSpeed = 5.0;
    early.bHasFixedBackup = false;
    device().SetOutputPortInfos({fast, early});
    device().SetFiberInfos({});
    auto a = build<DetectAnswer::AnswerDetectOutputPort>(detectanswers::FillOutputPorts);
    ASSERT_EQ(a.port_infos_size(), 2);
    EXPECT_EQ(a.port_infos(0).slot_number(), 3);
    EXPECT_EQ(a.port_infos(0).port_transmit_rate(), 50);
    EXPECT_EQ(a.port_infos(1).port_transmit_rate(), 25);
    EXPECT_EQ(a.port_infos(1).port_type(), 1);
    EXPECT_TRUE(a.port_infos(1).is_exist_fixed_backup());
    EXPECT_EQ(a.port_infos(1).fixed_backup_port().global_port_index(), 31);
    EXPECT_EQ(a.port_infos(1).fixed_backup_port().port_transmit_rate(), 100);
    EXPECT_TRUE(a.port_infos(1).fixed_backup_port().is_connected());
    EXPECT_EQ(a.fiber_infos_size(), 0);
}

TEST_F(DetectAnswers, EmptyModelsSerialiseToNothing)
{
    device().SetOutputPortInfos({});
    device().SetFiberInfos({});
    DetectAnswer::AnswerDetectOutputPort ports;
    detectanswers::FillOutputPorts(m_helper, ports);
    EXPECT_TRUE(detectanswers::Serialize(ports).empty());
    std::vector<SInputSignal> none;
    device().SetInputSignalInfos(none);
    DetectAnswer::AnswerDetectInputsignal signals;
    detectanswers::FillInputSignals(m_helper, signals);
    EXPECT_TRUE(detectanswers::Serialize(signals).empty());
}

TEST_F(DetectAnswers, ProtocDecodesTheAnswers)
{
    if (!std::filesystem::exists(BEXON_PROTOC)) {
        GTEST_SKIP() << "no protoc";
    }
    const std::filesystem::path dir = g_detectAnswersHome / "protoc";
    std::filesystem::create_directories(dir);
    build<DetectAnswer::AnswerDetectBasicInfo>(detectanswers::FillBasicInfo);
    auto [basic, status] = vprotocal_test::decode("DetectAnswer.AnswerDetectBasicInfo", "DetectAnswer.proto",
                                                  bytesOf(m_bytes), dir);
    ASSERT_EQ(status, 0) << basic;
    EXPECT_NE(basic.find("processor_type: 12"), std::string::npos) << basic;
    EXPECT_NE(basic.find("is_simulator: true"), std::string::npos);
    EXPECT_NE(basic.find("processor_id: \"" + m_helper.GetPrcUUID() + "\""), std::string::npos);
    EXPECT_NE(basic.find("canvas_support_list: 3"), std::string::npos);
    build<DetectAnswer::AnswerDetectStatusInfo>(detectanswers::FillStatusInfo);
    auto [text, code] = vprotocal_test::decode("DetectAnswer.AnswerDetectStatusInfo", "DetectAnswer.proto",
                                               bytesOf(m_bytes), dir);
    ASSERT_EQ(code, 0) << text;
    EXPECT_NE(text.find("subnet_mask: -256"), std::string::npos) << text;
    EXPECT_NE(text.find("ip_address: 2130706433"), std::string::npos);
    EXPECT_NE(text.find("log_max_save_size: 30"), std::string::npos);
}

// --- The dispatcher: main frame 1 on both paths.

using requestframes::SPack;

std::vector<char> packOf(uint8_t main, uint8_t sub, uint16_t serial, uint16_t count, uint16_t index,
                         std::vector<uint8_t> payload)
{
    SPack pack{main, sub, 0, serial, count, index};
    pack.slice = std::move(payload);
    std::vector<uint8_t> frame = requestframes::bytes(pack);
    return std::vector<char>(frame.begin() + 16, frame.end() - 1);
}

std::vector<std::vector<uint8_t>> framesOf(const std::vector<FrameWrapperPtr>& answers)
{
    std::vector<std::vector<uint8_t>> out;
    for (const auto& a : answers) {
        out.emplace_back(a->data, a->data + a->bufferSize);
    }
    return out;
}

// The data a detection request is answered with, through the fast path.
std::vector<uint8_t> answerData(CMiravoBase* base, uint8_t sub, std::vector<uint8_t> payload = {})
{
    std::vector<char> pack = packOf(1, sub, 7, 1, 0, std::move(payload));
    SPackData data{pack.data(), static_cast<int>(pack.size())};
    auto frames = framesOf(base->preBufferReceived(&data, nullptr));
    std::vector<uint8_t> joined;
    for (const auto& f : frames) {
        joined.insert(joined.end(), f.begin() + 18, f.end() - 1);
    }
    return joined;
}

class DetectDispatch : public testing::Test {
protected:
    void SetUp() override
    {
        (void)g_detectAnswersHome;
        m_base = CMiravoBase::getInstance();
        ASSERT_NE(m_base, nullptr);
        detectmodel::fillDefaults(*m_base->getHelper()->getDeviceBase());
        // The default data installed by the first detection describes it.
        shippedchassis::applyShippedReport();
    }
    CMiravoBase* m_base = nullptr;
};

TEST_F(DetectDispatch, OnePackAndTwoPackBasicInfoGiveTheSameBytes)
{
    std::vector<char> one = packOf(1, 1, 0x0203, 1, 0, {});
    SPackData single{one.data(), static_cast<int>(one.size())};
    const auto fast = framesOf(m_base->preBufferReceived(&single, nullptr));
    ASSERT_FALSE(fast.empty());
    const auto queued = framesOf(m_base->bufferReceived({&single}, nullptr));
    EXPECT_EQ(fast, queued);
    // Two packs that carry a payload, which is not read.
    std::vector<char> first = packOf(1, 1, 0x0203, 2, 0, {0x08, 0x01});
    std::vector<char> second = packOf(1, 1, 0x0203, 2, 1, {0x08, 0x02});
    SPackData a{first.data(), static_cast<int>(first.size())};
    SPackData b{second.data(), static_cast<int>(second.size())};
    EXPECT_EQ(framesOf(m_base->bufferReceived({&a, &b}, nullptr)), fast);
    // The answer is the builder's message.
    DetectAnswer::AnswerDetectBasicInfo built;
    detectanswers::FillBasicInfo(*m_base->getHelper(), built);
    const std::vector<char> expected = detectanswers::Serialize(built);
    ASSERT_EQ(fast.size(), 1u);
    EXPECT_EQ(std::vector<char>(fast[0].begin() + 18, fast[0].end() - 1), expected);
}

TEST_F(DetectDispatch, EachSubFrameAnswersWithItsMessage)
{
    DetectAnswer::AnswerDetectStatusInfo status;
    ASSERT_TRUE(status.ParseFromString(std::string(
        reinterpret_cast<const char*>(answerData(m_base, 2).data()), answerData(m_base, 2).size())));
    EXPECT_EQ(status.processor_name(), "Simulator");
    const std::vector<uint8_t> inputs = answerData(m_base, 3);
    DetectAnswer::AnswerDetectInputsignal signals;
    ASSERT_TRUE(signals.ParseFromArray(inputs.data(), static_cast<int>(inputs.size())));
    EXPECT_EQ(signals.input_signals_size(), 2);
    const std::vector<uint8_t> outputs = answerData(m_base, 4);
    DetectAnswer::AnswerDetectOutputPort ports;
    ASSERT_TRUE(ports.ParseFromArray(outputs.data(), static_cast<int>(outputs.size())));
    EXPECT_EQ(ports.port_infos_size(), 8);
    EXPECT_EQ(ports.fiber_infos_size(), 0);
    // A payload changes nothing.
    EXPECT_EQ(answerData(m_base, 1, {0x08, 0x05, 0x10, 0x01}), answerData(m_base, 1));
}

TEST_F(DetectDispatch, EmptyDataOutsideTheKnownSubFramesAndForEmptyMessages)
{
    const std::vector<uint8_t> empty(20, 0);
    for (uint8_t sub : {uint8_t{0}, uint8_t{10}, uint8_t{0x80}, uint8_t{0xFF}}) {
        EXPECT_EQ(answerData(m_base, sub), empty) << int(sub);
    }
    CDeviceBase* device = m_base->getHelper()->getDeviceBase();
    device->SetOutputPortInfos({});
    device->SetFiberInfos({});
    EXPECT_EQ(answerData(m_base, 4), empty);
    std::vector<SInputSignal> none;
    device->SetInputSignalInfos(none);
    SReferenceInStatus reference;
    device->SetReferenceInStatus(reference);
    EXPECT_EQ(answerData(m_base, 3), empty);
}

}  // namespace
