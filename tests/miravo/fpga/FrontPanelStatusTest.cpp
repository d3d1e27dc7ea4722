#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/TestHome.h"
#include "core/ValueTypes.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFrontFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CInputBoardVariants.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "platform/Platform.h"

namespace {

// The device model may touch data folders and the board's folders: keep
// them below a temporary HOME, removed at exit.
const bool g_home = [] {
    ::setenv("BEXON_BOARD_ROOT", (TestHome::path() / "board").c_str(), 1);
    return true;
}();

uint32_t u16At(const std::vector<uint8_t>& f, size_t at) { return f[at] | (f[at + 1] << 8); }
uint32_t u32At(const std::vector<uint8_t>& f, size_t at) { return u16At(f, at) | (u16At(f, at + 2) << 16); }

struct Block {
    uint8_t code;
    size_t at;      // offset in the frame
    uint32_t length;  // length field
};

// Builds one status frame and returns its bytes.
std::vector<uint8_t> buildFrame()
{
    CArmToFrontFrame0001 frame("CArmToFrontFrame0001");
    auto wrapper = std::make_shared<_stFrameWrapper>();
    std::vector<uint8_t> zero(CArmToFrontFrame0001::kRoom, 0);
    wrapper->setData(zero.data(), static_cast<int64_t>(zero.size()));
    uint32_t length = frame.WriteData2FrontPanleBuffer(wrapper);
    EXPECT_EQ(wrapper->bufferSize, static_cast<int64_t>(length));
    EXPECT_EQ(wrapper->channelType, FrameChannelType_ATFA_RS232);
    return std::vector<uint8_t>(wrapper->data, wrapper->data + length);
}

// Block code and the bytes it takes when its length field says 0 or the
// block is shorter than a header: 0x62 and 0x46 take 32 bytes.
std::vector<Block> splitBlocks(const std::vector<uint8_t>& f)
{
    std::vector<Block> blocks;
    size_t at = 8;
    while (at + 8 <= f.size()) {
        EXPECT_EQ(u32At(f, at), 0xABABABABu) << "magic at " << at;
        Block b{static_cast<uint8_t>(f[at + 4]), at, u16At(f, at + 6)};
        blocks.push_back(b);
        at += b.length == 0 ? 32 : b.length;
    }
    EXPECT_EQ(at, f.size());
    return blocks;
}

const Block* find(const std::vector<Block>& blocks, uint8_t code)
{
    for (const auto& b : blocks) {
        if (b.code == code) {
            return &b;
        }
    }
    return nullptr;
}

class FrontPanelStatus : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& helper = CDeviceSimulator::m_helper;
        m_groups = helper.m_outputGroups;
        m_current = helper.m_curOutputGroupIdx;
        m_network = helper.getBasicData()->GetDeviceNetWork();
        m_name = helper.getBasicData()->GetDeviceName();
        helper.m_outputGroups = {std::make_shared<COutputGroup>()};
        helper.m_curOutputGroupIdx = 0;
    }
    void TearDown() override
    {
        auto& helper = CDeviceSimulator::m_helper;
        helper.m_outputGroups = m_groups;
        helper.m_curOutputGroupIdx = m_current;
        helper.getBasicData()->SetDeviceNetwork(m_network);
        helper.getBasicData()->SetDeviceName(m_name);
        platform::desktop::RemoveInterface("eth0");
    }

    std::vector<std::shared_ptr<COutputGroup>> m_groups;
    uint8_t m_current = 0;
    tagSNetworkSetting m_network;
    tagSDeviceName m_name;
};

}  // namespace

TEST_F(FrontPanelStatus, TableHoldsTheStatusKeysInOrder)
{
    CArmToFrontFrame0001 frame("CArmToFrontFrame0001");
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "E2FrontPanelStatusBoardCnt"},
        {2, "E2FrontPanelStatusVibVideoInfo"},
        {4, "E2FrontPanelStatusOGCnt"},
        {5, "E2FrontPanelStatusProcessorBasicInfo"},
        {6, "E2FrontPanelStatusVPMiscellaneous"},
        {7, "E2FrontPanelStatusNetwork"},
        {9, "E2FrontPanelStatusVsyncInfo"},
        {10, "E2FrontPanelStatusScreenStatusInfo"},
        {12, "E2FrontPanelStatusOGProjectInfo"},
        {13, "E2FrontPanelStatusOGProjectList"},
        {14, "E2FrontPanelStatusVibVideoSignalInfo"},
        {25, "E2FrontPanelStatusOGPresetSceneCnt"},
        {26, "E2FrontPanelStatusOGPresetSceneName"},
        {31, "E2FrontPanelStatusVibVideoColorAndBrightInfo"},
        {33, "E2FrontPanelStatusOGColorAndBrightInfo"},
        {35, "E2FrontPanelStatusVersion"},
        {36, "E2FrontPanelStatusHDRInfo"},
        {38, "E2FrontPanelStatusFobOr5GobInfo"},
        {39, "E2FrontPanelStatusFobNetportNobInfo"},
    };
    ASSERT_EQ(frame.table().size(), expected.size());
    auto it = frame.table().begin();
    for (const auto& [key, name] : expected) {
        EXPECT_EQ(it->first, key);
        EXPECT_EQ(it->second.first, name);
        ++it;
    }
    uint8_t probe[64] = {};
    EXPECT_EQ(frame.table()[26].second(probe), 0u);
    EXPECT_EQ(std::memcmp(probe, std::vector<uint8_t>(64, 0).data(), 64), 0);
}

TEST_F(FrontPanelStatus, FrameHeaderAndBlockOrder)
{
    std::vector<uint8_t> f = buildFrame();
    ASSERT_GE(f.size(), 40u);
    EXPECT_EQ(f[0], 0xF1);
    EXPECT_EQ(f[1], 0x00);
    EXPECT_EQ(f[2], 0x00);
    EXPECT_EQ(u16At(f, 3), f.size());
    EXPECT_EQ(f[5] | f[6] | f[7], 0);
    const uint8_t first[] = {0xAB, 0xAB, 0xAB, 0xAB, 0x62, 0x00};
    EXPECT_EQ(std::memcmp(f.data() + 8, first, sizeof(first)), 0);

    std::vector<Block> blocks = splitBlocks(f);  // also checks 8 + sum of the parts == length
    std::vector<uint8_t> codes;
    for (const auto& b : blocks) {
        codes.push_back(b.code);
    }
    const std::vector<uint8_t> order = {0x62, 0x63, 0x4A, 0x60, 0x67, 0x61, 0x66, 0x4B, 0x58,
                                        0x59, 0x02, 0x46, 0x07, 0x3D, 0xF0, 0x3F, 0xA0, 0xA1};
    EXPECT_EQ(codes, order);

    // Key 26 adds nothing: block 0x07 follows block 0x46 directly.
    const Block* presets = find(blocks, 0x46);
    const Block* colour = find(blocks, 0x07);
    ASSERT_TRUE(presets && colour);
    EXPECT_EQ(presets->length, 35u);  // group 0, no preset scenes
    EXPECT_EQ(colour->at, presets->at + 35);

    // 0x67 is shorter than a header: the next block begins at its byte 21.
    const Block* misc = find(blocks, 0x67);
    EXPECT_EQ(misc->length, 21u);
    EXPECT_EQ(find(blocks, 0x61)->at, misc->at + 21);
    EXPECT_EQ(find(blocks, 0x60)->length, 256u);
}

TEST_F(FrontPanelStatus, NetworkBlockCarriesSettingAndInterfaceState)
{
    tagSNetworkSetting setting;
    setting.dhcp = 1;
    const uint8_t ip[4] = {192, 168, 7, 20}, mask[4] = {255, 255, 255, 0}, gw[4] = {192, 168, 7, 1};
    std::memcpy(setting.ip, ip, 4);
    std::memcpy(setting.mask, mask, 4);
    std::memcpy(setting.gateway, gw, 4);
    setting.tcpPort = 0x1234;
    setting.further[16] = 0x5A;
    CDeviceSimulator::m_helper.getBasicData()->SetDeviceNetwork(setting);

    platform::SInterfaceQuery up;
    up.flags = platform::kIfUp | platform::kIfRunning;
    up.ipv4 = {10, 1, 2, 3};
    platform::desktop::SetInterface("eth0", up);

    std::vector<uint8_t> f = buildFrame();
    auto blocks = splitBlocks(f);
    const Block* net = find(blocks, 0x61);
    ASSERT_NE(net, nullptr);
    const uint8_t* b = f.data() + net->at;
    EXPECT_EQ(b[32], 1);
    EXPECT_EQ(std::memcmp(b + 33, ip, 4), 0);
    EXPECT_EQ(std::memcmp(b + 37, mask, 4), 0);
    EXPECT_EQ(std::memcmp(b + 41, gw, 4), 0);
    EXPECT_EQ(b[45], 0x34);
    EXPECT_EQ(b[46], 0x12);
    EXPECT_EQ(b[63], 0x5A);
    EXPECT_EQ(b[64], 1);
    const uint8_t current[4] = {10, 1, 2, 3};
    EXPECT_EQ(std::memcmp(b + 65, current, 4), 0);
    for (int i = 69; i < 77; ++i) {
        EXPECT_EQ(b[i], 0) << i;
    }
    // Bit 7 of the processor flags follows the interface; bit 0 is the main
    // board's output type (1 by default).
    const Block* info = find(blocks, 0x60);
    EXPECT_EQ(u16At(f, info->at + 19), 0x1011u | 0x80u);

    platform::SInterfaceQuery down;
    platform::desktop::SetInterface("eth0", down);
    std::vector<uint8_t> g = buildFrame();
    auto again = splitBlocks(g);
    EXPECT_EQ(g[find(again, 0x61)->at + 64], 0);
    EXPECT_EQ(u16At(g, find(again, 0x60)->at + 19), 0x1011u);
}

TEST_F(FrontPanelStatus, ProcessorBlockFields)
{
    tagSDeviceName name;
    std::memcpy(name.name, "Stage Left", 10);
    name.name[63] = 0x7E;
    CDeviceSimulator::m_helper.getBasicData()->SetDeviceName(name);
    std::vector<uint8_t> f = buildFrame();
    auto blocks = splitBlocks(f);
    const Block* info = find(blocks, 0x60);
    ASSERT_NE(info, nullptr);
    const uint8_t* b = f.data() + info->at;
    EXPECT_EQ(std::memcmp(b + 106, name.name, 64), 0);
    EXPECT_EQ(b[16], 0x0C);
    EXPECT_EQ(u16At(f, info->at + 17), 0x0200u);
    // Default support word 0x085F5FA5 through the mask (its bit 13 is clear).
    EXPECT_EQ(u32At(f, info->at + 23), 0x085B5FA5u);
    EXPECT_EQ(b[28], 1);
    const uint8_t constant[] = {0x01, 0x01, 0x80, 0x00};
    EXPECT_EQ(std::memcmp(b + 34, constant, 4), 0);
    EXPECT_EQ(b[40], 1);  // one output group
    EXPECT_EQ(u16At(f, info->at + 185), 0x10A0u);
    for (int i = 170; i < 185; ++i) {
        EXPECT_EQ(b[i], 0) << i;
    }
    for (int i = 189; i < 256; ++i) {
        EXPECT_EQ(b[i], 0) << i;
    }
}

TEST_F(FrontPanelStatus, BasicDataBlocks)
{
    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();
    basic->SetOutputBitWidth(2);
    basic->SetVsync(1);
    basic->SetFrameInterval(5994, ECalWay_100);
    tagSVsyncInfoVsyncSource source;
    source.slot = 3;
    source.boardType = 0x21;
    source.signalType = 4;
    source.portIdx = 1;
    basic->SetVsyncSource(source);
    tagSVsyncInfoCurVsyncSource cur;
    uint8_t curBytes[11];
    for (int i = 0; i < 11; ++i) {
        curBytes[i] = static_cast<uint8_t>(0xC0 + i);
    }
    std::memcpy(&cur, curBytes, sizeof(cur));
    basic->SetCurVsyncSource(cur);

    std::vector<uint8_t> f = buildFrame();
    auto blocks = splitBlocks(f);
    const Block* misc = find(blocks, 0x67);
    EXPECT_EQ(f[misc->at + 12], 0x01);  // layout enabled by default
    EXPECT_EQ(f[misc->at + 20], 2);
    const Block* vsync = find(blocks, 0x66);
    EXPECT_EQ(vsync->length, 67u);
    EXPECT_EQ(f[vsync->at + 32], 1);
    EXPECT_EQ(u32At(f, vsync->at + 37), 5994u);
    EXPECT_EQ(u16At(f, vsync->at + 45), 3u);
    EXPECT_EQ(f[vsync->at + 47], 0x21);
    EXPECT_EQ(f[vsync->at + 49], 4);
    EXPECT_EQ(f[vsync->at + 50], 1);
    EXPECT_EQ(f[vsync->at + 51], 0xC0);
    EXPECT_EQ(f[vsync->at + 57], 0xC6);
    EXPECT_EQ(f[vsync->at + 58], 0);

    basic->SetOutputBitWidth(0);
    basic->SetVsync(2);
    basic->SetFrameInterval(6000, ECalWay_None);
    basic->SetVsyncSource(tagSVsyncInfoVsyncSource{});
    basic->SetCurVsyncSource(tagSVsyncInfoCurVsyncSource{});
}

TEST_F(FrontPanelStatus, OutputGroupBlocks)
{
    auto& helper = CDeviceSimulator::m_helper;
    auto second = std::make_shared<COutputGroup>();
    second->SetOGBright(5000);
    second->SetOGMaxBright(9000);
    second->SetOGBrightNits(1200);
    tagSOGColorAdjust adjust;
    adjust.hue = -20;
    adjust.contrast = 8000;
    second->SetOGColorAdjustInfo(adjust);
    second->SetOGHDRMode(2);
    second->SetOGHDRDynamicCali(1);
    second->EnableScreen(1);
    second->SetTestMode(5, 3);
    second->SetTestModeRGB(0x0102, 0x0304, 0x0506);
    second->SetPresetSceneCnt(3, 0);
    second->SetPresetSceneCnt(5, 0);
    second->SetPresetSceneCnt(7, 0);
    second->SetPresetSceneCnt(5, 3);  // invalid
    helper.m_outputGroups.push_back(second);
    helper.m_curOutputGroupIdx = 1;

    std::vector<uint8_t> f = buildFrame();
    auto blocks = splitBlocks(f);
    const Block* groups = find(blocks, 0x4A);
    const uint8_t head[] = {0xAB, 0xAB, 0xAB, 0xAB, 0x4A, 0x00, 0x22, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x01};
    EXPECT_EQ(std::memcmp(f.data() + groups->at, head, sizeof(head)), 0);
    EXPECT_EQ(f[groups->at + 32], 0);
    EXPECT_EQ(f[groups->at + 33], 1);
    EXPECT_EQ(find(blocks, 0x60)->at, groups->at + 34);

    const Block* screen = find(blocks, 0x4B);
    ASSERT_NE(screen, nullptr);
    const uint8_t* s = f.data() + screen->at;
    EXPECT_EQ(u32At(f, screen->at + 8), 18u);
    EXPECT_EQ(s[32], 1);
    EXPECT_EQ(s[33], 1);
    EXPECT_EQ(s[39], 5);
    EXPECT_EQ(u16At(f, screen->at + 40), 0x0102u);
    EXPECT_EQ(u16At(f, screen->at + 44), 0x0506u);
    EXPECT_EQ(s[46], 3);

    const Block* presets = find(blocks, 0x46);
    EXPECT_EQ(presets->length, 39u);
    EXPECT_EQ(f[presets->at + 32], 1);
    EXPECT_EQ(u16At(f, presets->at + 33), 2u);
    EXPECT_EQ(u16At(f, presets->at + 35), 3u);
    EXPECT_EQ(u16At(f, presets->at + 37), 7u);

    const Block* colour = find(blocks, 0x3D);
    EXPECT_EQ(colour->length, 32u + 2 * 29u);
    EXPECT_EQ(f[colour->at + 12], 2);
    size_t r0 = colour->at + 32, r1 = r0 + 29;
    EXPECT_EQ(u16At(f, r0 + 1), 10000u);
    EXPECT_EQ(f[r0 + 3], 0x02);
    EXPECT_EQ(u16At(f, r0 + 4), 6504u);
    EXPECT_EQ(u16At(f, r0 + 12), 4000u);
    EXPECT_EQ(f[r1], 1);
    EXPECT_EQ(u16At(f, r1 + 1), 5000u);
    EXPECT_EQ(u16At(f, r1 + 12), 1200u);
    EXPECT_EQ(u16At(f, r1 + 14), 9000u);
    EXPECT_EQ(u16At(f, r1 + 16), 0xFFECu);  // hue -20
    EXPECT_EQ(u16At(f, r1 + 18), 10000u);
    EXPECT_EQ(u16At(f, r1 + 22), 8000u);

    const Block* hdr = find(blocks, 0x3F);
    EXPECT_EQ(hdr->length, 38u);
    const uint8_t records[] = {0, 0, 0, 1, 2, 1};
    EXPECT_EQ(std::memcmp(f.data() + hdr->at + 32, records, sizeof(records)), 0);
}

TEST_F(FrontPanelStatus, MissingGroupInUse)
{
    auto& helper = CDeviceSimulator::m_helper;
    helper.m_outputGroups.push_back(std::make_shared<COutputGroup>());
    helper.m_outputGroups.push_back(std::make_shared<COutputGroup>());
    helper.m_curOutputGroupIdx = 2;  // exists, but only groups 0 and 1 list presets
    auto blocks = splitBlocks(buildFrame());
    EXPECT_NE(find(blocks, 0x4B), nullptr);
    EXPECT_EQ(find(blocks, 0x46)->length, 0u);
    EXPECT_EQ(find(blocks, 0x07)->at, find(blocks, 0x46)->at + 32);

    helper.m_curOutputGroupIdx = 5;  // no such group: 0x4B takes no room
    std::vector<uint8_t> f = buildFrame();
    blocks = splitBlocks(f);
    EXPECT_EQ(find(blocks, 0x4B), nullptr);
    EXPECT_EQ(find(blocks, 0x58)->at, find(blocks, 0x66)->at + 67);
    EXPECT_EQ(find(blocks, 0x46)->length, 0u);
}

TEST_F(FrontPanelStatus, ProjectBlocks)
{
    CDeviceBase* device = CMiravoBase::getInstance()->getHelper()->getDeviceBase();
    ASSERT_NE(device, nullptr);
    std::map<SUUID, SProjectBasicInfo> saved;
    device->GetProjectBasicInfos(saved);
    SUUID savedCurrent = device->GetCurrentProjectID();

    std::map<SUUID, SProjectBasicInfo> projects;
    SUUID newest;
    for (int i = 0; i < 12; ++i) {
        SProjectBasicInfo info;
        info.project_id.data1 = static_cast<uint32_t>(0x100 + i);
        info.project_name = "show " + std::to_string(i);
        // Projects 4 and 9 share the newest time; the lower id comes first.
        int minute = (i == 4 || i == 9) ? 59 : i;
        info.modify_time = SDDateTime{2025, 6, 1, 10, minute, 0};
        projects[info.project_id] = info;
        if (i == 4) {
            newest = info.project_id;
        }
    }
    projects.begin()->second.modify_time = SDDateTime{2024, 12, 31, 23, 59, 59};  // oldest
    device->SetProjectBasicInfos(projects);
    device->SetCurrentProjectID(newest);

    std::vector<uint8_t> f = buildFrame();
    auto blocks = splitBlocks(f);
    const Block* current = find(blocks, 0x58);
    EXPECT_EQ(current->length, 120u);
    EXPECT_EQ(f[current->at + 13], 10);
    EXPECT_EQ(u32At(f, current->at + 40), 0x104u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + current->at + 56)), "show 4");

    const Block* list = find(blocks, 0x59);
    EXPECT_EQ(list->length, 912u);
    EXPECT_EQ(f[list->at + 13], 12);
    std::vector<uint32_t> ids;
    for (int k = 0; k < 10; ++k) {
        ids.push_back(u32At(f, list->at + 32 + 88 * k + 8));
    }
    const std::vector<uint32_t> expected = {0x104, 0x109, 0x10B, 0x10A, 0x108, 0x107, 0x106, 0x105, 0x103, 0x102};
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + list->at + 32 + 24)), "show 4");

    device->SetProjectBasicInfos(saved);
    device->SetCurrentProjectID(savedCurrent);
}

TEST_F(FrontPanelStatus, InputBoardBlocks)
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    auto* first = dynamic_cast<CInputBoardSimulator*>(
        model->createSubBoardSimulator(3, 0x21, EBoardSet_VideoInputBoard, 1).get());
    auto* second = dynamic_cast<CInputBoardSimulator*>(
        model->createSubBoardSimulator(4, 0x21, EBoardSet_VideoInputBoard, 1).get());
    auto* absent = dynamic_cast<CInputBoardSimulator*>(
        model->createSubBoardSimulator(5, 0x22, EBoardSet_VideoInputBoard, 0).get());
    ASSERT_TRUE(first && second && absent);
    const float rates[] = {60.0f, 59.94f, 23.976f};
    for (uint8_t i = 0; i < 3; ++i) {
        CInputPortSimulator* port = first->CreateInputPortSimulator(static_cast<uint8_t>(0x10 + i), i, 0, 0);
        tagSVibEachSignalInfo signal;
        signal.signal = 1;
        signal.interfaceCode = 2;
        signal.width = 1920;
        signal.height = 1080;
        signal.frameRate = rates[i];
        signal.format = 0x05;
        port->getVideoSource()->SetSignalInfo(signal);
    }
    second->CreateInputPortSimulator(0x30, 7, 0, 0);
    absent->CreateInputPortSimulator(0x31, 0, 0, 0);

    std::vector<uint8_t> f = buildFrame();
    auto blocks = splitBlocks(f);

    // 0x63: one type among the present boards, its first board's ports.
    const Block* types = find(blocks, 0x63);
    EXPECT_EQ(types->length, 32u + 8u + 6u);
    EXPECT_EQ(u32At(f, types->at + 8), 2u);
    EXPECT_EQ(f[types->at + 12], 1);
    const uint8_t entry[] = {0x21, 3, 0, 0, 0, 0, 0, 0, 0x10, 0, 0x11, 1, 0x12, 2};
    EXPECT_EQ(std::memcmp(f.data() + types->at + 32, entry, sizeof(entry)), 0);

    // 0x02: one record per port of the present boards.
    const Block* signals = find(blocks, 0x02);
    EXPECT_EQ(signals->length, 32u + 4u * 28u);
    EXPECT_EQ(u16At(f, signals->at + 12), 4u);
    const uint32_t expected[] = {6000, 5994, 2397};
    for (int i = 0; i < 3; ++i) {
        size_t r = signals->at + 32 + 28 * i;
        EXPECT_EQ(u16At(f, r), 3u);
        EXPECT_EQ(f[r + 2], 0x21);
        EXPECT_EQ(f[r + 4], 0x10 + i);
        EXPECT_EQ(f[r + 5], i);
        EXPECT_EQ(f[r + 6], 1);
        EXPECT_EQ(f[r + 7], 2);
        EXPECT_EQ(u16At(f, r + 13), 1920u);
        EXPECT_EQ(u16At(f, r + 15), 1080u);
        EXPECT_EQ(u16At(f, r + 21), expected[i]) << rates[i];
        EXPECT_EQ(f[r + 23], 0x05);
    }
    EXPECT_EQ(u16At(f, signals->at + 32 + 28 * 3), 4u);
    EXPECT_EQ(f[signals->at + 32 + 28 * 3 + 5], 7);

    // 0x07: every port has a video source.
    const Block* colour = find(blocks, 0x07);
    EXPECT_EQ(colour->length, 32u + 4u * 32u);
    EXPECT_EQ(u16At(f, colour->at + 12), 4u);
    EXPECT_EQ(f[colour->at + 32 + 32 * 3 + 4], 0x30);

    model->DeleteSubBoardSimulator(3, 0);
    model->DeleteSubBoardSimulator(4, 0);
    model->DeleteSubBoardSimulator(5, 0);
    EXPECT_TRUE(model->getInputBoardSimulators(0).empty());
}

TEST_F(FrontPanelStatus, BoardPositionBlock)
{
    // Without a back board: the three fixed positions (the main board present) and slot 0 of each range.
    std::vector<uint8_t> f = buildFrame();
    auto blocks = splitBlocks(f);
    ASSERT_EQ(blocks[0].code, 0x62);
    EXPECT_EQ(blocks[0].length, 32u + 5u * 6u);
    EXPECT_EQ(u32At(f, 8 + 8), 6u);
    EXPECT_EQ(f[8 + 12], 5);
    const uint8_t fixed[] = {1, 1, 0xF0, 0, 0xF0, 0, 3, 0, 0xF8, 0, 0xF8, 0, 2, 0, 0xF1, 0, 0xF1, 0,
                             4, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(f.data() + 8 + 32, fixed, sizeof(fixed)), 0);

    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    auto back = std::dynamic_pointer_cast<CBackBoardSimulator>(model->createSubBoardSimulator(0xF1, 0xF1, EBoardSet_BackBoard, 1));
    ASSERT_NE(back, nullptr);
    tagSBoardCntAndSlot ranges;
    ranges.inputSlotStart = 1;
    ranges.inputSlotEnd = 6;
    ranges.outputSlotStart = 7;
    ranges.outputSlotEnd = 8;
    back->SetBoardCntAndSlot(ranges);
    model->createSubBoardSimulator(2, 0x21, EBoardSet_VideoInputBoard, 1);

    f = buildFrame();
    blocks = splitBlocks(f);
    EXPECT_EQ(blocks[0].length, 32u + 11u * 6u);
    EXPECT_EQ(f[8 + 12], 11);
    const uint8_t backRecord[] = {2, 1, 0xF1, 0, 0xF1, 0};
    EXPECT_EQ(std::memcmp(f.data() + 8 + 32 + 12, backRecord, 6), 0);
    const uint8_t slot1[] = {4, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(f.data() + 8 + 32 + 18, slot1, 6), 0);
    const uint8_t slot2[] = {4, 1, 2, 0, 0x21, 0};
    EXPECT_EQ(std::memcmp(f.data() + 8 + 32 + 24, slot2, 6), 0);
    const uint8_t slot8[] = {5, 0, 8, 0, 0, 0};
    EXPECT_EQ(std::memcmp(f.data() + 8 + 32 + 60, slot8, 6), 0);

    model->DeleteSubBoardSimulator(2, 0);
    model->DeleteSubBoardSimulator(0xF1, 0);

    // Outside a frame there is no room: no records, length 0, 32 bytes taken.
    CArmToFrontFrame0001 frame("CArmToFrontFrame0001");
    std::vector<uint8_t> lone(64, 0);
    EXPECT_EQ(frame.answer62(lone.data()), 32u);
    EXPECT_EQ(u16At(lone, 4), 0x62u);
    EXPECT_EQ(u16At(lone, 6), 0u);
    EXPECT_EQ(lone[32], 0);
}

TEST_F(FrontPanelStatus, InputRecordsCarryTheSourcesSettings)
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    auto* board = dynamic_cast<CInputBoardSimulator*>(
        model->createSubBoardSimulator(3, 0x21, EBoardSet_VideoInputBoard, 1).get());
    ASSERT_NE(board, nullptr);
    struct Case {
        uint8_t lowDelay, greyRange, hdr;
        int32_t hue;
        uint8_t byte8;
        bool hdrBit;
        int16_t limitedHue;
    };
    const Case cases[] = {
        {1, 0, 0, 40000, 0x01, false, 30720},
        {0, 1, 1, -40000, 0x02, true, -30720},
        {1, 1, 1, -1234, 0x03, true, -1234},
    };
    for (uint8_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        CVideoSource* source = board->CreateInputPortSimulator(0x10, i, 0, 0)->getVideoSource();
        tagSVibEachSignalInfo signal;
        signal.signal = 1;
        signal.format = 0x05;
        source->SetSignalInfo(signal);
        source->setVideoLowDelay(c.lowDelay);
        source->setVideoGrayRangeExtend(c.greyRange);
        tagSVibVideoHDRInfo hdr;
        hdr.hdrFlag = c.hdr;
        source->SetHdrInfo(hdr);
        source->setVideoBright({static_cast<uint16_t>(7000 + i)});
        source->setVideoColorTemp({1, 5600, 9000, 9500, 9800});
        tagSVibVideoColorAdjust adjust;
        adjust.hue = c.hue;
        adjust.saturation = 8000;
        adjust.brightCompensation = -5;
        adjust.contrast = 9000;
        adjust.blackLevel = 9100;
        source->setVideoColorAdjust(adjust);
    }
    std::vector<uint8_t> f = buildFrame();
    auto blocks = splitBlocks(f);
    const Block* signals = find(blocks, 0x02);
    const Block* colour = find(blocks, 0x07);
    ASSERT_TRUE(signals && colour);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        const size_t s = signals->at + 32 + 28 * i;
        EXPECT_EQ(f[s + 8], c.byte8);
        EXPECT_EQ(f[s + 23], 0x05 | (c.hdrBit ? 0x20 : 0));
        const size_t r = colour->at + 32 + 32 * i;
        EXPECT_EQ(u16At(f, r + 6), 7000u + i);
        const uint8_t temperature[] = {1, 0xE0, 0x15, 0x28, 0x23, 0x1C, 0x25, 0x48, 0x26};
        EXPECT_EQ(std::memcmp(f.data() + r + 8, temperature, sizeof(temperature)), 0);
        EXPECT_EQ(static_cast<int32_t>(u32At(f, r + 17)), c.hue);
        EXPECT_EQ(static_cast<int16_t>(u16At(f, r + 21)), c.limitedHue);
        EXPECT_EQ(u16At(f, r + 23), 8000u);
        EXPECT_EQ(static_cast<int16_t>(u16At(f, r + 25)), -5);
        EXPECT_EQ(u16At(f, r + 27), 9000u);
        EXPECT_EQ(u16At(f, r + 29), 9100u);
    }
    // No ST 2110 board: bytes 14 to 22 stay zero.
    for (size_t b = 14; b <= 22; ++b) {
        EXPECT_EQ(f[signals->at + b], 0) << b;
    }
    model->DeleteSubBoardSimulator(3, 0);
}

// The last ST 2110 board fills bytes 14 to 22 of the signal block and its
// sub-board FPGA version replaces bytes 7 and 8 of its chip records.
TEST_F(FrontPanelStatus, St2110BoardFieldsAndVersions)
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    auto fill = [&](uint8_t slot, uint8_t selection, uint8_t addressByte) {
        auto board = std::dynamic_pointer_cast<CInputBoardST2110Simulator>(
            model->createSubBoardSimulator(slot, 0x2D, EBoardSet_VideoInputBoard, 1));
        EXPECT_NE(board, nullptr);
        SST2110BoardUniqueInfo unique;
        unique.bytes[4] = 0x02;  // sub-board FPGA version 0x0302
        unique.bytes[5] = 0x03;
        unique.bytes[6] = 0xFE;
        unique.bytes[7] = selection;
        for (int i = 0; i < 4; ++i) {
            unique.bytes[13 + i] = static_cast<uint8_t>(addressByte + i);
            unique.bytes[31 + i] = static_cast<uint8_t>(addressByte + 0x10 + i);
        }
        unique.bytes[29] = 0x34;  // first SFP's port 0x1234
        unique.bytes[30] = 0x12;
        unique.bytes[47] = 0x78;  // second SFP's port 0x5678
        unique.bytes[48] = 0x56;
        board->SetSt2110BoardUniqueInfo(unique);
        SF2AST2110InBoardMatroxInfo matrox;
        matrox.bytes[6] = 0x81;
        board->SetSt2110BoardMatroxInfo(matrox);
        tagSEachFpgaVersion version;
        version.chipType = 7;
        version.chipIdx = 1;
        board->SetChipVersionInfo(version);
        return board;
    };
    fill(3, 0x00, 0x40);
    auto last = fill(4, 0xE1, 0x80);  // second SFP selected

    std::vector<uint8_t> f = buildFrame();
    auto blocks = splitBlocks(f);
    const Block* signals = find(blocks, 0x02);
    ASSERT_NE(signals, nullptr);
    const uint8_t* b = f.data() + signals->at;
    EXPECT_EQ(b[14], 0x01);
    const uint8_t address[] = {0x90, 0x91, 0x92, 0x93};
    EXPECT_EQ(std::memcmp(b + 15, address, 4), 0);
    EXPECT_EQ(u16At(f, signals->at + 19), 0x5678u);
    EXPECT_EQ(b[21], 0x02);
    EXPECT_EQ(b[22], 0x01);

    const Block* versions = find(blocks, 0xF0);
    ASSERT_NE(versions, nullptr);
    EXPECT_EQ(u32At(f, versions->at + 8), 32u);
    // Walk the board entries: each a 32-byte entry and its chip records.
    size_t at = versions->at + 32;
    int st2110Boards = 0;
    for (int n = 0; n < f[versions->at + 12]; ++n) {
        EXPECT_EQ(u16At(f, at), 32u);
        const uint8_t chips = f[at + 6];
        if (f[at + 4] == 0x2D) {
            ++st2110Boards;
            ASSERT_EQ(chips, 1);
            EXPECT_EQ(f[at + 32], 7);
            EXPECT_EQ(f[at + 33], 1);
            EXPECT_EQ(f[at + 32 + 7], 0x02);
            EXPECT_EQ(f[at + 32 + 8], 0x03);
        }
        at += 32 * (1 + chips);
    }
    EXPECT_EQ(at, versions->at + versions->length);
    EXPECT_EQ(st2110Boards, 2);
    last.reset();
    model->DeleteSubBoardSimulator(3, 0);
    model->DeleteSubBoardSimulator(4, 0);
}
