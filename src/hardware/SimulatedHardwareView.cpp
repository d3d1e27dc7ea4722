// CSimulatedHardware::view: the held report's records decoded for readers.

#include <algorithm>
#include <cmath>

#include "hardware/SimulatedHardware.h"

namespace {
namespace report_view {

// Report 0x0a: packet header, then the records; offsets in a record.
constexpr size_t kRecords = 24;
constexpr size_t kRecordsLength = 22;
constexpr size_t kSlot = 2;
constexpr size_t kStatus = 4;
constexpr size_t kType = 8;
constexpr size_t kTemperature = 18;
constexpr size_t kPorts = 32;
constexpr size_t kLinkMask = 38;
constexpr size_t kInputs = 40;
constexpr size_t kInputSize = 96;
constexpr size_t kGenlockPresent = 65;
constexpr size_t kGenlockTicks = 66;
constexpr size_t kAmbient = 584;
constexpr uint8_t kBack = 241;
constexpr double kTickHz = 125000000.0;

uint32_t le(const uint8_t* at, size_t bytes)
{
    uint32_t v = 0;
    for (size_t i = bytes; i-- > 0;)
        v = (v << 8) | at[i];
    return v;
}

double rateOf(uint32_t ticks) { return ticks == 0 ? 0.0 : std::round(kTickHz / ticks * 1000.0) / 1000.0; }

// A board's temperature word: bit 15 marks a reading, the low 12 bits the code.
std::optional<double> celsiusOf(uint32_t word)
{
    if ((word & 0x8000) == 0)
        return std::nullopt;
    return std::round(((word & 0xFFF) * 503.975 / 4096.0 - 273.15) * 10.0) / 10.0;
}

bool isNet(uint8_t type) { return type == 131 || type == 133; }
bool isFibre(uint8_t type) { return type == 128 || type == 134 || type == 135; }

void readRecord(const uint8_t* rec, size_t length, CSimulatedHardware::SView& view)
{
    const auto slot = static_cast<uint16_t>(le(rec + kSlot, 2));
    const uint8_t type = rec[kType];
    if (type == kBack) {
        if (length >= kGenlockTicks + 4) {
            view.genlock = rec[kGenlockPresent] != 0;
            view.genlockRate = rateOf(le(rec + kGenlockTicks, 4));
        }
        for (size_t sensor = 0; sensor < 2 && length >= kAmbient + 4; ++sensor) {
            const uint8_t* b = rec + kAmbient + 2 * sensor;
            if (b[0] == 127 && b[1] == 255)
                view.ambient[sensor].reset();
            else
                view.ambient[sensor] = static_cast<int8_t>(b[0]) + b[1] * 0.0625;
        }
        return;
    }
    if (length > kTemperature + 2 &&
        std::none_of(view.boards.begin(), view.boards.end(), [&](const auto& b) { return b.slot == slot; }))
        view.boards.push_back({slot, type, (rec[kStatus] & 0x01) != 0, celsiusOf(le(rec + kTemperature, 2))});
    if (length <= kPorts)
        return;
    if (isNet(type) || isFibre(type)) {
        if (length < kLinkMask + 4)
            return;
        const uint32_t mask = isNet(type) ? le(rec + kLinkMask, 4) : rec[kLinkMask];
        const size_t ports = std::min<size_t>(rec[kPorts], isNet(type) ? 32 : 8);
        for (size_t p = 0; p < ports; ++p)
            view.links.push_back({slot, static_cast<uint8_t>(p), (mask >> p & 1u) != 0});
        return;
    }
    for (size_t i = 0; i < rec[kPorts]; ++i) {
        const size_t at = kInputs + kInputSize * i;
        if (at + kInputSize > length)
            break;
        const uint8_t* r = rec + at;
        const int depth = (r[15] & 0x03) == 1 ? 10 : (r[15] & 0x03) == 2 ? 12 : 8;
        view.inputs.push_back({slot, r[1], (r[2] & 0x01) != 0, static_cast<uint16_t>(le(r + 13, 2)),
                               static_cast<uint16_t>(le(r + 11, 2)), rateOf(le(r + 3, 4)), depth,
                               (r[15] & 0x10) != 0});
    }
}

}  // namespace report_view
}  // namespace

CSimulatedHardware::SView CSimulatedHardware::view() const
{
    using namespace report_view;
    followLayout();
    std::lock_guard<std::mutex> lock(m_mutex);
    SView view;
    for (const Frame& frame : m_frames) {
        if (frame.size() < kRecords || frame[16] != 0x0A)
            continue;
        const size_t end = std::min(frame.size(), kRecords + le(&frame[kRecordsLength], 2));
        for (size_t at = kRecords; at + kType < end;) {
            const auto length = static_cast<uint16_t>(le(&frame[at], 2));
            if (length == 0 || at + length > end)
                break;
            readRecord(&frame[at], length, view);
            at += length;
        }
    }
    view.linkSilent = std::chrono::steady_clock::now() < m_silentUntil;
    view.chains = m_chains;
    view.cards = m_cards;
    return view;
}
