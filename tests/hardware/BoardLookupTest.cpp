#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/CDeviceSimulator.h"

namespace {

constexpr uint8_t kAny = 0xFF;

// Boards this test creates, removed again when it ends: the model is process-wide.
class BoardLookup : public ::testing::Test {
protected:
    static CDeviceSimulator* model() { return CDeviceSimulator::getInstance(); }

    std::shared_ptr<CInputBoardSimulator> addInput(uint8_t slot, uint8_t type, uint8_t present)
    {
        m_slots.push_back(slot);
        return std::static_pointer_cast<CInputBoardSimulator>(
            model()->createSubBoardSimulator(slot, type, EBoardSet_VideoInputBoard, present));
    }
    std::shared_ptr<CBackBoardSimulator> addBack(const tagSBoardCntAndSlot& record)
    {
        m_slots.push_back(241);
        auto back = std::static_pointer_cast<CBackBoardSimulator>(
            model()->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1));
        back->SetBoardCntAndSlot(record);
        return back;
    }
    void TearDown() override
    {
        for (uint8_t slot : m_slots) {
            // Removes every board in the slot: none of them has type 0.
            while (model()->DeleteSubBoardSimulator(slot, 0) == 1) {
            }
        }
    }

    std::vector<uint8_t> m_slots;
};

TEST(BoardSets, FromBoardType)
{
    const std::pair<int, tagEBoardSET> cases[] = {
        {16, EBoardSet_VideoInputBoard},  {17, EBoardSet_VideoInputBoard},  {45, EBoardSet_VideoInputBoard},
        {48, EBoardSet_VideoInputBoard},  {96, EBoardSet_VideoInputBoard},  {128, EBoardSet_VideoOutputBoard},
        {161, EBoardSet_VideoOutputBoard}, {192, EBoardSet_PreviewOutBoard}, {240, EBoardSet_MainBoard},
        {241, EBoardSet_BackBoard},       {248, EBoardSet_FrontBoard},      {0, EBoardSet_Invalid},
        {18, EBoardSet_Invalid},          {132, EBoardSet_Invalid},         {44, EBoardSet_Invalid},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSubBoardSimulator::getBoardSetFromBoardType(static_cast<uint8_t>(c.first)), c.second) << c.first;
    }
}

TEST_F(BoardLookup, InputBoardsAndPortsBySlotTypeAndPort)
{
    auto a = addInput(5, 17, 1);
    CInputPortSimulator* a0 = a->CreateInputPortSimulator(17, 0, 0x1234, 0);
    CInputPortSimulator* a2 = a->CreateInputPortSimulator(17, 2, 0x1234, 0);
    auto b = addInput(6, 46, 0);  // absent
    CInputPortSimulator* b0 = b->CreateInputPortSimulator(35, 0, 0, 0);
    addBack({});

    struct BoardCase {
        uint16_t slot;
        uint8_t type;
        int filter;
        std::shared_ptr<CInputBoardSimulator> expected;
    };
    const BoardCase boards[] = {
        {5, 17, 1, a},     {5, kAny, 1, a},   {5, 18, 1, nullptr},   {6, 46, 1, nullptr}, {6, 46, 0, b},
        {6, kAny, 0, b},   {6, kAny, 2, nullptr}, {7, kAny, 0, nullptr}, {241, 241, 0, nullptr},
        {0xFFFF, 17, 1, nullptr},
    };
    for (const auto& c : boards) {
        EXPECT_EQ(model()->getInputBoardSimulator(c.slot, c.type, c.filter), c.expected)
            << c.slot << "/" << int(c.type) << "/" << c.filter;
    }

    struct PortCase {
        uint16_t slot;
        uint8_t type;
        uint8_t port;
        int filter;
        CInputPortSimulator* expected;
    };
    const PortCase ports[] = {
        {5, 17, 0, 1, a0},       {5, 17, 2, 1, a2},     {5, 17, 1, 1, nullptr},  {5, kAny, 2, 1, a2},
        {5, 18, 0, 1, nullptr},  {6, 46, 0, 1, nullptr}, {6, 46, 0, 0, b0},      {0xFFFF, 17, 2, 1, a2},
        {241, 241, 0, 0, nullptr}, {9, kAny, 0, 0, nullptr},
    };
    for (const auto& c : ports) {
        EXPECT_EQ(model()->getInputPortSimulator(c.slot, c.type, c.port, c.filter).get(), c.expected)
            << c.slot << "/" << int(c.type) << "/" << int(c.port) << "/" << c.filter;
    }

    EXPECT_EQ(model()->getSubBoardSimulator(0xFFFF, kAny, 0), nullptr);
    EXPECT_EQ(model()->getSubBoardSimulator(6, kAny, 0), b);
    EXPECT_EQ(model()->getSubBoardSimulator(0xFFFF, 46, 1), nullptr);

    auto present = model()->getInputBoardSimulators(1);
    auto all = model()->getInputBoardSimulators(0);
    EXPECT_EQ(std::count(present.begin(), present.end(), b), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), b), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), a), 1);
}

TEST_F(BoardLookup, BoardMarkedOutOfInputSetIsNoInputBoard)
{
    auto a = addInput(5, 17, 1);
    a->CreateInputPortSimulator(17, 0, 0, 0);
    a->SetBoardKey(5, 17, EBoardSet_Invalid, 0);
    EXPECT_EQ(model()->getInputBoardSimulator(5, 17, 0), nullptr);
    a->SetBoardKey(5, 17, EBoardSet_Invalid, 1);
    EXPECT_EQ(model()->getInputBoardSimulator(5, 17, 1), nullptr);
    a->SetBoardKey(5, 17, EBoardSet_VideoInputBoard, 1);
    EXPECT_EQ(model()->getInputBoardSimulator(5, 17, 1), a);
}

TEST_F(BoardLookup, PortsKeepCreationPositionAndTypeName)
{
    auto a = addInput(5, 17, 1);
    CInputPortSimulator* p3 = a->CreateInputPortSimulator(17, 3, 0x22, 1);
    CInputPortSimulator* p1 = a->CreateInputPortSimulator(33, 1, 0x22, 0);
    EXPECT_EQ(p3->GetPortIdxToFPGA(), 0);
    EXPECT_EQ(p1->GetPortIdxToFPGA(), 1);
    EXPECT_EQ(p3->GetChipTypeToFpga(), 0x22);
    ASSERT_NE(p3->getVideoSource(), nullptr);
    EXPECT_EQ(a->getInputPortSimulators(), (std::vector<CInputPortSimulator*>{p3, p1}));
    EXPECT_EQ(a->getInputPortSimulator(3, 1), p3);
    EXPECT_EQ(a->getInputPortSimulator(3, 0), nullptr);

    const std::pair<uint8_t, const char*> names[] = {{3, "HDMI"}, {1, "DP"}, {0, "Input Video"}, {2, "Input Video"}};
    for (const auto& c : names) {
        EXPECT_EQ(a->GetInputPortTypeName(c.first), c.second) << int(c.first);
    }
}

TEST_F(BoardLookup, BoardCountAndSlotFromPresentBackBoard)
{
    EXPECT_EQ(CDeviceSimulator::m_helper.getBoardCntAndSlot(), tagSBoardCntAndSlot{});
    auto back = addBack({6, 2, 1, 6, 7, 8});
    EXPECT_EQ(model()->getBackBoardSimulator(1), back);
    EXPECT_EQ(CDeviceSimulator::m_helper.getBoardCntAndSlot(), (tagSBoardCntAndSlot{6, 2, 1, 6, 7, 8}));
    back->SetBoardKey(241, 241, EBoardSet_BackBoard, 0);
    EXPECT_EQ(model()->getBackBoardSimulator(1), nullptr);
    EXPECT_EQ(model()->getBackBoardSimulator(0), back);
    EXPECT_EQ(CDeviceSimulator::m_helper.getBoardCntAndSlot(), tagSBoardCntAndSlot{});
    ASSERT_EQ(model()->DeleteSubBoardSimulator(241, 0), 1);
    EXPECT_EQ(model()->getBackBoardSimulator(0), nullptr);
}

TEST_F(BoardLookup, DeleteRemovesFirstBoardOfAnotherTypeInTheSlot)
{
    auto a = addInput(5, 17, 1);
    size_t before = model()->getSubBoardSimulators(0).size();
    EXPECT_EQ(model()->DeleteSubBoardSimulator(5, 17), 0);
    EXPECT_EQ(model()->DeleteSubBoardSimulator(8, 96), 0);
    EXPECT_EQ(model()->DeleteSubBoardSimulator(5, 96), 1);
    EXPECT_EQ(model()->getSubBoardSimulators(0).size(), before - 1);
    EXPECT_EQ(model()->getInputBoardSimulator(5, kAny, 0), nullptr);
    // A board held before the removal stays readable.
    EXPECT_EQ(a->GetSlot(), 5);
    EXPECT_EQ(a->GetBoardType(), 17);
}

TEST_F(BoardLookup, CreatesOnlyBoardsItModels)
{
    size_t before = model()->getSubBoardSimulators(0).size();
    const tagEBoardSET none[] = {EBoardSet_Invalid, EBoardSet_MainBoard, EBoardSet_FrontBoard};
    for (tagEBoardSET set : none) {
        EXPECT_EQ(model()->createSubBoardSimulator(9, 17, set, 1), nullptr) << int(set);
    }
    EXPECT_EQ(model()->getSubBoardSimulators(0).size(), before);
    auto a = addInput(9, 20, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetSlot(), 9);
    EXPECT_EQ(a->GetSlotToFPGA(), 9);
    EXPECT_EQ(a->getBoardSet(), EBoardSet_VideoInputBoard);
    EXPECT_TRUE(a->isBoardValid());
    EXPECT_EQ(model()->getSubBoardSimulators(0).back(), a);
}

TEST(VideoSource, SignalRecordReportsChange)
{
    CVideoSource source(17);
    EXPECT_EQ(source.GetSignalInfo(), tagSVibEachSignalInfo{});
    tagSVibEachSignalInfo info;
    info.signal = 1;
    info.width = 1920;
    info.frameRate = 60.0F;
    EXPECT_EQ(source.SetSignalInfo(info), 1);
    EXPECT_EQ(source.SetSignalInfo(info), 0);
    EXPECT_EQ(source.GetSignalInfo(), info);
    info.reserved3 = 1;  // every byte counts
    EXPECT_EQ(source.SetSignalInfo(info), 1);
}

}  // namespace
