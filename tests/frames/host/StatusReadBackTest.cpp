#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "frames/host/HostFrameTestUtil.h"
#include "frames/host/htaframe0001.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"

using hosttest::Bytes;
using hosttest::u16;
using hosttest::u32;

namespace {

const auto& g_statusReadBackHome = TestHome::path();

constexpr uint8_t kInputType = 17;
constexpr uint8_t kOutputType = 128;

// Request data of a status read-back: the block code at 6, parameters from 0x12.
struct SRequest {
    Bytes data = Bytes(0x16, 0);

    explicit SRequest(uint8_t code) { data[6] = code; }
    SRequest& at(size_t offset, uint8_t value)
    {
        if (data.size() <= offset) {
            data.resize(offset + 1, 0);
        }
        data[offset] = value;
        return *this;
    }
    SRequest& boards(const std::vector<std::pair<uint16_t, uint8_t>>& list)
    {
        at(0x12, static_cast<uint8_t>(list.size()));
        for (size_t i = 0; i < list.size(); ++i) {
            at(0x16 + 4 * i, static_cast<uint8_t>(list[i].first));
            at(0x17 + 4 * i, static_cast<uint8_t>(list[i].first >> 8));
            at(0x18 + 4 * i, list[i].second);
        }
        return *this;
    }
    SRequest& groups(const std::vector<uint8_t>& list)
    {
        at(0x12, static_cast<uint8_t>(list.size()));
        for (size_t i = 0; i < list.size(); ++i) {
            at(0x13 + i, list[i]);
        }
        return *this;
    }
};

// The answer frame of one request, and its block.
struct SAnswer {
    Bytes frame;
    Bytes block() const { return Bytes(frame.begin() + 8, frame.end()); }
};

SAnswer ask(const FrameWrapperPtr& request)
{
    FrameList answers = hosttest::run(request);
    EXPECT_EQ(answers.size(), 1u);
    if (answers.empty()) {
        return {};
    }
    SAnswer answer{hosttest::bytesOf(*answers[0])};
    // The length field always matches the bytes sent.
    EXPECT_EQ(u16(answer.frame, 3), answer.frame.size());
    EXPECT_EQ(answer.frame[0], 0xF1);
    EXPECT_EQ(answer.frame[1], 0x00);
    EXPECT_EQ(answer.frame[2], 0x00);
    EXPECT_LE(answer.frame.size(), CHostToArmFrame000100::kAnswerSize);
    return answer;
}

SAnswer ask(const SRequest& request) { return ask(hosttest::frame(0x0001, 0, request.data)); }

// A preset-list request: group index, then the ids.
SRequest presetList(uint8_t code, uint8_t group, const std::vector<uint16_t>& ids)
{
    SRequest request(code);
    request.at(0x12, group).at(0x14, static_cast<uint8_t>(ids.size())).at(0x15, static_cast<uint8_t>(ids.size() >> 8));
    for (size_t i = 0; i < ids.size(); ++i) {
        request.at(0x16 + 2 * i, static_cast<uint8_t>(ids[i])).at(0x17 + 2 * i, static_cast<uint8_t>(ids[i] >> 8));
    }
    return request;
}

SRequest onePreset(uint8_t group, uint16_t id)
{
    return SRequest(0x48).at(0x12, group).at(0x13, static_cast<uint8_t>(id)).at(0x14, static_cast<uint8_t>(id >> 8));
}

// A layer whose stored bytes are seed, seed + 1, ...
tagSOGLayerInfoData patternLayer(uint8_t seed)
{
    tagSOGLayerInfoData layer;
    auto* bytes = reinterpret_cast<uint8_t*>(&layer);
    for (size_t i = 0; i < sizeof(layer); ++i) {
        bytes[i] = static_cast<uint8_t>(seed + i);
    }
    return layer;
}

// A 32-byte scene layer record: group, layer index, the stored layer bytes
// 0-5, 7, 8, 6, 10-27, then zeros.
void expectSceneLayer(const Bytes& b, size_t at, uint8_t group, uint8_t index, uint8_t seed)
{
    EXPECT_EQ(b[at], group);
    EXPECT_EQ(b[at + 1], index);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(b[at + 2 + i], static_cast<uint8_t>(seed + i));
    }
    EXPECT_EQ(b[at + 8], static_cast<uint8_t>(seed + 7));
    EXPECT_EQ(b[at + 9], static_cast<uint8_t>(seed + 8));
    EXPECT_EQ(b[at + 10], static_cast<uint8_t>(seed + 6));
    for (size_t i = 0; i < 18; ++i) {
        EXPECT_EQ(b[at + 11 + i], static_cast<uint8_t>(seed + 10 + i));
    }
    EXPECT_EQ(b[at + 29] | b[at + 30] | b[at + 31], 0);
}

class StatusReadBack : public ::testing::Test {
protected:
    static CDeviceSimulator* model() { return CDeviceSimulator::getInstance(); }

    void SetUp() override
    {
        (void)g_statusReadBackHome;
        model();
        CDeviceSimulator::m_helper.SetDeviceParamReady(1);
    }
    void TearDown() override
    {
        for (uint8_t slot : m_slots) {
            while (model()->DeleteSubBoardSimulator(slot, 0) == 1) {
            }
        }
        CDeviceSimulator::m_helper.SetDeviceParamReady(0);
    }

    CInputBoardSimulator* addInput(uint8_t slot, uint8_t ports)
    {
        m_slots.push_back(slot);
        auto* board = static_cast<CInputBoardSimulator*>(
            model()->createSubBoardSimulator(slot, kInputType, EBoardSet_VideoInputBoard, 1).get());
        for (uint8_t i = 0; i < ports; ++i) {
            board->CreateInputPortSimulator(kInputType, i, 0, 0);
        }
        return board;
    }
    COutputBoardSimulator* addOutput(uint8_t slot, uint8_t ports)
    {
        m_slots.push_back(slot);
        auto* board = static_cast<COutputBoardSimulator*>(
            model()->createSubBoardSimulator(slot, kOutputType, EBoardSet_VideoOutputBoard, 1).get());
        for (uint8_t i = 0; i < ports; ++i) {
            board->createOutputPortSimulator(130, i, 0xFF, 0);
        }
        return board;
    }

    std::vector<uint8_t> m_slots;
};

TEST_F(StatusReadBack, CodesWithoutBlockAnswerTheBareFrame)
{
    const Bytes bare{0xF1, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00};
    {
        LogCapture log;
        EXPECT_EQ(ask(SRequest(0x00)).frame, bare);
        EXPECT_EQ(ask(SRequest(0x09)).frame, bare);
        EXPECT_EQ(log.count("detect 0x00"), 1u);
        EXPECT_EQ(log.count("detect 0x09"), 1u);
    }
    {
        LogCapture log;
        EXPECT_EQ(ask(SRequest(0xFF)).frame, bare);
        EXPECT_EQ(log.count("Class:  CHostToArmFrame000100  Code:  ff  matched function not found "), 1u);
    }
    {
        LogCapture log;
        EXPECT_EQ(ask(SRequest(0x50)).frame, bare);
        EXPECT_EQ(log.count("detect 0x"), 0u);
    }
    // A frame too short to hold the block code asks for code 0.
    LogCapture log;
    EXPECT_EQ(ask(hosttest::frame(0x0001, 0, {})).frame, bare);
    EXPECT_EQ(log.count("detect 0x00"), 1u);
}

TEST_F(StatusReadBack, HeaderOnlyBlockAndAnswerRoute)
{
    const Bytes data = SRequest(0x05).data;
    auto request = hosttest::frame(0x0001, 0, data, 42);
    const uint8_t peer[16] = {2, 0, 0x1F, 0x90, 127, 0, 0, 1};
    std::memcpy(request->peer, peer, sizeof(peer));
    FrameList answers = hosttest::run(request);
    ASSERT_EQ(answers.size(), 1u);
    const Bytes frame = hosttest::bytesOf(*answers[0]);
    ASSERT_EQ(frame.size(), 40u);
    EXPECT_EQ(u16(frame, 3), 40u);
    const Bytes block(frame.begin() + 8, frame.end());
    EXPECT_EQ(u32(block, 0), 0xABABABABu);
    EXPECT_EQ(u16(block, 4), 5u);
    EXPECT_EQ(u16(block, 6), 32u);
    EXPECT_EQ(u32(block, 8), 161u);
    EXPECT_EQ(u16(block, 12), 0u);
    EXPECT_EQ(answers[0]->fd, 42);
    EXPECT_EQ(0, std::memcmp(answers[0]->peer, peer, sizeof(peer)));
    EXPECT_EQ(answers[0]->channelType, FrameChannelType_HTA_LAN);
    EXPECT_EQ(answers[0]->debug, "DB_InputBoardVideoSubtitle");
}

TEST_F(StatusReadBack, NothingBeforeTheParametersAreLoaded)
{
    CDeviceSimulator::m_helper.SetDeviceParamReady(0);
    LogCapture log;
    EXPECT_TRUE(hosttest::run(hosttest::frame(0x0001, 0, SRequest(0x4a).data)).empty());
    EXPECT_EQ(log.count("Class:  CHostToArmFrame000100  isReady :false"), 1u);
}

struct SBlockCase {
    const char* name;
    std::function<SRequest()> request;
    uint32_t length;
    uint16_t count;
    std::function<void(const Bytes&)> check;
};

// Asks each case's request; its block has the case's length, and when not
// empty, the header of its code, the case's count and what the check wants.
template <size_t N>
void checkBlocks(const SBlockCase (&cases)[N])
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes block = ask(c.request()).block();
        ASSERT_EQ(block.size(), c.length);
        if (c.length == 0) {
            continue;
        }
        EXPECT_EQ(u32(block, 0), 0xABABABABu);
        EXPECT_EQ(u16(block, 4), c.request().data[6]);
        EXPECT_EQ(u16(block, 6), c.length);
        EXPECT_EQ(u16(block, 12), c.count);
        if (c.check) {
            c.check(block);
        }
    }
}

TEST_F(StatusReadBack, BlocksOverFixtureBoardsAndGroups)
{
    addInput(2, 4);
    addInput(3, 9);
    addInput(4, 1);
    addOutput(9, 2);

    const SBlockCase cases[] = {
        {"absent board", [] { return SRequest(0x01).boards({{30, kInputType}}); }, 32, 0, nullptr},
        {"output board in an input block", [] { return SRequest(0x01).boards({{9, kOutputType}}); }, 32, 0, nullptr},
        {"four input names", [] { return SRequest(0x01).boards({{2, kInputType}}); }, 320, 4,
         [](const Bytes& b) {
             EXPECT_EQ(u16(b, 32), 2u);
             EXPECT_EQ(b[34], kInputType);
             EXPECT_EQ(b[32 + 72 + 5], 1u);
         }},
        {"nine EDID records do not fit",
         [] { return SRequest(0x04).boards({{4, kInputType}, {3, kInputType}, {2, kInputType}}); }, 32 + 272, 1,
         nullptr},
        {"ports 6 and 7", [] { return SRequest(0x30).at(0x12, 0).at(0x13, 6).at(0x14, 5); }, 32 + 2 * 68, 2,
         [](const Bytes& b) {
             EXPECT_EQ(b[32 + 1], 6u);
             EXPECT_EQ(b[32 + 68 + 1], 7u);
         }},
        {"first port 9", [] { return SRequest(0x30).at(0x12, 0).at(0x13, 9).at(0x14, 5); }, 0, 0, nullptr},
        {"port range of a missing group", [] { return SRequest(0x31).at(0x12, 5).at(0x13, 0).at(0x14, 2); }, 0, 0,
         nullptr},
        {"preset names of group 2", [] { return SRequest(0x47).at(0x12, 2).at(0x14, 3); }, 32, 0x0302,
         [](const Bytes& b) {
             EXPECT_EQ(b[12], 2u);
             EXPECT_EQ(u16(b, 13), 3u);
             EXPECT_EQ(u32(b, 8), 70u);
         }},
        {"group count", [] { return SRequest(0x4a); }, 33, 1, [](const Bytes& b) { EXPECT_EQ(b[32], 0u); }},
        {"group 0 forty times", [] { return SRequest(0x57).groups(std::vector<uint8_t>(40, 0)); }, 2400, 37, nullptr},
        {"missing group empties 0x57", [] { return SRequest(0x57).groups({0, 1}); }, 0, 0, nullptr},
        {"group 1 skipped in 0x38", [] { return SRequest(0x38).groups({1, 0, 7}); }, 32 + 68, 1, nullptr},
        {"HDCP counts the boards asked for",
         [] { return SRequest(0x0d).boards({{2, kInputType}, {30, kInputType}, {4, kInputType}}); }, 60 + 8 * 5, 3,
         [](const Bytes& b) {
             EXPECT_EQ(u16(b, 32), 4u);
             EXPECT_EQ(b[56], 5u);
             EXPECT_EQ(b[57], 8u);
         }},
        {"HDCP of no board", [] { return SRequest(0x0d); }, 60, 0, [](const Bytes& b) { EXPECT_EQ(b[56], 0u); }},
        {"board list count past the frame", [] { return SRequest(0x02).at(0x12, 200); }, 32, 0, nullptr},
        {"output port signals", [] { return SRequest(0x90).boards({{9, kOutputType}, {2, kInputType}}); }, 32 + 32, 2,
         [](const Bytes& b) { EXPECT_EQ(b[32 + 16 + 5], 1u); }},
        {"net ports of a flat board", [] { return SRequest(0xa1).boards({{9, kOutputType}}); }, 32 + 24, 2, nullptr},
        {"frequency multiplication", [] { return SRequest(0x6c); }, 32, 0,
         [](const Bytes& b) { EXPECT_EQ(u32(b, 8), 20u); }},
        {"net-port groups", [] { return SRequest(0x69); }, 1184, 16, nullptr},
    };
    checkBlocks(cases);
}

TEST_F(StatusReadBack, ProjectBlocksAgree)
{
    CDeviceBase* device = CMiravoBase::getInstance()->getHelper()->getDeviceBase();
    ASSERT_NE(device, nullptr);
    std::map<SUUID, SProjectBasicInfo> saved;
    device->GetProjectBasicInfos(saved);
    const SUUID savedCurrent = device->GetCurrentProjectID();

    std::map<SUUID, SProjectBasicInfo> infos;
    const char* ids[] = {"00000001-0000-0000-0000000000000001", "00000002-0000-0000-0000000000000002",
                         "00000003-0000-0000-0000000000000003"};
    for (int i = 0; i < 3; ++i) {
        SProjectBasicInfo info;
        info.project_id = SUUID(ids[i]);
        info.project_name = "project " + std::to_string(i);
        infos[info.project_id] = info;
    }
    device->SetProjectBasicInfos(infos);
    device->SetCurrentProjectID(SUUID(ids[1]));

    const Bytes list = ask(SRequest(0x59)).block();
    ASSERT_EQ(list.size(), 296u);
    EXPECT_EQ(u16(list, 6), 296u);
    EXPECT_EQ(list[13], 3u);
    const Bytes current = ask(SRequest(0x58)).block();
    ASSERT_EQ(current.size(), 120u);
    EXPECT_EQ(current[13], 3u);
    EXPECT_EQ(Bytes(list.begin() + 32 + 88, list.begin() + 32 + 2 * 88),
              Bytes(current.begin() + 32, current.end()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&current[56])), "project 1");

    device->SetProjectBasicInfos(saved);
    device->SetCurrentProjectID(savedCurrent);
}

TEST_F(StatusReadBack, ProcessorBlockNeverCarriesThePassword)
{
    CSecurityData* security = CDeviceSimulator::m_helper.getSecurityData();
    const std::string account = "operator";
    const std::string password = "s3cret-Pass";
    security->SetDeviceLoginFlag(1);
    security->SetDeviceUserAccountPassword(reinterpret_cast<const uint8_t*>(account.data()),
                                           static_cast<uint8_t>(account.size()),
                                           reinterpret_cast<const uint8_t*>(password.data()),
                                           static_cast<uint8_t>(password.size()));
    const SAnswer answer = ask(SRequest(0x60));
    const Bytes block = answer.block();
    ASSERT_EQ(block.size(), 256u);
    EXPECT_EQ(u16(block, 6), 256u);
    EXPECT_EQ(block[16], 0x0C);
    EXPECT_EQ(u16(block, 17), 0x0200);
    EXPECT_EQ(u16(block, 185), 0x10A0);
    EXPECT_EQ(block[57], 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[58]), account.size()), account);
    for (size_t i = 90; i <= 105; ++i) {
        EXPECT_EQ(block[i], 0u) << i;
    }
    for (size_t i = 170; i <= 184; ++i) {
        EXPECT_EQ(block[i], 0u) << i;
    }
    for (size_t i = 189; i <= 202; ++i) {
        EXPECT_EQ(block[i], 0u) << i;
    }
    const std::string sent(answer.frame.begin(), answer.frame.end());
    EXPECT_EQ(sent.find(password), std::string::npos);
    security->SecurityDataInit();
}

TEST_F(StatusReadBack, PresetSceneBlocks)
{
    const auto group = CDeviceSimulator::m_helper.m_outputGroups.at(0);
    ASSERT_EQ(CDeviceSimulator::m_helper.m_outputGroups.size(), 1u);
    CDeviceBase* device = CMiravoBase::getInstance()->getHelper()->getDeviceBase();
    ASSERT_NE(device, nullptr);

    // Scene 5: short name, flag set, two layers; scene 7: a name that fills
    // its field, no layers; scene 9: more layers than one block holds.
    for (uint16_t id : {5, 7, 9}) {
        group->getPresetSceneInfo(id, 1);
    }
    SPresetSceneName name;
    std::memcpy(name.name, "Stage", 5);
    ASSERT_EQ(group->ModifyPresetSceneName(5, name), 1);
    std::memset(name.name, 'A', sizeof(name.name));
    ASSERT_EQ(group->ModifyPresetSceneName(7, name), 1);
    ASSERT_EQ(group->SetPresetLoadColorAndBrightParam(5, 1), 1);
    tagSPresetSceneOGInfo info;
    info.layers = {patternLayer(10), patternLayer(100)};
    ASSERT_EQ(group->SavePresetSceneOGInfo(5, info), 1);
    info.layers.assign(80, patternLayer(1));
    ASSERT_EQ(group->SavePresetSceneOGInfo(9, info), 1);
    SPresetConfig config;
    config.bValid = true;
    config.bColorMask = true;
    config.bVideoMask = true;
    ASSERT_TRUE(device->SetPresetConfig(5, config));

    const std::string full(64, 'A');
    auto nameAt = [](const Bytes& b, size_t at) {
        return std::string(reinterpret_cast<const char*>(&b[at]), strnlen(reinterpret_cast<const char*>(&b[at]), 64));
    };
    std::vector<uint16_t> forty(40, 5);

    const SBlockCase cases[] = {
        {"names of three scenes", [] { return presetList(0x47, 0, {5, 7, 99}); }, 32 + 3 * 70, 0x0300,
         [&](const Bytes& b) {
             EXPECT_EQ(u32(b, 8), 70u);
             EXPECT_EQ(u16(b, 32), 5u);
             EXPECT_EQ(b[34], 1u);
             EXPECT_EQ(nameAt(b, 38), "Stage");
             EXPECT_EQ(u16(b, 102), 7u);
             EXPECT_EQ(b[104], 0u);
             EXPECT_EQ(nameAt(b, 108), full);
             EXPECT_EQ(u16(b, 172), 99u);
             EXPECT_TRUE(std::all_of(b.begin() + 174, b.end(), [](uint8_t v) { return v == 0; }));
         }},
        {"no names asked", [] { return presetList(0x47, 0, {}); }, 32, 0, nullptr},
        {"names of a missing group", [] { return presetList(0x47, 1, {5, 7, 9}); }, 32, 0x0301, nullptr},
        {"names beyond the room", [&] { return presetList(0x47, 0, forty); }, 32 + 34 * 70, 0x2800, nullptr},
        {"one scene", [] { return onePreset(0, 5); }, 32 + 2 * 32, 0,
         [](const Bytes& b) {
             EXPECT_EQ(u32(b, 8), 32u);
             EXPECT_EQ(u16(b, 24), 5u);
             EXPECT_EQ(b[26], 2u);
             expectSceneLayer(b, 32, 0, 0, 10);
             expectSceneLayer(b, 64, 0, 1, 100);
         }},
        {"scene without layers", [] { return onePreset(0, 7); }, 32, 0, [](const Bytes& b) { EXPECT_EQ(b[26], 0u); }},
        {"scene too large", [] { return onePreset(0, 9); }, 32, 0,
         [](const Bytes& b) {
             EXPECT_EQ(u16(b, 24), 9u);
             EXPECT_EQ(b[26], 0u);
         }},
        {"unknown scene", [] { return onePreset(0, 300); }, 32, 0,
         [](const Bytes& b) { EXPECT_EQ(u16(b, 24), 300u); }},
        {"one scene of a missing group", [] { return onePreset(1, 5); }, 32, 0,
         [](const Bytes& b) { EXPECT_EQ(b[26], 0u); }},
        {"one scene of group 2", [] { return onePreset(2, 5); }, 32, 0, nullptr},
        {"several scenes", [] { return presetList(0x4e, 0, {5, 7}); }, 32 + 8 + 64 + 8, 0,
         [](const Bytes& b) {
             EXPECT_EQ(u16(b, 8), 32u);
             EXPECT_EQ(u16(b, 10), 2u);
             EXPECT_EQ(u16(b, 32), 5u);
             EXPECT_EQ(b[34], 2u);
             EXPECT_EQ(b[35], 0x05u);
             EXPECT_EQ(u32(b, 36), 0u);
             expectSceneLayer(b, 40, 0, 0, 10);
             expectSceneLayer(b, 72, 0, 1, 100);
             EXPECT_EQ(u16(b, 104), 7u);
             EXPECT_EQ(b[106], 0u);
             EXPECT_EQ(b[107], 0u);
         }},
        {"scene too large ends the block", [] { return presetList(0x4e, 0, {5, 9, 7}); }, 32 + 72 + 8, 0,
         [](const Bytes& b) {
             EXPECT_EQ(u16(b, 10), 3u);
             EXPECT_EQ(u16(b, 104), 9u);
             EXPECT_EQ(b[106], 0u);
         }},
        {"several scenes of a missing group", [] { return presetList(0x4e, 1, {5}); }, 32, 0,
         [](const Bytes& b) { EXPECT_EQ(u16(b, 10), 1u); }},
        {"several scenes, none asked", [] { return presetList(0x4e, 0, {}); }, 32, 0, nullptr},
        {"several scenes of group 2", [] { return presetList(0x4e, 2, {5}); }, 0, 0, nullptr},
        {"more than 128 scenes", [] { return presetList(0x4e, 0, std::vector<uint16_t>(129, 5)); }, 0, 0, nullptr},
    };
    checkBlocks(cases);

    // The layers of 0x4e are those 0x48 sends.
    const Bytes one = ask(onePreset(0, 5)).block();
    const Bytes several = ask(presetList(0x4e, 0, {5})).block();
    ASSERT_EQ(several.size(), 32u + 8 + 64);
    EXPECT_EQ(Bytes(one.begin() + 32, one.end()), Bytes(several.begin() + 40, several.end()));

    device->SetPresetConfig(5, SPresetConfig{});
    for (uint16_t id : {5, 7, 9}) {
        group->deletePresetSceneInfo(id);
    }
}

}  // namespace
