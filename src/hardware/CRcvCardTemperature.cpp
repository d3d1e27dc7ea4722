// Receiving-card temperatures: the cards laid out by cabinet position,
// filtered as one map, or each card's own reading.
#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareConversions.h"

namespace {

constexpr const char* kLayoutFn = "TransLayoutToMeanMatInput";
// The column field of a position is eight bits wide.
constexpr uint32_t kMaxCols = 256;
// Matrix rows are keyed by 16-bit numbers, which this limit keeps from wrapping.
constexpr uint32_t kMaxRows = std::numeric_limits<uint16_t>::max();
// A card key names at most 256 cards on a port.
constexpr uint32_t kMaxKeyedCards = 256;
// Distance in bytes between two cards' entries in the layout data; the code below reads the first
// four bytes of an entry.
constexpr size_t kLayoutEntryBytes = 10;

CDeviceBase* deviceModel()
{
    return currentDevice();
}

// The present output boards' net ports, in list order.
void forEachNetport(const std::function<void(COutputPortSimulator&)>& visit)
{
    // The walk cannot be stopped from inside: a visitor that is finished has to return early on
    // each later port, as the layout code does with its flag.
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        for (COutputPortSimulator* port : board->getNetportSimulators()) {
            if (port != nullptr) {
                visit(*port);
            }
        }
    }
}

// Both limits are exclusive, so readings of exactly 0 or 100 degrees are rejected, and so is one
// that is not a number.
bool readingValid(const SReceiverStatus& status)
{
    return status.temperature_valid && status.temperature > 0.0 && status.temperature < 100.0;
}

// The temperature is filled in even when the reading is invalid, so check the flag before using
// it.
struct SCardReading {
    tagSRcvCardKey key;
    bool valid = false;
    float temperature = 0.0f;
};

// The cards that have a receiver record, in walk order.
std::vector<SCardReading> cardReadings(CDeviceBase* device)
{
    std::vector<SCardReading> cards;
    if (device == nullptr) {
        return cards;
    }
    forEachNetport([&](COutputPortSimulator& port) {
        const uint16_t available = port.getComplexLayout().availableCnt;
        // The card number in a key is one byte. Without the cap, card 256 would wrap to 0 and take
        // the key of the first card.
        const uint32_t count = std::min<uint32_t>(available, kMaxKeyedCards);
        if (available > kMaxKeyedCards) {
            spdlog::info("GetRcvCardsTemperature:portIdx = {} reports {} cards, only the first {} have a key",
                         port.GetPortIdx(), available, kMaxKeyedCards);
        }
        // The device is asked with the converted port index, while the keys carry the port's own
        // index. The two must not be mixed.
        const uint16_t global = TransPortIdx(port.GetPortIdx());
        for (uint32_t i = 0; i < count; ++i) {
            SReceiverStatus status;
            // A card without a record is left out altogether, whereas one with an invalid reading
            // stays in the list.
            if (!device->GetReceiverInfo(global, static_cast<int>(i), status)) {
                continue;
            }
            SCardReading card;
            card.key = {port.GetPortIdx(), static_cast<uint8_t>(i)};
            card.valid = readingValid(status);
            card.temperature = static_cast<float>(status.temperature);
            cards.push_back(card);
        }
    });
    return cards;
}

// High byte first: the bytes 0x01 0x40 give 320.
uint16_t bigEndianU16(const uint8_t* at) { return static_cast<uint16_t>((at[0] << 8) | at[1]); }

// Only an area with all four fields zero is skipped; one with a position but no size still counts
// towards the enclosing rectangle.
bool areaEmpty(const tagSFobOrNobOutputPortArea& a) { return a.x == 0 && a.y == 0 && a.width == 0 && a.height == 0; }

// The rectangle enclosing the output areas of all net ports.
struct SAreaSum {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Areas of 512 x 256 at (0, 0) and at (512, 0) give a rectangle at (0, 0) of 1024 x 256. The
// result is all zero when no port has an area.
SAreaSum enclosingArea()
{
    bool any = false;
    int32_t left = 0;
    int32_t top = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    forEachNetport([&](COutputPortSimulator& port) {
        const tagSFobOrNobOutputPortArea a = port.GetFobOrNobOutputPortArea();
        if (areaEmpty(a)) {
            return;
        }
        const auto x = static_cast<int32_t>(a.x);
        const auto y = static_cast<int32_t>(a.y);
        // Right and bottom edges are exclusive, one past the last pixel, so width is simply right
        // minus left.
        const uint32_t r = a.x + a.width;
        const uint32_t b = a.y + a.height;
        // The first area sets all four edges. Starting from the zeros instead would pin left and
        // top to 0 even when every area begins further in.
        if (!any) {
            any = true;
            left = x;
            top = y;
            right = r;
            bottom = b;
            return;
        }
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    });
    SAreaSum sum;
    if (any) {
        sum.x = left;
        sum.y = top;
        sum.width = right - static_cast<uint32_t>(left);
        sum.height = bottom - static_cast<uint32_t>(top);
    }
    return sum;
}

} // namespace

// Places each card in a matrix whose cells are one cabinet in size. Returns 1 when all the cards
// fit the grid and 0 otherwise. On 0 both outputs may be partly filled and must not be used.
// Neither is cleared at the start, so pass them in empty.
int CDeviceSimulatorHelper::TransLayoutToMeanMatInput(CMeanFilter::TemperatureMatrix& matInput,
                                                      std::map<tagSRcvCardKey, tagSFiterListPosition>& positions)
{
    CDeviceBase* device = deviceModel();
    std::vector<SCabinetInfo> cabinets;
    if (device != nullptr) {
        device->GetAllCabinetInfo(cabinets);
    }
    if (cabinets.empty()) {
        spdlog::info("{}:cabinetInfos empty", kLayoutFn);
        return 0;
    }
    const SSize size = cabinets.front().size;
    // One cabinet size serves as the cell size for the whole grid, so a single cabinet that
    // differs rules the grid out.
    for (const SCabinetInfo& cabinet : cabinets) {
        if (cabinet.size.width != size.width || cabinet.size.height != size.height) {
            spdlog::info("{}:cabinetInfos width or height not same", kLayoutFn);
            return 0;
        }
    }
    // Must come before the remainders and divisions below: zero would divide by zero, and a
    // negative size would become a huge unsigned one.
    if (size.width <= 0 || size.height <= 0) {
        spdlog::info("{}:cabinetInfos width = {},height = {}, no grid", kLayoutFn, size.width, size.height);
        return 0;
    }
    const auto width = static_cast<uint32_t>(size.width);
    const auto height = static_cast<uint32_t>(size.height);

    const SAreaSum areaSum = enclosingArea();
    spdlog::info("{}:areaSum.x = {},areaSum.y = {},areaSum.width = {},areaSum.height = {}", kLayoutFn, areaSum.x,
                 areaSum.y, areaSum.width, areaSum.height);
    if (areaSum.height % height != 0 || areaSum.width % width != 0) {
        spdlog::info("{}:areaSum.height % heigth = {},areaSum.width % width = {}", kLayoutFn, areaSum.height % height,
                     areaSum.width % width);
        return 0;
    }
    // An enclosing area of 1024 x 512 with cabinets of 256 x 128 gives 4 columns and 4 rows. With
    // no area at all both are 0, and the first card met then fails the range test below.
    const uint32_t cols = areaSum.width / width;
    const uint32_t rows = areaSum.height / height;
    // Keeps the later casts exact: the highest column, 255, fits the position's eight bits.
    if (cols > kMaxCols || rows > kMaxRows) {
        spdlog::info("{}:rows = {},cols = {}, more than the grid holds", kLayoutFn, rows, cols);
        return 0;
    }
    spdlog::info("{}:rows = {},cols = {}", kLayoutFn, rows, cols);
    for (uint32_t r = 0; r < rows; ++r) {
        // Cells start as invalid, so a gap in the layout is not mistaken for a card at 0 degrees.
        matInput[static_cast<uint16_t>(r)] = std::vector<float>(cols, CMeanFilter::kInvalidTemperature);
    }

    bool grid = true;
    forEachNetport([&](COutputPortSimulator& port) {
        if (!grid) {
            return;
        }
        const tagSComplexLayout layout = port.getComplexLayout();
        const tagSFobOrNobOutputPortArea area = port.GetFobOrNobOutputPortArea();
        const uint8_t portIdx = port.GetPortIdx();
        // Tested before the loop, as the loop reads one entry per reported card and must stay
        // within the layout.
        if (layout.availableCnt > kComplexLayoutCards) {
            spdlog::info("{}:portIdx = {},available cards = {}, the layout holds {}", kLayoutFn, portIdx,
                         uint16_t{layout.availableCnt}, kComplexLayoutCards);
            grid = false;
            return;
        }
        const uint16_t global = TransPortIdx(portIdx);
        for (uint32_t i = 0; i < layout.availableCnt; ++i) {
            const uint8_t* entry = layout.data + i * kLayoutEntryBytes;
            const uint16_t xStart = bigEndianU16(entry);
            const uint16_t yStart = bigEndianU16(entry + 2);
            // Offsets wrap as 32-bit values, then read as signed.
            const auto dy = static_cast<int32_t>(yStart + area.y - static_cast<uint32_t>(areaSum.y));
            const auto dx = static_cast<int32_t>(xStart + area.x - static_cast<uint32_t>(areaSum.x));
            // The cabinet size is cast to signed first; otherwise a negative offset would be
            // converted to a large unsigned number before dividing.
            const int32_t rowIdx = dy / static_cast<int32_t>(height);
            const int32_t offsetHeight = dy % static_cast<int32_t>(height);
            // A card at 256 in a port area starting at 512, with the enclosing area at 0, has dx
            // 768; a width of 256 puts it in column 3 with no remainder.
            const int32_t colIdx = dx / static_cast<int32_t>(width);
            const int32_t offsetWidth = dx % static_cast<int32_t>(width);
            // Both tests are needed for negative offsets because division truncates towards zero:
            // -100 with a width of 256 gives column 0 but remainder -100, while -256 gives
            // remainder 0 but column -1.
            if (offsetWidth != 0 || offsetHeight != 0 || colIdx < 0 || static_cast<uint32_t>(colIdx) >= cols ||
                rowIdx < 0 || static_cast<uint32_t>(rowIdx) >= rows) {
                spdlog::info(
                    "{}:portIdx = {},rcvIdx = {},xStart = {},yStart = {},area.y = {}, areaSum.y = {},"
                    "area.x = {},areaSum.x = {}",
                    kLayoutFn, portIdx, i, xStart, yStart, uint32_t{area.y}, areaSum.y, uint32_t{area.x},
                    areaSum.x);
                spdlog::info("{}:portIdx = {},rcvIdx = {},rowIdx = {},colIdx = {},offsetWidth = {}, offsetHeight = {}",
                             kLayoutFn, portIdx, i, rowIdx, colIdx, offsetWidth, offsetHeight);
                // One card off the grid rejects the whole layout, and the remaining ports are
                // skipped.
                grid = false;
                return;
            }
            SReceiverStatus status;
            // The card gets no position, so it will be missing from the filtered result; its cell
            // stays invalid.
            if (device == nullptr || !device->GetReceiverInfo(global, static_cast<int>(i), status)) {
                continue;
            }
            const tagSRcvCardKey key{portIdx, static_cast<uint8_t>(i)};
            // Recorded even when the reading is invalid, so the card still receives whatever value
            // its cell holds after filtering.
            positions[key] = {static_cast<uint16_t>(rowIdx), static_cast<uint8_t>(colIdx)};
            matInput[static_cast<uint16_t>(rowIdx)][static_cast<size_t>(colIdx)] =
                readingValid(status) ? static_cast<float>(status.temperature) : CMeanFilter::kInvalidTemperature;
        }
    });
    return grid ? 1 : 0;
}

// Filters the cards as one map when they form a grid; otherwise gives each card its own reading,
// with gaps filled from neighbours in walk order.
std::map<tagSRcvCardKey, float> CDeviceSimulatorHelper::GetRcvCardsTemperature()
{
    std::map<tagSRcvCardKey, float> result;
    CMeanFilter::TemperatureMatrix matInput;
    std::map<tagSRcvCardKey, tagSFiterListPosition> positions;
    if (TransLayoutToMeanMatInput(matInput, positions) == 1) {
        // These steps work in turn on the same matrix, so their order affects the result, which is
        // read back only after the last one.
        CMeanFilter::meanFilterOverRange(matInput, 3);
        CMeanFilter::normalDistribution(matInput);
        CMeanFilter::dealOutlier(matInput, 3);
        CMeanFilter::printfMatInput(matInput);
        CMeanFilter::meanFilter(matInput, 3);
        CMeanFilter::printfMatInput(matInput);
        for (const auto& [key, position] : positions) {
            auto row = matInput.find(position.rowIdx);
            // Looking the cell up with checks leaves a card out if its row or column is no longer
            // there, instead of reading past the row.
            if (row != matInput.end() && row->second.size() > position.colIdx) {
                result[key] = row->second[position.colIdx];
            }
        }
    } else {
        // Starts afresh from the device; whatever the failed layout left in the matrix and
        // positions is ignored.
        const std::vector<SCardReading> cards = cardReadings(deviceModel());
        float fallback = 0.0f;
        // Finds the first valid reading in advance, so that invalid cards ahead of it have a value
        // to take.
        for (const SCardReading& card : cards) {
            if (card.valid) {
                fallback = card.temperature;
                break;
            }
        }
        for (const SCardReading& card : cards) {
            // Each valid reading becomes the substitute for the invalid cards after it: invalid,
            // 41, invalid, 43 becomes 41, 41, 41, 43. If no card is valid, all get 0.
            if (card.valid) {
                fallback = card.temperature;
            }
            result[card.key] = fallback;
        }
    }
    CMeanFilter::printfTemperature(result);
    return result;
}
