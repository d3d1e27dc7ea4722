#include "hardware/SimulatedHardware.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "hardware/CDeviceSimulator.h"
#include "platform/Platform.h"

namespace {
// Report 0x0a: packet header, then the records; offsets in a record.
constexpr size_t kRecordsAt = 24;
constexpr size_t kRecordsLengthAt = 22;
constexpr size_t kSlotAt = 2;
constexpr size_t kStatusAt = 4;
constexpr size_t kBoardTypeAt = 8;
constexpr size_t kTemperatureAt = 18;
constexpr size_t kPortCountAt = 32;
constexpr size_t kInputPortsAt = 40;
constexpr size_t kInputPortSize = 96;
constexpr size_t kLinkMaskAt = 38;
// Back board record.
constexpr uint8_t kBackBoard = 241;
constexpr size_t kGenlockPresentAt = 65;
constexpr size_t kGenlockTicksAt = 66;
constexpr size_t kAmbientAt = 584;
constexpr double kTickHz = 125000000.0;
// Card replies, offsets after the reply-type byte.
constexpr size_t kModuleCrcs = 0x328;
constexpr size_t kModules = 16;

uint16_t le16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
void putLe16(uint8_t* at, uint32_t v)
{
    at[0] = static_cast<uint8_t>(v & 0xFF);
    at[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void putLe32(uint8_t* at, uint32_t v)
{
    putLe16(at, v & 0xFFFF);
    putLe16(at + 2, v >> 16);
}
void putBe16(uint8_t* at, uint32_t v)
{
    at[0] = static_cast<uint8_t>((v >> 8) & 0xFF);
    at[1] = static_cast<uint8_t>(v & 0xFF);
}

bool isNetBoard(uint8_t type) { return type == 131 || type == 133; }
bool isFibreBoard(uint8_t type) { return type == 128 || type == 134 || type == 135; }
bool isOutputBoard(uint8_t type) { return isNetBoard(type) || isFibreBoard(type); }

uint32_t ticksOf(double hertz) { return static_cast<uint32_t>(std::lround(kTickHz / hertz)); }
}  // namespace

CSimulatedHardware& CSimulatedHardware::instance()
{
    // Never destroyed: the FPGA link's thread asks it until the process ends.
    static CSimulatedHardware* hardware = new CSimulatedHardware();
    return *hardware;
}

void CSimulatedHardware::setHooks(SHooks hooks)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hooks = std::move(hooks);
}

void CSimulatedHardware::setLayout(SLayout layout)
{
    std::lock_guard<std::mutex> follow(m_followMutex);
    m_layout = std::move(layout);
    m_layoutFollowed = false;
}

void CSimulatedHardware::followLocked(bool tell) const
{
    if (!m_layout.generation || !m_layout.chains) {
        return;
    }
    // Read before the cabinets: a change meanwhile is followed next time.
    const std::optional<uint64_t> generation = m_layout.generation();
    if (!generation || (m_layoutFollowed && *generation == m_layoutGeneration)) {
        return;
    }
    const Chains chains = m_layout.chains();
    m_layoutFollowed = true;
    m_layoutGeneration = *generation;
    // The one instance is never const: a read may follow the layout.
    (void)const_cast<CSimulatedHardware*>(this)->setWallChains(chains, tell);
}

void CSimulatedHardware::followLayout() const
{
    std::lock_guard<std::mutex> follow(m_followMutex);
    if (m_layoutHolds == 0) {
        followLocked(true);
    }
}

void CSimulatedHardware::holdLayout()
{
    std::lock_guard<std::mutex> follow(m_followMutex);
    ++m_layoutHolds;
}

void CSimulatedHardware::releaseLayout()
{
    std::lock_guard<std::mutex> follow(m_followMutex);
    if (m_layoutHolds > 0) {
        --m_layoutHolds;
    }
}

void CSimulatedHardware::cableLayout(uint64_t generation, const Chains& chains)
{
    std::lock_guard<std::mutex> follow(m_followMutex);
    m_layoutFollowed = true;
    m_layoutGeneration = generation;
    (void)setWallChains(chains, false);
}

void CSimulatedHardware::setReport(std::vector<Frame> frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames = std::move(frames);
    m_startFrames = m_frames;
    m_hasReport = true;
}

bool CSimulatedHardware::hasReport() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hasReport;
}

std::vector<CSimulatedHardware::Frame> CSimulatedHardware::reportFrames(uint64_t& generation) const
{
    followLayout();
    std::lock_guard<std::mutex> lock(m_mutex);
    generation = m_generation;
    if (std::chrono::steady_clock::now() < m_silentUntil) {
        return {};
    }
    return m_frames;
}

uint64_t CSimulatedHardware::generation() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

void CSimulatedHardware::markFed(uint64_t generation)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fedGeneration = std::max(m_fedGeneration, generation);
        m_lastFed = std::chrono::steady_clock::now();
    }
    m_fed.notify_all();
}

bool CSimulatedHardware::waitFed(uint64_t generation, std::chrono::milliseconds timeout,
                                 const std::atomic<bool>* stop) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool done = m_fed.wait_for(lock, timeout, [&] {
        return m_fedGeneration >= generation || std::chrono::steady_clock::now() < m_silentUntil ||
               (stop != nullptr && stop->load());
    });
    return done && (stop == nullptr || !stop->load());
}

void CSimulatedHardware::wakeFedWaiters() const
{
    // Taken so that a waiter between its look at the stop and its wait is
    // not missed.
    { std::lock_guard<std::mutex> lock(m_mutex); }
    m_fed.notify_all();
}

std::vector<CSimulatedHardware::SAt> CSimulatedHardware::recordsOf(uint16_t slot) const
{
    std::vector<SAt> found;
    for (size_t f = 0; f < m_frames.size(); ++f) {
        const Frame& frame = m_frames[f];
        if (frame.size() < kRecordsAt || frame.size() <= 16 || frame[16] != 0x0A) {
            continue;
        }
        const size_t end = std::min(frame.size(), kRecordsAt + le16(&frame[kRecordsLengthAt]));
        size_t at = kRecordsAt;
        while (at + kBoardTypeAt < end) {
            const uint16_t length = le16(&frame[at]);
            if (length == 0 || at + length > end) {
                break;
            }
            if (le16(&frame[at + kSlotAt]) == slot) {
                found.push_back(SAt{f, at});
            }
            at += length;
        }
    }
    return found;
}

std::vector<CSimulatedHardware::SAt> CSimulatedHardware::inputRecordsOf(uint16_t slot) const
{
    std::vector<SAt> records = recordsOf(slot);
    std::erase_if(records, [this](const SAt& at) {
        const uint8_t type = m_frames[at.frame][at.record + kBoardTypeAt];
        return type == kBackBoard || isOutputBoard(type) || le16(&m_frames[at.frame][at.record]) <= kPortCountAt;
    });
    return records;
}

void CSimulatedHardware::changed(std::unique_lock<std::mutex>& lock, bool cards)
{
    if (!cards) {
        ++m_generation;
        const std::function<void()> hook = m_hooks.reportChanged;
        lock.unlock();
        if (hook) {
            hook();
        }
        return;
    }
    const SHooks hooks = m_hooks;
    lock.unlock();
    tellCards(hooks);
}

void CSimulatedHardware::tellCards(const SHooks& hooks)
{
    if (!hooks.cardsChanged || hooks.cardsChanged() || !hooks.startDetection) {
        return;
    }
    // The detection's passes wait for the power-on parameter push, which
    // this configuration never makes: only the detection reads that mark.
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    if (!helper.GetInitParamSentPowOnFinish()) {
        helper.InitParamSentPowOnFinish(1);
    }
    hooks.startDetection();
}

CSimulatedHardware::SChange CSimulatedHardware::settle(std::unique_lock<std::mutex>& lock,
                                                      const std::vector<Frame>& before, bool cardsToo)
{
    if (m_frames == before) {
        return SChange{{}, false};
    }
    const SHooks hooks = m_hooks;
    changed(lock, false);
    if (cardsToo) {
        tellCards(hooks);
    }
    return SChange{{}, true};
}

void CSimulatedHardware::socChanged()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    changed(lock, false);
}

uint8_t* CSimulatedHardware::inputPortBytes(uint16_t slot, uint8_t port, std::string& missing)
{
    const std::vector<SAt> records = inputRecordsOf(slot);
    for (const SAt& at : records) {
        uint8_t* rec = &m_frames[at.frame][at.record];
        const uint16_t length = le16(rec);
        for (size_t i = 0; i < rec[kPortCountAt]; ++i) {
            const size_t p = kInputPortsAt + kInputPortSize * i;
            if (p + kInputPortSize <= length && rec[p + 1] == port) {
                return rec + p;
            }
        }
    }
    missing = records.empty() ? "slot" : "port";
    return nullptr;
}

CSimulatedHardware::SChange CSimulatedHardware::setInputSignal(uint16_t slot, uint8_t port, bool present)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::vector<Frame> before = m_frames;
    std::string missing;
    uint8_t* r = inputPortBytes(slot, port, missing);
    if (r == nullptr) {
        return missing;
    }
    r[2] = static_cast<uint8_t>(present ? (r[2] | 0x01) : (r[2] & ~0x01));
    return settle(lock, before);
}

CSimulatedHardware::SChange CSimulatedHardware::setInputFormat(uint16_t slot, uint8_t port, const SFormat& format)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::vector<Frame> before = m_frames;
    std::string missing;
    uint8_t* r = inputPortBytes(slot, port, missing);
    if (r == nullptr) {
        return missing;
    }
    if (format.frameRate) {
        putLe32(r + 3, ticksOf(*format.frameRate));
    }
    if (format.height) {
        putLe16(r + 11, *format.height);
    }
    if (format.width) {
        putLe16(r + 13, *format.width);
    }
    if (format.colorDepth) {
        const uint8_t code = *format.colorDepth == 10 ? 1 : *format.colorDepth == 12 ? 2 : 0;
        r[15] = static_cast<uint8_t>((r[15] & ~0x03) | code);
    }
    if (format.interlaced) {
        r[15] = static_cast<uint8_t>(*format.interlaced ? (r[15] | 0x10) : (r[15] & ~0x10));
    }
    return settle(lock, before);
}

CSimulatedHardware::SChange CSimulatedHardware::setOutputLink(uint16_t slot, uint8_t port, bool connected)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::vector<Frame> before = m_frames;
    const std::vector<SAt> records = recordsOf(slot);
    for (const SAt& at : records) {
        uint8_t* rec = &m_frames[at.frame][at.record];
        const uint8_t type = rec[kBoardTypeAt];
        if (!isOutputBoard(type) || le16(rec) < kLinkMaskAt + 4 || port >= rec[kPortCountAt]) {
            continue;
        }
        if (isNetBoard(type)) {
            if (port >= 32) {
                return "port";
            }
            uint32_t mask = rec[38] | (rec[39] << 8) | (rec[40] << 16) | (static_cast<uint32_t>(rec[41]) << 24);
            mask = connected ? (mask | (1u << port)) : (mask & ~(1u << port));
            putLe32(rec + kLinkMaskAt, mask);
        } else {
            if (port >= 8) {
                return "port";
            }
            const auto bit = static_cast<uint8_t>(1u << port);
            rec[kLinkMaskAt] = static_cast<uint8_t>(connected ? (rec[kLinkMaskAt] | bit) : (rec[kLinkMaskAt] & ~bit));
        }
        return settle(lock, before);
    }
    const bool output = std::any_of(records.begin(), records.end(), [&](const SAt& at) {
        return isOutputBoard(m_frames[at.frame][at.record + kBoardTypeAt]);
    });
    return output ? "port" : "slot";
}

CSimulatedHardware::SChange CSimulatedHardware::setBoardPresent(uint16_t slot, bool present)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::vector<Frame> before = m_frames;
    const std::vector<SAt> records = recordsOf(slot);
    if (records.empty() || m_frames[records.front().frame][records.front().record + kBoardTypeAt] == kBackBoard) {
        return "slot";
    }
    const bool output = isOutputBoard(m_frames[records.front().frame][records.front().record + kBoardTypeAt]);
    for (const SAt& at : records) {
        uint8_t& status = m_frames[at.frame][at.record + kStatusAt];
        status = static_cast<uint8_t>(present ? (status | 0x01) : (status & ~0x01));
    }
    // The cards behind an output board are found again by detection.
    return settle(lock, before, output);
}

uint16_t CSimulatedHardware::temperatureWord(double celsius)
{
    const long code = std::lround((celsius + 273.15) * 4096.0 / 503.975);
    return static_cast<uint16_t>(0x8000 | 0x2000 | (std::clamp<long>(code, 0, 0xFFF) & 0xFFF));
}

CSimulatedHardware::SChange CSimulatedHardware::setBoardTemperature(uint16_t slot, double celsius)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::vector<Frame> before = m_frames;
    const std::vector<SAt> records = recordsOf(slot);
    if (records.empty()) {
        return "slot";
    }
    for (const SAt& at : records) {
        putLe16(&m_frames[at.frame][at.record + kTemperatureAt], temperatureWord(celsius));
    }
    return settle(lock, before);
}

CSimulatedHardware::SChange CSimulatedHardware::setAmbientTemperature(int sensor, std::optional<double> celsius)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::vector<Frame> before = m_frames;
    for (const SAt& at : recordsOf(0)) {
        uint8_t* rec = &m_frames[at.frame][at.record];
        if (rec[kBoardTypeAt] != kBackBoard || le16(rec) < kAmbientAt + 4) {
            continue;
        }
        uint8_t* bytes = rec + kAmbientAt + 2 * static_cast<size_t>(sensor - 1);
        if (!celsius) {
            bytes[0] = 127;
            bytes[1] = 255;
        } else {
            const double whole = std::trunc(*celsius);
            bytes[0] = static_cast<uint8_t>(static_cast<int8_t>(whole));
            bytes[1] = static_cast<uint8_t>(std::lround(std::abs(*celsius - whole) / 0.0625));
        }
        return settle(lock, before);
    }
    return "sensor";
}

CSimulatedHardware::SChange CSimulatedHardware::setGenlock(bool present, std::optional<double> frameRate)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::vector<Frame> before = m_frames;
    for (const SAt& at : recordsOf(0)) {
        uint8_t* rec = &m_frames[at.frame][at.record];
        if (rec[kBoardTypeAt] != kBackBoard || le16(rec) < kGenlockTicksAt + 4) {
            continue;
        }
        rec[kGenlockPresentAt] = present ? 1 : 0;
        if (!present) {
            putLe32(rec + kGenlockTicksAt, 0);
        } else if (frameRate) {
            putLe32(rec + kGenlockTicksAt, ticksOf(*frameRate));
        }
        return settle(lock, before);
    }
    return "genlock";
}

void CSimulatedHardware::silenceLink(std::chrono::milliseconds duration)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_silentUntil = std::chrono::steady_clock::now() + duration;
        m_silenceEndsAt = std::chrono::system_clock::now() + duration;
    }
    m_fed.notify_all();
}

bool CSimulatedHardware::linkSilent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::chrono::steady_clock::now() < m_silentUntil;
}

std::optional<std::chrono::system_clock::time_point> CSimulatedHardware::silenceEnds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (std::chrono::steady_clock::now() >= m_silentUntil) {
        return std::nullopt;
    }
    return m_silenceEndsAt;
}

std::optional<std::chrono::steady_clock::time_point> CSimulatedHardware::lastFed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastFed;
}

std::vector<CSimulatedHardware::SBoard> CSimulatedHardware::boards() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::map<uint16_t, SBoard> bySlot;
    for (const Frame& frame : m_frames) {
        if (frame.size() < kRecordsAt) {
            continue;
        }
        const size_t end = std::min(frame.size(), kRecordsAt + le16(&frame[kRecordsLengthAt]));
        size_t at = kRecordsAt;
        while (at + kBoardTypeAt < end) {
            const uint16_t length = le16(&frame[at]);
            if (length == 0 || at + length > end) {
                break;
            }
            const uint8_t* rec = &frame[at];
            SBoard& board = bySlot[le16(rec + kSlotAt)];
            board.slot = le16(rec + kSlotAt);
            board.boardType = rec[kBoardTypeAt];
            board.present = (rec[kStatusAt] & 0x01) != 0;
            if (length > kPortCountAt && board.boardType != kBackBoard) {
                if (isOutputBoard(board.boardType)) {
                    board.outputPorts = std::max(board.outputPorts, rec[kPortCountAt]);
                } else {
                    for (size_t i = 0; i < rec[kPortCountAt]; ++i) {
                        const size_t p = kInputPortsAt + kInputPortSize * i;
                        if (p + kInputPortSize <= length) {
                            board.inputPorts = std::max<uint8_t>(board.inputPorts, static_cast<uint8_t>(rec[p + 1] + 1));
                        }
                    }
                }
            }
            at += length;
        }
    }
    std::vector<SBoard> list;
    for (const auto& [slot, board] : bySlot) {
        list.push_back(board);
    }
    return list;
}

bool CSimulatedHardware::setChain(uint16_t slot, uint8_t port, uint16_t cards)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_chains.find({slot, port});
    if (it != m_chains.end() && it->second == cards) {
        return false;
    }
    m_chains[{slot, port}] = cards;
    changed(lock, true);
    return true;
}

bool CSimulatedHardware::setWallChains(const std::map<std::pair<uint16_t, uint8_t>, uint16_t>& chains, bool tell)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    bool any = false;
    for (const auto& [port, cards] : chains) {
        auto last = m_wallChains.find(port);
        if (last == m_wallChains.end() || last->second != cards) {
            m_chains[port] = cards;
            any = true;
        }
    }
    for (const auto& [port, cards] : m_wallChains) {
        if (chains.count(port) == 0) {
            m_chains[port] = 0;
            any = true;
        }
    }
    m_wallChains = chains;
    if (any && tell) {
        changed(lock, true);
    }
    return any;
}

std::optional<uint16_t> CSimulatedHardware::chain(uint16_t slot, uint8_t port) const
{
    followLayout();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_chains.find({slot, port});
    if (it == m_chains.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool CSimulatedHardware::setCard(uint16_t slot, uint8_t port, uint16_t card, const SCard& state)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_cards.find(Key{slot, port, card});
    const SCard& was = it == m_cards.end() ? SCard{} : it->second;
    if (was.present == state.present && was.temperature == state.temperature && was.fanSpeed == state.fanSpeed &&
        was.powerNormal == state.powerNormal && was.voltage == state.voltage && was.spoil == state.spoil) {
        return false;
    }
    m_cards[Key{slot, port, card}] = state;
    changed(lock, true);
    return true;
}

CSimulatedHardware::SCard CSimulatedHardware::card(uint16_t slot, uint8_t port, uint16_t card) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_cards.find(Key{slot, port, card});
    return it == m_cards.end() ? SCard{} : it->second;
}

void CSimulatedHardware::applyCard(const SCard& state, uint8_t detectType, std::vector<uint8_t>& reply)
{
    if (reply.size() < kModuleCrcs + 4 * kModules + 1) {
        return;
    }
    uint8_t* b = reply.data() + 1;
    if (detectType == 0xFF) {
        if (state.temperature) {
            b[0x04] = static_cast<uint8_t>(static_cast<int8_t>(*state.temperature));
            b[0x05] = 0;
        }
        if (state.voltage) {
            const double whole = std::floor(*state.voltage);
            for (size_t i = 0; i < 2; ++i) {
                b[0x57 + 2 * i] = static_cast<uint8_t>(whole);
                b[0x58 + 2 * i] = static_cast<uint8_t>(std::lround((*state.voltage - whole) * 255.0));
            }
        }
        if (state.powerNormal) {
            b[0x7E] = static_cast<uint8_t>(*state.powerNormal ? (b[0x7E] | 0x3C) : (b[0x7E] & ~0x3C));
        }
        if (state.fanSpeed) {
            b[0xB4] |= 0x03;
            putBe16(b + 0xB5, *state.fanSpeed);
            putBe16(b + 0xB7, *state.fanSpeed);
        }
    }
    if (state.spoil == ESpoil::Checksum && (detectType == 0x0B || detectType == 0x0F || detectType == 0x0D)) {
        for (size_t k = 0; k < 4 * kModules; ++k) {
            b[kModuleCrcs + k] = static_cast<uint8_t>(~b[kModuleCrcs + k]);
        }
    }
}

void CSimulatedHardware::reset()
{
    std::lock_guard<std::mutex> follow(m_followMutex);
    m_layoutFollowed = false;
    m_layoutHolds = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.clear();
    m_startFrames.clear();
    m_hasReport = false;
    m_generation = 0;
    m_fedGeneration = 0;
    m_lastFed.reset();
    m_silentUntil = {};
    m_chains.clear();
    m_wallChains.clear();
    m_cards.clear();
}

void CSimulatedHardware::restoreStart()
{
    platform::desktop::ClearThermalZoneText();
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool cards = m_chains != m_wallChains || !m_cards.empty();
    m_frames = m_startFrames;
    m_silentUntil = {};
    // The wall's chains stay as its layout set them; the project's reset
    // then cables those of the start's layout.
    m_chains = m_wallChains;
    m_cards.clear();
    changed(lock, false);
    if (cards) {
        lock.lock();
        changed(lock, true);
    }
}
