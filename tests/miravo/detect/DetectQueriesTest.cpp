#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/DetectAnswers.h"
#include "miravo/detect/DetectModel.h"
#include "storage/CMiravoAuxiliary.h"
#include "vprotocal/protobuf/Detect.pb.h"

namespace {

const auto& g_detectQueriesHome = TestHome::path();

class DetectQueries : public testing::Test {
protected:
    DetectQueries() { (void)g_detectQueriesHome; }
    CDeviceBase& device() { return *m_helper.getDeviceBase(); }
    CMiravoHelper m_helper;
};

TEST_F(DetectQueries, LogInfoIsFixed)
{
    SLogSetInfo log;
    log.uiMaxDuration = 0;
    log.uiMaxSize = 100;
    device().SetLogInfo(log);
    EXPECT_EQ(m_helper.GetLogInfo(), (std::pair<int32_t, int32_t>{2, 30}));
}

TEST_F(DetectQueries, ProjectsAreAppendedInIdOrder)
{
    SProjectBasicInfo high;
    high.project_id = SUUID("F0000000-0000-0000-0000000000000001");
    high.project_name = "high";
    SProjectBasicInfo low;
    low.project_id = SUUID("10000000-0000-0000-0000000000000001");
    low.project_name = "low";
    device().SetProjectBasicInfos({{high.project_id, high}, {low.project_id, low}});
    std::vector<SProjectBasicInfo> list;
    m_helper.GetProjectInfos(list);
    m_helper.GetProjectInfos(list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].project_name, "low");
    EXPECT_EQ(list[1].project_name, "high");
    EXPECT_EQ(list[2].project_name, "low");
}

TEST_F(DetectQueries, UnknownOutputPortReadsAsTheDefaultRecord)
{
    detectmodel::fillDefaults(device());
    const SOutputPort port = m_helper.GetOutputPortInfo(SOutputMask{9, 9, 9, 77});
    EXPECT_EQ(port.mask, SOutputMask{});
    EXPECT_EQ(port.ePortType, 0);
    EXPECT_FALSE(port.bConnected);
    EXPECT_DOUBLE_EQ(port.dSpeed, 1.0);
    EXPECT_FALSE(port.bHasFixedBackup);
    EXPECT_EQ(port.fixedBackup.mask.global_port_index, -1);
    EXPECT_DOUBLE_EQ(port.fixedBackup.dSpeed, 1.0);
    const SOutputPort known = m_helper.GetOutputPortInfo(SOutputMask{1, 0, 0, 12});
    EXPECT_EQ(known.mask.global_port_index, 12);
    EXPECT_TRUE(known.bConnected);
    EXPECT_TRUE(m_helper.IsPortConnected(SOutputMask{1, 0, 0, 12}));
    EXPECT_FALSE(m_helper.IsPortConnected(SOutputMask{2, 0, 0, 25}));
}

TEST_F(DetectQueries, FirstPackFileIsReadWhole)
{
    CMiravoAuxiliary auxiliary;
    const std::filesystem::path folder = auxiliary.GetRunParamTempPath(m_helper.GetPrcUUID());
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path file = folder / "CabinetParamFirstPack.xml";
    std::error_code ec;
    std::filesystem::remove(file, ec);

    // Missing: the arguments stay as the caller set them.
    char marker = 'x';
    char* data = &marker;
    int size = 42;
    m_helper.GetCabinetParamFirstPack(data, size);
    EXPECT_EQ(data, &marker);
    EXPECT_EQ(size, 42);

    std::filesystem::create_directories(folder);
    {
        std::ofstream out(file, std::ios::binary);
    }
    m_helper.GetCabinetParamFirstPack(data, size);
    EXPECT_NE(data, &marker);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0);
    delete[] data;

    const std::string content("<pack>\0bytes</pack>", 19);
    {
        std::ofstream out(file, std::ios::binary);
        out << content;
    }
    data = nullptr;
    m_helper.GetCabinetParamFirstPack(data, size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, static_cast<size_t>(size)), content);
    delete[] data;
    std::filesystem::remove_all(m_helper.GetSimulatorPath(), ec);
}

// Selection of a current-project request.
std::vector<char> encode(const Detect::CPrcCurrentProject& request)
{
    std::string bytes;
    request.SerializeToString(&bytes);
    return std::vector<char>(bytes.begin(), bytes.end());
}

std::vector<bool> frames(std::initializer_list<int> off)
{
    std::vector<bool> v(10, true);
    for (int i : off) {
        v[static_cast<size_t>(i)] = false;
    }
    return v;
}

TEST(ProjectContentSelection, FlagsAndFramePictures)
{
    struct Case {
        const char* name;
        std::vector<char> payload;
        bool bk, lut, test;
        std::vector<bool> frame;
    };
    Detect::CPrcCurrentProject two;
    two.add_contains_frame_image(false);
    two.add_contains_frame_image(true);
    Detect::CPrcCurrentProject twelve;
    twelve.set_contains_bk_image(true);
    twelve.set_contains_test_image(true);
    for (int i = 0; i < 12; ++i) {
        // Places 10 and 11 would be false; they have no effect.
        twelve.add_contains_frame_image(i != 3 && i < 10);
    }
    Detect::CPrcCurrentProject lut;
    lut.set_contains_3dlut_file(true);
    // Unpacked form of [false, true] (one tag per element).
    const std::vector<char> unpacked = {0x20, 0x00, 0x20, 0x01};
    // bk true, then a frame list whose length runs past the end.
    const std::vector<char> broken = {0x08, 0x01, 0x22, 0x05, 0x00};
    // A whole frame list, then a tag without its value.
    const std::vector<char> cut = {0x22, 0x02, 0x00, 0x01, 0x08};
    const Case cases[] = {
        {"empty", {}, false, false, false, frames({})},
        {"first frame off", encode(two), false, false, false, frames({0})},
        {"twelve frames", encode(twelve), true, false, true, frames({3})},
        {"lut only", encode(lut), false, true, false, frames({})},
        {"unpacked", unpacked, false, false, false, frames({0})},
        {"broken", broken, true, false, false, frames({})},
        {"cut", cut, false, false, false, frames({0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SProjectContainInfo contain =
            detectanswers::SelectProjectContent(c.payload.data(), static_cast<int>(c.payload.size()));
        EXPECT_EQ(contain.contains_bk_image, c.bk);
        EXPECT_EQ(contain.contains_3dlut_file, c.lut);
        EXPECT_EQ(contain.contains_test_image, c.test);
        EXPECT_EQ(contain.contains_frame_image, c.frame);
    }
    const SProjectContainInfo none = detectanswers::SelectProjectContent(nullptr, 0);
    EXPECT_FALSE(none.contains_bk_image);
    EXPECT_EQ(none.contains_frame_image, frames({}));
}

}  // namespace
