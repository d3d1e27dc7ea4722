/*
 * Checks what InitParamInfo carries from the simulated hardware model into the device model. A
 * test writes records or boards through CDeviceSimulator, calls InitParamInfo on the CMiravoBase
 * helper, and reads the result back from the CDeviceBase behind that helper. Both ends are reached
 * through singletons, so what a test changes can outlive it; the fixtures save, restore and delete
 * for that reason. The last tests skip that path and call conversion functions directly or use
 * objects built without a device.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CTrans2Miravo.h"
#include "miravo/SignalMask.h"

namespace init_param_test {

namespace {

const auto& g_initParamHome = TestHome::path();

CBasicData* basic()
{
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper.getBasicData();
}

CDeviceBase* device() { return CMiravoBase::getInstance()->getHelper()->getDeviceBase(); }

// The copy stops at the size of the name field and adds no terminator, so a 64-character text
// fills it to the last byte. A shorter text relies on the record starting out zeroed: the gap case
// below needs a, b, three zero bytes, then c.
tagSDeviceName nameRecord(const std::string& text)
{
    tagSDeviceName record;
    std::memcpy(record.name, text.data(), std::min(text.size(), sizeof(record.name)));
    return record;
}

tagSNetworkSetting network(uint8_t dhcp, std::vector<uint8_t> ip, std::vector<uint8_t> mask, std::vector<uint8_t> gateway,
                           uint16_t port)
{
    tagSNetworkSetting setting;
    setting.dhcp = dhcp;
    for (int i = 0; i < 4; ++i) {
        setting.ip[i] = ip[i];
        setting.mask[i] = mask[i];
        setting.gateway[i] = gateway[i];
    }
    setting.tcpPort = port;
    return setting;
}

// Restores the hardware model's device-wide data and output groups.
class InitParamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(device(), nullptr);
        m_network = basic()->GetDeviceNetWork();
        m_name = basic()->GetDeviceName();
        // This copies the shared pointers, not the groups. The groups stay alive when a test
        // clears the model's list, but TearDown would not undo a change made inside a group.
        m_groups = CDeviceSimulator::m_helper.m_outputGroups;
        m_groupIdx = CDeviceSimulator::m_helper.m_curOutputGroupIdx;
    }
    void TearDown() override
    {
        basic()->SetDeviceNetwork(m_network);
        basic()->SetDeviceName(m_name);
        CDeviceSimulator::m_helper.m_outputGroups = m_groups;
        CDeviceSimulator::m_helper.m_curOutputGroupIdx = m_groupIdx;
    }

    tagSNetworkSetting m_network;
    tagSDeviceName m_name;
    std::vector<std::shared_ptr<COutputGroup>> m_groups;
    uint8_t m_groupIdx = 0;
};

struct NetworkCase {
    tagSNetworkSetting setting;
    SNetworkControl expected;
};

TEST_F(InitParamTest, NetworkSettingReachesDeviceInHostOrder)
{
    // The first octet goes to the top byte: 192, 168, 0, 10 are C0, A8, 00, 0A and read
    // 0xC0A8000A. The dhcp byte 7 shows that a non-zero value other than 1 also counts as true.
    const std::vector<NetworkCase> cases = {
        {network(0, {192, 168, 0, 10}, {255, 255, 255, 0}, {192, 168, 0, 1}, 9999),
         {false, 0xC0A8000Au, 0xFFFFFF00u, 0xC0A80001u, 9999}},
        {network(1, {10, 1, 2, 3}, {255, 0, 0, 0}, {10, 0, 0, 254}, 10000),
         {true, 0x0A010203u, 0xFF000000u, 0x0A0000FEu, 10000}},
        {network(7, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0xFFFF), {true, 0, 0, 0, 0xFFFF}},
    };
    for (const auto& c : cases) {
        basic()->SetDeviceNetwork(c.setting);
        CMiravoBase::getInstance()->getHelper()->InitParamInfo();
        SNetworkControl got = device()->GetNetworkControl();
        EXPECT_EQ(got.bDHCP, c.expected.bDHCP);
        EXPECT_EQ(got.uiIPAddress, c.expected.uiIPAddress);
        EXPECT_EQ(got.uiSubnetMask, c.expected.uiSubnetMask);
        EXPECT_EQ(got.uiDefaultGateway, c.expected.uiDefaultGateway);
        EXPECT_EQ(got.uiTcpPort, c.expected.uiTcpPort);
    }
}

TEST_F(InitParamTest, DeviceNameReachesDevice)
{
    // The order of the rows matters: the empty name follows the 64-character one, so a copy that
    // skipped empty names would leave the old text in place and fail.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Stage left", "Stage left"},
        {std::string(64, 'N'), std::string(64, 'N')},  // all 64 bytes, no terminator
        {"", ""},
    };
    for (const auto& [stored, expected] : cases) {
        basic()->SetDeviceName(nameRecord(stored));
        CMiravoBase::getInstance()->getHelper()->InitParamInfo();
        EXPECT_EQ(device()->GetProcessorName(), expected);
    }
    // Bytes after a zero byte are kept, the zero bytes are dropped.
    tagSDeviceName gap = nameRecord("ab");
    gap.name[5] = 'c';
    basic()->SetDeviceName(gap);
    CMiravoBase::getInstance()->getHelper()->InitParamInfo();
    EXPECT_EQ(device()->GetProcessorName(), "abc");
}

TEST_F(InitParamTest, ProcessorTypeAndMacText)
{
    CMiravoBase::getInstance()->getHelper()->InitParamInfo();
    EXPECT_EQ(device()->GetProcessorType(), PROCESSOR::ProcType_Kestin);
    // The interface query gives no MAC bytes: six zero groups.
    EXPECT_EQ(device()->GetProcessorMACAddr(), "00-00-00-00-00-00");
}

TEST_F(InitParamTest, LogLinesInOrder)
{
    LogCapture capture;
    CMiravoBase::getInstance()->getHelper()->InitParamInfo();
    auto lines = capture.lines();
    // Returns the index of the first captured line that equals the text once trailing line ends
    // are stripped, or -1.
    auto find = [&](const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string line = lines[i];
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.pop_back();
            }
            if (line == text) {
                return static_cast<long>(i);
            }
        }
        return -1L;
    };
    long copy = find("InitParamInfo InitParamToMiravo");
    long push = find("InitParamInfo SetParamInfoToProcessor");
    // Both lines must be found before their order is compared: a missing copy line would give -1,
    // which is less than any index and would pass.
    ASSERT_GE(copy, 0);
    ASSERT_GE(push, 0);
    EXPECT_LT(copy, push);
    EXPECT_EQ(capture.count("InitParamInfo InitParamToMiravo"), 1u);
    EXPECT_EQ(capture.count("InitParamInfo SetParamInfoToProcessor"), 1u);
}

TEST_F(InitParamTest, EmptyHardwareModelDoesNotCrash)
{
    basic()->SetDeviceNetwork(tagSNetworkSetting{});
    basic()->SetDeviceName(tagSDeviceName{});
    CDeviceSimulator::m_helper.m_outputGroups.clear();
    CMiravoBase::getInstance()->getHelper()->InitParamInfo();
    EXPECT_EQ(device()->GetProcessorName(), "");
    EXPECT_EQ(device()->GetNetworkControl().uiIPAddress, 0u);

    // An in-use index past the list, and a null entry.
    CDeviceSimulator::m_helper.m_outputGroups = {nullptr};
    // Index 3 lies past a list of one entry, and index 0 below then selects the null entry itself.
    // No expectation follows either call, so the check is that they return.
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 3;
    CMiravoBase::getInstance()->getHelper()->InitParamInfo();
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 0;
    CMiravoBase::getInstance()->getHelper()->InitParamInfo();
}

// Input boards in the hardware model for the length of a test.
class InitParamInputTest : public InitParamTest {
protected:
    // Slots 2 and 4 are created with a last argument of 1 and slot 3 with 0; slot 3's port is the
    // one missing from the lists expected below.
    void SetUp() override
    {
        InitParamTest::SetUp();
        auto* sim = CDeviceSimulator::getInstance();
        auto hdmi = std::static_pointer_cast<CInputBoardSimulator>(sim->createSubBoardSimulator(2, 17, EBoardSet_VideoInputBoard, 1));
        hdmi->CreateInputPortSimulator(32, 0, 0, 0);
        CInputPortSimulator* live = hdmi->CreateInputPortSimulator(32, 1, 0, 0);
        tagSVibEachSignalInfo info;
        info.signal = 0x01;
        live->getVideoSource()->SetSignalInfo(info);
        auto absent = std::static_pointer_cast<CInputBoardSimulator>(sim->createSubBoardSimulator(3, 19, EBoardSet_VideoInputBoard, 0));
        absent->CreateInputPortSimulator(18, 0, 0, 0);
        auto dp = std::static_pointer_cast<CInputBoardSimulator>(sim->createSubBoardSimulator(4, 21, EBoardSet_VideoInputBoard, 1));
        dp->CreateInputPortSimulator(33, 0, 0, 0);
    }
    void TearDown() override
    {
        // Each slot filled in SetUp has to be listed here, or its ports could turn up in later
        // tests such as the one that expects an empty list. Slot 4 may already be gone, because
        // one test deletes it itself.
        for (uint8_t slot : {2, 3, 4}) {
            CDeviceSimulator::getInstance()->DeleteSubBoardSimulator(slot, 0xFE);
        }
        InitParamTest::TearDown();
    }
};

SSignalMask mask(int slot, int boardType, int index, int signalType)
{
    return TestSignalMask(slot, boardType, index, signalType);
}

TEST_F(InitParamInputTest, PresentInputPortsBecomeTheSignalList)
{
    LogCapture capture;
    CMiravoBase::getInstance()->getHelper()->InitParamInfo();
    std::vector<SInputSignal> signals;
    device()->GetInputSignalInfos(signals);
    // Signals come in slot order, then port order. The last mask value is the signal type made
    // from the port type: 32 gives 1 on slot 2, and 33 gives 2 on slot 4.
    const std::vector<std::pair<SSignalMask, bool>> expected = {
        {mask(2, 17, 0, 1), false},
        {mask(2, 17, 1, 1), true},
        {mask(4, 21, 0, 2), false},
    };
    ASSERT_EQ(signals.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const SSignalMask& m = signals[i].mask;
        EXPECT_EQ(m.slotNum, expected[i].first.slotNum) << i;
        EXPECT_EQ(m.boardType, expected[i].first.boardType) << i;
        EXPECT_EQ(m.sameBoardIndex, 0) << i;
        EXPECT_EQ(m.sourceIndex, expected[i].first.sourceIndex) << i;
        EXPECT_EQ(m.eSignalType, expected[i].first.eSignalType) << i;
        // Connected follows the port's live signal bit after the copy.
        EXPECT_EQ(signals[i].bConnected, expected[i].second) << i;
        EXPECT_EQ(signals[i].edid.width, 1920);
        EXPECT_EQ(signals[i].edid.height, 1080);
    }
    // The copy at the end sets each port's largest EDID size.
    EXPECT_EQ(signals[0].edidSupport.iMaxPixels, 3840 * 2160);
    EXPECT_EQ(signals[2].edidSupport.iMaxPixels, 7680 * 4320);

    EXPECT_EQ(capture.count("SetInputSignalInfos lst size = 2"), 1u);
    EXPECT_EQ(capture.count("SetInputSignalInfos ips size = 2"), 1u);
    EXPECT_EQ(capture.count("SetInputSignalInfos ips size = 1"), 1u);
    // The list alone, before any copy: the initial values.
    CMiravoBase::getInstance()->getHelper()->GetTrans2Miravo()->SetInputSignalInfos();
    // All three read as connected at this stage although only one port has a live signal, so the
    // false values checked earlier come from the copy that follows the list.
    device()->GetInputSignalInfos(signals);
    ASSERT_EQ(signals.size(), expected.size());
    for (const SInputSignal& signal : signals) {
        EXPECT_TRUE(signal.bConnected);
        EXPECT_EQ(signal.edidSupport.iMaxPixels, 16777216);
        EXPECT_DOUBLE_EQ(signal.status.hdrStatus.whiteY, 0.3295);
    }
}

TEST_F(InitParamInputTest, SecondCopyReplacesTheList)
{
    CMiravoBase::getInstance()->getHelper()->InitParamInfo();
    CDeviceSimulator::getInstance()->DeleteSubBoardSimulator(4, 0xFE);
    CMiravoBase::getInstance()->getHelper()->InitParamInfo();
    std::vector<SInputSignal> signals;
    device()->GetInputSignalInfos(signals);
    // Appending would give three old entries plus two new ones, five in all; two means that the
    // list was replaced.
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals[1].mask.sourceIndex, 1);
}

TEST_F(InitParamTest, NoInputBoardGivesEmptyList)
{
    CMiravoBase::getInstance()->getHelper()->InitParamInfo();
    std::vector<SInputSignal> signals;
    device()->GetInputSignalInfos(signals);
    EXPECT_TRUE(signals.empty());
}

TEST_F(InitParamTest, CurrentGenlockSourceAndReferenceInput)
{
    struct Case {
        uint8_t kind;
        int source;
    };
    // Kinds 0, 1 and 2 map to sources 2, 1 and 0; the values beyond them, 3 and 255, fall back to
    // 2.
    const std::vector<Case> cases = {{0, 2}, {1, 1}, {2, 0}, {3, 2}, {255, 2}};
    for (const auto& c : cases) {
        tagSVsyncInfoCurVsyncSource record;
        // The record is filled bytewise, so the order must match its memory layout. 0x34, 0x12 is
        // slot 0x1234 with the low byte first, 96 the board type, 35 the port type and 3 the
        // source index.
        const uint8_t bytes[11] = {c.kind, 0x34, 0x12, 96, 0, 35, 3, 0, 0, 0, 0};
        std::memcpy(&record, bytes, sizeof(bytes));
        basic()->SetCurVsyncSource(record);
        CMiravoBase::getInstance()->getHelper()->InitParamInfo();
        SGenlockSource got = device()->GetCurGenlockSource();
        EXPECT_EQ(got.source, c.source) << int(c.kind);
        EXPECT_EQ(got.signal.slotNum, 0x1234);
        EXPECT_EQ(got.signal.boardType, 96);
        EXPECT_EQ(got.signal.sameBoardIndex, 0);
        EXPECT_EQ(got.signal.sourceIndex, 3);
        EXPECT_EQ(got.signal.eSignalType, 1);  // port type 35
    }
    // The fixture does not save the vsync source, so an empty record replaces the last case's
    // bytes here.
    basic()->SetCurVsyncSource(tagSVsyncInfoCurVsyncSource{});
    tagSVsyncInfo vsync = basic()->GetVsyncInfo();
    CMiravoBase::getInstance()->getHelper()->InitParamInfo();
    SReferenceInStatus reference;
    device()->GetReferenceInStatus(reference);
    EXPECT_EQ(reference.bConnected, vsync.genlock.present != 0);
    EXPECT_DOUBLE_EQ(reference.dFrameRate, static_cast<double>(vsync.genlock.frameRate));
    // The small offset is added before the widening to double, since adding it afterwards could
    // round differently. The genlock source's rate below has no offset.
    EXPECT_DOUBLE_EQ(device()->GetProcessorVsyncFrameRate(),
                     static_cast<double>(vsync.outputFrameInterval + 0.000009f));
    EXPECT_DOUBLE_EQ(device()->GetCurGenlockSource().frameRate, static_cast<double>(vsync.outputFrameInterval));
}

TEST(Trans2MiravoConvert, SignalTypeOfPortType)
{
    // The zero rows sit beside mapped values, 16 and 18 around 17 and 34 between 33 and 35, so a
    // range test in place of exact values would fail.
    const std::vector<std::pair<uint8_t, int>> cases = {{17, 1}, {32, 1}, {35, 1}, {33, 2}, {36, 3},
                                                        {16, 0}, {18, 0}, {34, 0}, {0, 0},  {255, 0}};
    for (const auto& [portType, signalType] : cases) {
        EXPECT_EQ(CTrans2Miravo::TransSignalType(portType), signalType) << int(portType);
    }
}

TEST(InitParamNoDevice, CopyAndPushWithoutDeviceModel)
{
    CTrans2Miravo copy(nullptr);
    copy.InitParamToMiravo();
    CMiravoTrans push(nullptr);
    push.SetParamInfoToProcessor();
    EXPECT_EQ(push.CalcUsedCabinetMaxBrightness(), 0u);
}

TEST(Trans2MiravoConvert, MacText)
{
    CTrans2Miravo trans(nullptr);
    const uint8_t six[6] = {0x00, 0x1A, 0x2b, 0xFF, 0x09, 0x10};
    const uint8_t seven[7] = {1, 2, 3, 4, 5, 6, 0xAB};
    struct Case {
        const uint8_t* bytes;
        uint8_t count;
        std::string text;
    };
    // A dash follows each of the first five bytes by position, whatever the count: three bytes end
    // in a dash, and a seventh is joined straight to the sixth as 06ab. Digits are lower case, and
    // a null pointer gives an empty text even with a count of 6.
    const std::vector<Case> cases = {
        {six, 6, "00-1a-2b-ff-09-10"},
        {six, 3, "00-1a-2b-"},
        {seven, 7, "01-02-03-04-05-06ab"},
        {six, 0, ""},
        {nullptr, 6, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trans.TransMACAddr(c.bytes, c.count), c.text);
    }
}

}  // namespace

}  // namespace init_param_test
