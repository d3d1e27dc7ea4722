#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include <spdlog/spdlog.h>

#include "hardware/CDeviceSimulator.h"
#include "hardware/RecordBuilder.h"
#include "core/SimulatorModel.h"

namespace {

using testmodel::model;

// Quiet logging for the many skipped steps; restored at the end.
class QuietLog {
public:
    QuietLog() : m_level(spdlog::get_level()) { spdlog::set_level(spdlog::level::err); }
    ~QuietLog() { spdlog::set_level(m_level); }

private:
    spdlog::level::level_enum m_level;
};

// A full record of that type: counts the boards accept and noise elsewhere.
std::vector<uint8_t> fullRecord(uint8_t type, std::mt19937& rng)
{
    RecordBuilder record(1040, 5, type);
    for (size_t i = 10; i < 1040; ++i) {
        record.u8(i, static_cast<uint8_t>(rng()));
    }
    record.u8(4, 1).u8(9, 0).u8(32, 4).u8(33, 10).u8(35, 4).u8(62, 4);
    for (uint8_t k = 0; k < 4; ++k) {
        record.u8(476 + 32 * k, 1);  // HDMI 2.0 ITE chip blocks present
        record.u8(40 + 96 * k, type == 45 || type == 48 ? 36 : 17);
    }
    return record.bytes();
}

void applyCut(const std::vector<uint8_t>& full, size_t length, bool cutTheField)
{
    // Exactly `length` bytes on the heap, so a read past them is caught.
    std::vector<uint8_t> bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
    if (cutTheField && length >= 2) {
        bytes[0] = static_cast<uint8_t>(length & 0xFF);
        bytes[1] = static_cast<uint8_t>(length >> 8);
    }
    tagSBoardInfo info(bytes.data(), bytes.size());
    tagSBoardHotPlug plug;
    model()->updateSubBoardSimulator(&info, plug);
}

// Every board type's record cut to every shorter length, by its length field
// and by the bytes received: nothing is read past the record (the sanitizer
// build reports any such read), and a record under 9 bytes changes nothing.
TEST(RecordCut, EveryTypeEveryShorterLength)
{
    QuietLog quiet;
    auto back = std::static_pointer_cast<CBackBoardSimulator>(model()->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1));
    tagSBoardCntAndSlot ranges;
    ranges.inputSlotStart = 1;
    ranges.outputBoardCnt = 2;
    ranges.outputSlotStart = 5;
    back->SetBoardCntAndSlot(ranges);
    std::mt19937 rng(7);
    const uint8_t types[] = {16, 17, 19, 20, 21, 22, 23, 27, 28, 45, 46, 47, 48, 96, 128, 129, 130,
                             131, 133, 134, 135, 160, 161, 192, 240, 248, 0, 18, 132};
    for (uint8_t type : types) {
        const std::vector<uint8_t> full = fullRecord(type, rng);
        for (size_t length = 0; length < full.size(); ++length) {
            applyCut(full, length, true);
            applyCut(full, length, false);
        }
        applyCut(full, full.size(), true);
    }
    // Records under 9 bytes never reached the board list.
    const size_t boards = model()->getSubBoardSimulators(0).size();
    std::vector<uint8_t> tiny = fullRecord(17, rng);
    tiny[2] = 77;  // an empty slot
    for (size_t length = 0; length < 9; ++length) {
        applyCut(tiny, length, true);
    }
    EXPECT_EQ(model()->getSubBoardSimulators(0).size(), boards);
    EXPECT_EQ(model()->getSubBoardSimulator(77, 0xFF, 0), nullptr);
}

}  // namespace
