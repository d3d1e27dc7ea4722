// Notification builders: bytes on the wire, scalings, text mending, and
// protoc reading each builder's output back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "core/CharConvert.h"
#include "miravo/miravoToHost.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace {

using Bytes = std::vector<uint8_t>;

SInputSignal zeroSignal()
{
    SInputSignal s;
    s.mask = SSignalMask{0, 0, 0, 0, 0};
    s.status = SCnntSignalStatus{};
    s.status.iWidth = 0;
    s.status.iHeight = 0;
    s.status.dFrameRate = 0;
    s.status.iColorDepth = 0;
    s.status.iSampling = 0;
    s.status.hdrStatus = SHDRStatus{0, 0, 0.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return s;
}

SDColorGamutInfo zeroGamut()
{
    SDColorGamutInfo g;
    g = SDColorGamutInfo{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return g;
}

SReceiverStatus zeroCard()
{
    SReceiverStatus r;
    r.mask = SOutputMask{0, 0, 0, 0};
    r.support_22a = false;
    r.support_pemra_bit = false;
    r.max_brightness = 0;
    r.brightness = 0.0f;
    r.origin_gamut = zeroGamut();
    r.after_gamut = zeroGamut();
    return r;
}

std::string protoDecode(const std::string& type, const Bytes& bytes)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("bexon_notify_" + std::to_string(::getpid()) + ".bin");
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string cmd = std::string("cd '") + BEXON_PROTO_DIR + "' && '" + BEXON_PROTOC +
                            "' --decode=ResponseFrame." + type + " ResponseFrame.proto < '" + file.string() +
                            "' 2>&1; echo \"rc=$?\"";
    std::string output;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof(buf), p) != nullptr) {
            output += buf;
        }
        ::pclose(p);
    }
    std::filesystem::remove(file);
    return output;
}

template <typename Message>
Message parsed(const SPushToHostFrame& frame)
{
    Message m;
    EXPECT_TRUE(m.ParseFromArray(frame.data.data(), static_cast<int>(frame.data.size())));
    return m;
}

}  // namespace

TEST(NotificationBuilders, BytesOnTheWire)
{
    SPrcProgressInfo firstTaskReport;
    firstTaskReport.iTaskType = 1;
    struct Case {
        const char* name;
        SPushToHostFrame frame;
        uint32_t id;
        Bytes bytes;
    };
    const Case cases[] = {
        {"input source add", miravoToHost::getInputSourceAdd(zeroSignal()), 0x010301,
         {0x60, 0x01, 0x92, 0x02, 0x04, 0x22, 0x00, 0x2A, 0x00}},
        {"input source change", miravoToHost::getInputSourceChange(zeroSignal()), 0x010303,
         {0x60, 0x01, 0x92, 0x02, 0x04, 0x22, 0x00, 0x2A, 0x00}},
        {"receiver add", miravoToHost::getReceiverAdd({zeroCard()}), 0x010504,
         {0x0A, 0x0F, 0x0A, 0x00, 0x22, 0x00, 0x2A, 0x00, 0x9A, 0x02, 0x00, 0xAA, 0x02, 0x00, 0xB2, 0x02, 0x00}},
        {"receiver add, no cards", miravoToHost::getReceiverAdd({}), 0x010504, {0x00}},
        {"receiver miss", miravoToHost::getReceiverMiss({SReceiverMask{SOutputMask{0, 0, 0, 0}, 0}}), 0x010505,
         {0x0A, 0x02, 0x0A, 0x00}},
        {"empty log line", miravoToHost::getRunLogChange(""), 0x010601, {0x0A, 0x00}},
        {"first task-1 report", miravoToHost::getTaskProgress(firstTaskReport), 0x010a01, {0x08, 0x01}},
        {"brightness 0", miravoToHost::getCurPrjBright(0), 0x010802, {0x00}},
        {"freeze off", miravoToHost::getPrcScrFreeze(false), 0x010203, {0x10, 0x01}},
        {"other software off", miravoToHost::getPrcConnectInfo(false), 0x010208, {0x10, 0x01}},
        {"output ports, none", miravoToHost::getOutputportAdd({}, {}), 0x010401, {0x00}},
        {"negative hue", miravoToHost::getCurPrjSignalColorAdjust(SSignalMask{0, 0, 0, 0, 0}, SColorAdjust{0, 0, -1, 0}),
         0x010805, {0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {"pack bytes", miravoToHost::getCabiParamPackAdd("\xFF\x00", 2), 0x010901, {0x0A, 0x02, 0xFF, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.frame.id, c.id);
        EXPECT_EQ(c.frame.data, c.bytes);
    }
    // One card inside CReceiverAdd is the 15-byte record.
    const Bytes card(cases[2].bytes.begin() + 2, cases[2].bytes.end());
    EXPECT_EQ(card.size(), 15u);
}

TEST(NotificationBuilders, ScalingsAndSaturation)
{
    SReferenceInStatus reference{true, 59.9995};
    SDeviceTemperature chip;
    chip.dTemperature = -5.25;
    SReceiverStatus card;  // the model's default gamuts
    card.work_time = static_cast<int32_t>(0xFFFFFFFFu);
    card.temperature = -0.0625;
    card.voltage_infos[0] = SDVoltageInfo{0, 0, true, static_cast<double>(4.97f)};
    SDModuleInfo module;  // identifiers 0xFFFF
    card.module_infos[0] = module;
    SReceiverStatus hot = card;
    hot.origin_gamut.rb = 30000.0f;    // x100000 leaves the int32 range
    hot.after_gamut.rb = -30000.0f;
    hot.temperature = 1e300;
    hot.humidity = std::numeric_limits<double>::quiet_NaN();
    SGenlockSource genlock;
    genlock.frameRate = 59.9995;

    const auto vsync = parsed<ResponseFrame::CPrcVsyncFrameRate>(miravoToHost::getPrcVsyncInfo(59.9995));
    const auto ref = parsed<ResponseFrame::CReferenceInChange>(miravoToHost::getReferenceInChange(reference));
    const auto temp = parsed<ResponseFrame::CPrcSubBoardTemp>(miravoToHost::getPrcSubBoardTemp(chip));
    const auto cur = parsed<ResponseFrame::CPrcCurGenlockSource>(miravoToHost::getPrcCurGenlockSource(genlock));
    const auto prj = parsed<ResponseFrame::CCurPrjGenlock>(miravoToHost::getCurPrjGenlock(genlock));
    const auto add = parsed<ResponseFrame::CReceiverAdd>(miravoToHost::getReceiverAdd({card, hot}));
    ASSERT_EQ(add.add_rcv_infos_size(), 2);
    const auto& r = add.add_rcv_infos(0);
    const auto& g = r.origin();
    const auto& s = add.add_rcv_infos(1);
    struct Case {
        const char* name;
        int64_t got;
        int64_t want;
    };
    const Case cases[] = {
        {"vsync 59.9995 Hz, rounded", vsync.vsync_frame_rate(), 60000},
        {"reference-in 59.9995 Hz, truncated", ref.referencein_framerate(), 59999},
        {"genlock source rounded", cur.internal_framerate(), 60000},
        {"project genlock truncated", prj.internal_framerate(), 59999},
        {"chip -5.25 C", temp.temperature(), -52},
        {"card -0.0625 C", r.temperature(), 0},
        {"voltage 4.97 V", r.voltage_infos(0).voltage(), 496},
        {"red luminance", g.rb(), 24400000}, {"red x", g.rx(), 68700}, {"red y", g.ry(), 31279},
        {"green luminance", g.gb(), 58400000}, {"green x", g.gx(), 18800}, {"green y", g.gy(), 71100},
        {"blue luminance", g.bb(), 5500000}, {"blue x", g.bx(), 13699}, {"blue y", g.by(), 5100},
        {"white luminance", g.wb(), 88300000}, {"white x", g.wx(), 31270}, {"white y", g.wy(), 32950},
        {"after equals origin", r.after().ry(), 31279},
        {"work time 0xFFFFFFFF", r.work_time(), 4294967295LL},
        {"module manufacturer 0xFFFF", r.module_infos(0).manufacturerid(), -1},
        {"module family 0xFFFF", r.module_infos(0).productfamily(), -1},
        {"module third id 0xFFFF", r.module_infos(0).quendatvsid(), -1},
        {"luminance past int32", s.origin().rb(), std::numeric_limits<int32_t>::max()},
        {"negative luminance past int32", s.after().rb(), std::numeric_limits<int32_t>::min()},
        {"temperature past int32", s.temperature(), std::numeric_limits<int32_t>::max()},
        {"NaN humidity", s.humidity(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.want) << c.name;
    }
    EXPECT_EQ(miravoToHost::scaleToInt32(-1e12, 1000.0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(miravoToHost::scaleToInt32(2147483.6475, 1000.0, true), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(miravoToHost::scaleToInt32(-2.5, 1.0, true), -3) << "halves away from zero";
}

TEST(NotificationBuilders, TextFieldsAreMendedBytesAreNot)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain [Info] line", "plain [Info] line"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"\xC3", "\xEF\xBF\xBD"},                               // truncated at the end
        {"\xE2\x82" "x", "\xEF\xBF\xBD" "x"},                    // truncated inside
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
        {std::string("nul\0in", 6), std::string("nul\0in", 6)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCharConvert::MendUtf8(c.in), c.out);
    }
    const auto log = parsed<ResponseFrame::CRunLogChange>(miravoToHost::getRunLogChange("x\xFE\xFFy"));
    ASSERT_EQ(log.history_log_infos_size(), 1);
    EXPECT_EQ(log.history_log_infos(0), "x\xEF\xBF\xBD\xEF\xBF\xBDy");
    SPrcSetFactory factory;
    factory.strPrcName = "Sim\x80";
    EXPECT_EQ(parsed<ResponseFrame::CPrcSetFactory>(miravoToHost::getPrcSetFactory(factory)).processor_name(),
              "Sim\xEF\xBF\xBD");
    SProjectBasicInfo project;
    project.project_name = "\xFFname";
    EXPECT_EQ(parsed<ResponseFrame::CProjectClose>(miravoToHost::getProjectClose(project)).project_name(),
              "\xEF\xBF\xBDname");
    SReceiverStatus card;
    card.serial_number = "\xFF\xFE";
    const auto add = parsed<ResponseFrame::CReceiverAdd>(miravoToHost::getReceiverAdd({card}));
    EXPECT_EQ(add.add_rcv_infos(0).serial_number(0), "\xFF\xFE") << "bytes travel unchanged";
    const std::string file("\x00\xFF\x80", 3);
    const auto preset = parsed<ResponseFrame::CPresetLoad>(miravoToHost::getPresetLoad(file.data(), 3));
    EXPECT_EQ(preset.project_file_info(0), file);
}

TEST(NotificationBuilders, ProtocReadsEveryBuilderBack)
{
    SInputSignal signal;
    signal.mask = SSignalMask{3, 45, 0, 1, 3};
    SOutputPort port;
    port.mask = SOutputMask{5, 0x81, 1, 9};
    port.dSpeed = 2.5;
    SOutputFiber fiber;
    fiber.mask = SOutputMask{6, 0x87, 0, 2};
    fiber.vecNetPorts = {SOutputMask{6, 0x87, 0, 20}};
    SReceiverStatus card;
    card.rcv_index = 4;
    card.module_infos[0] = SDModuleInfo{};
    card.voltage_infos[0] = SDVoltageInfo{0, 0, true, 5.0};
    SPrcSetFactory factory;
    factory.strPrcName = "Simulator";
    factory.networkControl.uiIPAddress = 0xC0A8010A;
    SProjectBasicInfo project;
    project.project_name = "P";
    project.modify_time = SDDateTime{2024, 3, 1, 9, 5, 7};
    SPrcProgressInfo progress{4, 1, 100, 0, 0, 0, 0};
    const std::string archive(300, 'z');
    struct Case {
        const char* message;
        SPushToHostFrame frame;
        const char* expected;
    };
    const Case cases[] = {
        {"CPrcSubBoardMiss", miravoToHost::getPrcSubBoardMiss(SBoardMask{2, 17, 1}), "board_type: 17"},
        {"CPrcNameChange", miravoToHost::getPrcNameChange("Wall"), "processor_name: \"Wall\""},
        {"CPrcScrBlackout", miravoToHost::getPrcScrBlackout(true), "is_screen_blackout: true"},
        {"CPrcTestModel", miravoToHost::getPrcTestModel(true, 7), "testpattern_type: 7"},
        {"CPrcSetFactory", miravoToHost::getPrcSetFactory(factory), "ip_address: -1062731510"},
        {"CPrcCabinetRealMaxBright", miravoToHost::getPrcCabinetRealMaxBright({{0x00123405u, 800}}),
         "type_id: 1192965"},
        {"CInputSourceAdd", miravoToHost::getInputSourceAdd(signal), "resolution_framerate: 60000"},
        {"CInputSourceMiss", miravoToHost::getInputSourceMiss(signal.mask), "board_type: 45"},
        {"COutputportAdd", miravoToHost::getOutputportAdd({port}, {fiber}), "port_transmit_rate: 25"},
        {"COutputportMiss", miravoToHost::getOutputportMiss({port.mask}, {fiber.mask}), "global_port_index: 9"},
        {"CReceiverChange", miravoToHost::getReceiverChange({card}), "voltage: 500"},
        {"CCurPrjChange", miravoToHost::getCurPrjChange("ID", archive.data(), 300), "current_project_id: \"ID\""},
        {"CProjectNew", miravoToHost::getProjectNew(project), "last_modify_second: 7"},
        {"CProjectOpen", miravoToHost::getProjectOpen("ID", nullptr, 0), "project_file_info: \"\""},
        {"CProjectDelete", miravoToHost::getProjectDelete("ID"), "current_project_id: \"ID\""},
        {"CProjectRename", miravoToHost::getProjectRename("ID", "New"), "project_name: \"New\""},
        {"CCurPrjColorTemperature", miravoToHost::getCurPrjColorTemperature(6500), "color_temperature: 6500"},
        {"CCabiParamPackDelete", miravoToHost::getCabiParamPackDelete("PK"), "package_id: \"PK\""},
        {"CTaskProgress", miravoToHost::getTaskProgress(progress), "cur_progress: 100"},
    };
    for (const Case& c : cases) {
        const std::string out = protoDecode(c.message, c.frame.data);
        EXPECT_NE(out.find("rc=0"), std::string::npos) << c.message << ": " << out;
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.message << ": " << out;
    }
}
