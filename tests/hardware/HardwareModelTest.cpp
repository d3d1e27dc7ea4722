#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CInputBoardVariants.h"
#include "hardware/RecordBuilder.h"
#include "core/SimulatorModel.h"

namespace {

using testmodel::model;

uint32_t apply(uint16_t slot, uint8_t type, bool present, uint32_t summary = 0)
{
    RecordBuilder record(40, slot, type, present);
    tagSBoardInfo info = record.view();
    tagSBoardHotPlug plug = tagSBoardHotPlug::fromValue(summary);
    model()->updateSubBoardSimulator(&info, plug);
    return plug.value();
}

template <typename List, typename Board>
bool listed(const List& list, const std::shared_ptr<Board>& board)
{
    return std::find(list.begin(), list.end(), board) != list.end();
}

constexpr uint32_t kChanged = 0x01;
constexpr uint32_t kPlugIn = 0x0100;
constexpr uint32_t kOutputIn = 0x010000;
constexpr uint32_t kPlugOut = 0x01000000;

TEST(HardwareModel, FreshModelHoldsFrontPanelAndMainBoard)
{
    auto boards = model()->getSubBoardSimulators(0);
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0]->name(), "FRONT_PANEL_SIMULATOR");
    EXPECT_EQ(boards[0]->GetSlot(), 248);
    EXPECT_EQ(boards[0]->GetBoardType(), 248);
    EXPECT_EQ(boards[0]->getBoardSet(), EBoardSet_FrontBoard);
    EXPECT_FALSE(boards[0]->isBoardValid());
    EXPECT_EQ(boards[1]->name(), "MAIN_BOARD_SIMULATOR");
    EXPECT_EQ(boards[1]->GetSlot(), 240);
    EXPECT_EQ(boards[1]->getBoardSet(), EBoardSet_MainBoard);
    EXPECT_TRUE(boards[1]->isBoardValid());
    EXPECT_EQ(model()->getFrontPanelSimulator(1), nullptr);
    EXPECT_EQ(model()->getFrontPanelSimulator(0), boards[0]);
    EXPECT_EQ(model()->getMainBoardSimulator(1), boards[1]);
    EXPECT_EQ(model()->getBackBoardSimulator(0), nullptr);
    EXPECT_EQ(model()->name(), "DEVICE_SIMULATOR");
    EXPECT_EQ(CDeviceSimulator::m_helper.GetOutputType(), 1);
}

// One chassis walked through records; each step gives the summary it yields
// and what must hold after it.
TEST(HardwareModel, PlugDecisionsInOrder)
{
    std::shared_ptr<CInputBoardSimulator> first;
    struct Step {
        const char* what;
        uint16_t slot;
        uint8_t type;
        bool present;
        uint32_t summary;
        std::function<void()> check;
    };
    const Step steps[] = {
        {"new input board in slot 5", 5, 17, true, kChanged | kPlugIn,
         [&] {
             auto boards = model()->getSubBoardSimulators(0);
             ASSERT_EQ(boards.size(), 3u);
             first = std::dynamic_pointer_cast<CInputBoardSimulator>(boards.back());
             ASSERT_NE(first, nullptr);
             EXPECT_EQ(first->name(), "INPUT_BOARD_SIMULATOR");
         }},
        {"the same record again", 5, 17, true, 0, [] {}},
        {"plugged out", 5, 17, false, kChanged | kPlugOut,
         [&] {
             EXPECT_FALSE(listed(model()->getInputBoardSimulators(1), first));
             EXPECT_TRUE(listed(model()->getInputBoardSimulators(0), first));
         }},
        {"back in: the same object", 5, 17, true, kChanged | kPlugIn,
         [&] { EXPECT_EQ(model()->getInputBoardSimulator(5, 17, 1), first); }},
        {"absent with type 0: marked absent in set 0", 5, 0, false, 0,
         [&] {
             EXPECT_FALSE(first->isBoardValid());
             EXPECT_EQ(first->getBoardSet(), EBoardSet_Invalid);
             EXPECT_FALSE(listed(model()->getInputBoardSimulators(0), first));
         }},
        {"own type again: present, set 4 from the update", 5, 17, true, kChanged | kPlugIn,
         [&] {
             EXPECT_TRUE(first->isBoardValid());
             EXPECT_EQ(first->getBoardSet(), EBoardSet_VideoInputBoard);
         }},
        {"3-in-1 replaces the type-17 board", 5, 96, true, kChanged | kPlugIn,
         [&] {
             auto boards = model()->getSubBoardSimulators(0);
             EXPECT_EQ(boards.size(), 3u);
             EXPECT_FALSE(listed(boards, first));
             EXPECT_EQ(boards.back()->name(), "3In1 INPUT_BOARD_SIMULATOR");
             EXPECT_EQ(first->GetBoardType(), 17);  // held here, so still allocated
         }},
        {"output board plugged in", 7, 131, true, kOutputIn,
         [] { EXPECT_EQ(model()->getOutputBoardSimulators(1).size(), 1u); }},
        {"output board plugged out", 7, 131, false, 0,
         [] {
             EXPECT_TRUE(model()->getOutputBoardSimulators(1).empty());
             EXPECT_EQ(model()->getOutputBoardSimulators(0).size(), 1u);
         }},
        {"type without a set removes the board in the slot", 5, 132, true, 0,
         [] { EXPECT_EQ(model()->getSubBoardSimulator(5, 0xFF, 0), nullptr); }},
        {"preview board", 9, 192, true, 0,
         [] { EXPECT_EQ(model()->getSubBoardSimulator(9, 192, 1)->name(), "PREVIEW_OUT_BOARD_SIMULATOR"); }},
        {"back board record creates the back board", 241, 241, true, 0,
         [] {
             ASSERT_NE(model()->getBackBoardSimulator(1), nullptr);
             EXPECT_EQ(model()->getBackBoardSimulator(1)->name(), "BACK_BOARD_SIMULATOR");
             EXPECT_EQ(model()->getSubBoardSimulator(241, 241, 1), model()->getBackBoardSimulator(1));
         }},
        {"an absent record for an empty slot", 11, 17, false, 0, [] {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(apply(step.slot, step.type, step.present), step.summary);
        step.check();
    }
}

// Hot plug swapping slot 1 between types 17 and 18 (a type without a set):
// each 17 record creates a board, each 18 record takes it out. A board that
// left the list is freed once nobody holds it, and one still held stays
// whole until it is let go.
TEST(HardwareModel, BoardsReplacedInTheirSlotAreFreedOnceReleased)
{
    constexpr int kSwaps = 200;
    std::vector<std::weak_ptr<CBaseBoard>> boards;
    for (int swap = 0; swap < kSwaps; ++swap) {
        apply(1, 17, true);
        boards.push_back(model()->getSubBoardSimulator(1, 17, 1));
        ASSERT_FALSE(boards.back().expired()) << swap;
        apply(1, 18, true);
        EXPECT_EQ(model()->getSubBoardSimulator(1, 0xFF, 0), nullptr) << swap;
    }
    EXPECT_EQ(std::count_if(boards.begin(), boards.end(), [](const auto& b) { return !b.expired(); }), 0);
    EXPECT_EQ(model()->getSubBoardSimulators(0).size(), 2u);

    RecordBuilder ported(440, 1, 17);
    ported.u8(32, 1).port(0, 17, 0, 1);
    tagSBoardInfo info = ported.view();
    tagSBoardHotPlug plug;
    model()->updateSubBoardSimulator(&info, plug);
    std::shared_ptr<CInputBoardSimulator> held = model()->getInputBoardSimulator(1, 17, 1);
    ASSERT_NE(held, nullptr);
    std::shared_ptr<CInputPortSimulator> port = model()->getInputPortSimulator(1, 17, 0, 1);
    ASSERT_NE(port, nullptr);
    const std::weak_ptr<CInputBoardSimulator> watch = held;
    apply(1, 18, true);
    apply(1, 17, true);
    EXPECT_NE(model()->getInputBoardSimulator(1, 17, 1), held);
    EXPECT_EQ(held->GetBoardType(), 17);
    ASSERT_EQ(held->getInputPortSimulators().size(), 1u);
    EXPECT_EQ(held->getInputPortSimulators()[0], port.get());
    held.reset();
    // The port shares its board's ownership.
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(port->GetPortIdx(), 0);
    port.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(HardwareModel, SummaryOfAFrameKeepsAnEarlierPlugOut)
{
    ASSERT_NE(apply(5, 17, true), 0u);
    uint32_t summary = apply(5, 17, false);
    summary = apply(5, 17, false, summary);  // unchanged record after it
    EXPECT_EQ(summary, kChanged | kPlugOut);
}

TEST(HardwareModel, ShortRecordChangesNothing)
{
    LogCapture capture;
    std::vector<uint8_t> bytes = RecordBuilder(40, 5, 17).bytes();
    bytes[0] = 8;  // length 8: not even the board type
    tagSBoardInfo info(bytes.data(), bytes.size());
    tagSBoardHotPlug plug;
    model()->updateSubBoardSimulator(&info, plug);
    EXPECT_EQ(plug.value(), 0u);
    EXPECT_EQ(model()->getSubBoardSimulators(0).size(), 2u);
    EXPECT_EQ(capture.count("too short"), 1u);
}

// Board type 0xff is the lookups' "any type": a record carrying it must not
// update the board already in its slot (here the back board).
TEST(HardwareModel, RecordOfTheWildcardTypeLeavesTheSlotsBoard)
{
    RecordBuilder back(622, 1, 241);
    back.u16(32, 2).u16(34, 2).u16(36, 3).u16(38, 1).u16(40, 4).u16(42, 4);
    tagSBoardInfo backInfo = back.view();
    tagSBoardHotPlug plug;
    model()->updateSubBoardSimulator(&backInfo, plug);
    ASSERT_NE(model()->getBackBoardSimulator(1), nullptr);
    const size_t boards = model()->getSubBoardSimulators(0).size();

    LogCapture capture;
    EXPECT_EQ(apply(1, 0xFF, true), 0u);
    EXPECT_EQ(capture.count("board type 0xff, ignored"), 1u);
    ASSERT_NE(model()->getBackBoardSimulator(1), nullptr);
    EXPECT_EQ(model()->getBackBoardSimulator(1)->getBoardSet(), EBoardSet_BackBoard);
    EXPECT_EQ(+model()->getBackBoardSimulator(1)->getBoardCntAndSlot().inputBoardCnt, 2);
    EXPECT_EQ(model()->getSubBoardSimulators(0).size(), boards);

    // An empty slot may report any type: the board in it is taken out.
    apply(5, 17, true);
    apply(5, 0xFF, false);
    EXPECT_EQ(model()->getSubBoardSimulator(5, 17, 1), nullptr);
}

TEST(HardwareModel, LookupsWithWildcards)
{
    apply(5, 17, true);
    apply(6, 17, true);
    apply(7, 131, true);
    std::shared_ptr<CBaseBoard> a = model()->getSubBoardSimulator(5, 17, 0);
    std::shared_ptr<CBaseBoard> b = model()->getSubBoardSimulator(6, 17, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(model()->getSubBoardSimulator(0xFFFF, 17, 1), a);
    EXPECT_EQ(model()->getSubBoardSimulator(5, 0xFF, 0), a);
    EXPECT_EQ(model()->getSubBoardSimulator(0xFFFF, 0xFF, 0), nullptr);
    EXPECT_EQ(model()->getSubBoardSimulatorByBoardType(17, 1), (std::vector<std::shared_ptr<CBaseBoard>>{a, b}));
    EXPECT_EQ(model()->getSubBoardSimulatorByBoardType(0xFF, 0).size(), 5u);
    EXPECT_TRUE(model()->getInputBoardSimulators(240, 240, 0).empty());
    EXPECT_EQ(model()->getInputBoardSimulators(0xFFFF, 0, 1).size(), 2u);
    EXPECT_EQ(model()->getInputBoardSimulators(6, 0xFF, 1), (std::vector<std::shared_ptr<CInputBoardSimulator>>{
                                                                 std::static_pointer_cast<CInputBoardSimulator>(b)}));
    EXPECT_EQ(model()->getInputPortSimulator(7, 131, 0, 0), nullptr);
    EXPECT_EQ(model()->getOutputBoardSimulators(7, 0xFF, 1).size(), 1u);
    EXPECT_TRUE(model()->getOutputBoardSimulators(5, 0xFF, 1).empty());
}

TEST(HardwareModel, OutputPortByDeviceWideIndex)
{
    auto back = std::static_pointer_cast<CBackBoardSimulator>(model()->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1));
    tagSBoardCntAndSlot ranges;
    ranges.outputBoardCnt = 2;
    ranges.outputSlotStart = 7;
    ranges.outputSlotEnd = 8;
    back->SetBoardCntAndSlot(ranges);
    // A net-port board at d = 0 (ports 0-7) and a fibre board at d = 1 (fibre 2-3, net 20-39).
    RecordBuilder net(100, 7, 131);
    net.u8(32, 8);
    RecordBuilder fibre(100, 8, 128);
    fibre.u8(32, 2).u8(33, 10);
    for (RecordBuilder* r : {&net, &fibre}) {
        tagSBoardInfo info = r->view();
        tagSBoardHotPlug plug;
        model()->updateSubBoardSimulator(&info, plug);
    }
    std::shared_ptr<COutputBoardSimulator> netBoard = model()->getOutputBoardSimulator(7, 131, 1);
    std::shared_ptr<COutputBoardSimulator> fibreBoard = model()->getOutputBoardSimulator(8, 128, 1);
    ASSERT_NE(netBoard, nullptr);
    ASSERT_NE(fibreBoard, nullptr);
    struct Case {
        uint8_t port;
        std::shared_ptr<COutputBoardSimulator> board;
    };
    const Case cases[] = {{0, netBoard}, {7, netBoard}, {8, nullptr}, {20, fibreBoard}, {39, fibreBoard},
                          {2, netBoard}, {40, nullptr}};
    for (const auto& c : cases) {
        EXPECT_EQ(model()->getOutputBoardSimulator(c.port, 1), c.board) << int(c.port);
        std::shared_ptr<COutputPortSimulator> port = model()->getOutputPortSimulator(c.port, 1);
        EXPECT_EQ(port != nullptr, c.board != nullptr) << int(c.port);
        if (port != nullptr) {
            EXPECT_EQ(port->GetPortIdx(), c.port);
        }
    }
    // Fibre port 2 is a top-level port of the fibre board, not a net port: the board is not asked itself.
    EXPECT_NE(model()->getOutputPortSimulator(8, 128, 2, 1), nullptr);
}

TEST(HardwareModel, JsonDescription)
{
    apply(5, 17, true);
    apply(9, 192, true);
    LogCapture capture;
    nlohmann::json doc = model()->toJson();
    EXPECT_EQ(doc["front_panel"], (nlohmann::json{{"name", "FrontPanel"}}));
    ASSERT_EQ(doc["sub_boards"].size(), 4u);
    EXPECT_EQ(doc["sub_boards"][1], nlohmann::json::array({"name", "main board"}));
    EXPECT_EQ(doc["sub_boards"][2]["name"], "Input Boards");
    EXPECT_TRUE(doc["sub_boards"][3].is_null());
    EXPECT_EQ(capture.count("SubBoard PREVIEW_OUT_BOARD_SIMULATOR Json Empty"), 1u);
    // The text is valid JSON for the standard tool.
    const std::string path = ::testing::TempDir() + "/model.json";
    {
        FILE* out = std::fopen(path.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs(doc.dump().c_str(), out);
        std::fclose(out);
    }
    EXPECT_EQ(std::system(("python3 -m json.tool " + path + " > /dev/null").c_str()), 0);
    std::remove(path.c_str());
}

}  // namespace
