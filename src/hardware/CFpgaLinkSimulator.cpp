#include "hardware/CFpgaLinkSimulator.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/Crc32.h"
#include "core/FrameRoute.h"
#include "core/frameWrapper.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/SimulatedHardware.h"
#include "core/LittleEndian.h"

namespace {
using littleendian::le16;

// Frames as they reach the link: the 32-byte raw-Ethernet prefix, then the
// FPGA payload (16-byte header, tunnel header, card data).
constexpr size_t kPrefix = 32;
constexpr size_t kTunnelCommand = kPrefix + 16;
constexpr size_t kTunnelSlot = kPrefix + 1;
constexpr size_t kTunnelBoardType = kPrefix + 6;
constexpr size_t kTunnelPort = kPrefix + 17;
constexpr size_t kCardDataLength = kPrefix + 21;
constexpr size_t kCardData = kPrefix + 23;
constexpr uint8_t kTunnel = 0xCC;
constexpr uint8_t kDetectFrame = 0x07;
constexpr uint8_t kTrimmingPacket = 0x58;
constexpr uint8_t kTrimmingRead = 0x44;
constexpr uint8_t kDetectSubFrameTag[] = {0x43, 0x57, 0x83, 0x97};

// Reports 0xEE (offsets in the report).
constexpr size_t kReportPort = 21;
constexpr size_t kReportFlags = 23;
constexpr size_t kCardReply = 37;
constexpr uint8_t kCardFrameHeader[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
constexpr uint8_t kFlagsCard = 0x05;
constexpr uint8_t kFlagsPortEnd = 0x04;
constexpr uint8_t kFlagsReadBack = 0x01;
constexpr uint8_t kDetectReply = 0x08;
constexpr uint8_t kReadBackReply = 0x59;
// What a cut card reply still carries: the report's head and 64 bytes.
constexpr size_t kCutReplySize = kCardReply + 64;

// Card replies: offsets after the reply-type byte.
constexpr size_t kModuleBlocks = 0x28;
constexpr size_t kModuleCrcs = 0x328;
constexpr size_t kModules = 16;
constexpr size_t kModulesFitted = 2;
constexpr size_t kCrcSpan = 252;
constexpr uint16_t kManufacturer = 27629;
constexpr uint16_t kProductFamily = 2;
constexpr uint16_t kThirdIdentifier = 1;
constexpr uint16_t kMaxBrightness = 4000;

// The gamut the simulated cards and modules report (red, green, blue,
// white: luminance, x, y).
constexpr float kGamut[12] = {244.0F, 0.687F, 0.3128F, 584.0F, 0.188F, 0.711F,
                              55.0F,  0.137F, 0.051F,  883.0F, 0.3127F, 0.3295F};

void putLe16(uint8_t* at, uint32_t v)
{
    at[0] = static_cast<uint8_t>(v & 0xFF);
    at[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void putBe16(uint8_t* at, uint32_t v)
{
    at[0] = static_cast<uint8_t>((v >> 8) & 0xFF);
    at[1] = static_cast<uint8_t>(v & 0xFF);
}

void putBe32(uint8_t* at, uint32_t v)
{
    putBe16(at, v >> 16);
    putBe16(at + 2, v & 0xFFFF);
}

void putLe32(uint8_t* at, uint32_t v)
{
    putLe16(at, v & 0xFFFF);
    putLe16(at + 2, v >> 16);
}

uint16_t be16(const uint8_t* at) { return static_cast<uint16_t>((at[0] << 8) | at[1]); }

void putGamut(uint8_t* at)
{
    static_assert(sizeof(float) == 4, "f32");
    std::memcpy(at, kGamut, sizeof(kGamut));
}

// The CRC of a module block: the block followed by zeros up to 252 bytes.
uint32_t moduleCrc(const uint8_t* block, size_t size)
{
    uint8_t span[kCrcSpan] = {};
    std::memcpy(span, block, size);
    CCrc32 crc;
    return crc.CrcCompute(span, kCrcSpan, true);
}

// Module replies: receiver index, presence of the fitted modules, the
// blocks and every block's CRC.
void moduleReply(uint8_t* b, uint16_t card, size_t blockSize, void (*fill)(uint8_t*))
{
    putBe16(b + 0x06, card);
    for (size_t k = 0; k < kModulesFitted; ++k) {
        b[0x08 + 2 * k] = static_cast<uint8_t>(1u << k);
        fill(b + kModuleBlocks + blockSize * k);
    }
    for (size_t k = 0; k < kModules; ++k) {
        putLe32(b + kModuleCrcs + 4 * k, moduleCrc(b + kModuleBlocks + blockSize * k, blockSize));
    }
}

void cabinetBlock(uint8_t* block)
{
    putLe16(block, kManufacturer);
    putLe16(block + 2, kProductFamily);
    putLe16(block + 4, kThirdIdentifier);
}

void basicReply(uint8_t* b, uint16_t slot, uint8_t portIdx, uint16_t card)
{
    b[0x01] = 0x23;  // card type: four voltages and power supplies
    b[0x02] = 1;     // FPGA version 1.0
    b[0x04] = static_cast<uint8_t>(38 + (100 * card) % 17);
    b[0x06] = static_cast<uint8_t>(30 + (50 * card) % 26);
    putBe32(b + 0x26, 1000000 / 256);  // frames, in units of 256
    putBe32(b + 0x2E, 10);             // work time
    b[0x46] = 0x80;
    putBe16(b + 0x54, card);
    b[0x57] = 5;  // voltages 0 and 1: 5.0 V
    b[0x59] = 5;
    b[0x6D] = 1;  // controller version 1.0
    b[0x70] = 0x40;
    b[0x7E] = 0x3C;  // power supplies 0 to 3 normal
    b[0xB4] = 0x03;  // two fans
    putBe16(b + 0xB5, 4000);
    putBe16(b + 0xB7, 4000);
    // Identity: the text at 0xBD and the 32 bytes from 0xCD, which begin
    // with the three cabinet identifiers.
    const std::string uid = fmt::format("S{:02X}P{:02X}C{:04X}", slot & 0xFF, portIdx, card);
    std::memcpy(b + 0xBD, uid.data(), uid.size());
    putLe16(b + 0xCD, kManufacturer);
    putLe16(b + 0xCF, kProductFamily);
    putLe16(b + 0xD1, kThirdIdentifier);
    b[0xD3] = static_cast<uint8_t>(slot & 0xFF);
    b[0xD4] = portIdx;
    putBe16(b + 0xD5, card);
    putLe16(b + 0xED, kMaxBrightness);
    putGamut(b + 0x114);
    putGamut(b + 0x144);
}

// A report 0xEE of a board's port with the card reply type byte.
std::vector<uint8_t> report(const COutputBoardSimulator& board, uint16_t portPos, uint8_t flags, uint8_t replyType,
                            size_t size)
{
    std::vector<uint8_t> r(size, 0);
    r[0] = 1;
    putLe16(&r[1], board.GetSlot());
    r[6] = board.GetBoardType();
    putLe16(&r[14], static_cast<uint32_t>(size - 16));
    r[16] = 0xEE;
    putLe16(&r[kReportPort], portPos);
    r[kReportFlags] = flags;
    std::memcpy(&r[25], kCardFrameHeader, sizeof(kCardFrameHeader));
    r[kCardReply] = replyType;
    return r;
}

// The detect type a detect request asks for: the sub-frame's, or the basic
// detection when it has none.
uint8_t detectTypeOf(const std::vector<uint8_t>& bytes, uint16_t cardDataLength)
{
    const uint8_t* card = bytes.data() + kCardData;
    if (cardDataLength >= 13 && std::memcmp(card + 8, kDetectSubFrameTag, sizeof(kDetectSubFrameTag)) == 0) {
        return card[12];
    }
    return CFpgaLinkSimulator::kBasicDetect;
}

}  // namespace

struct CFpgaLinkSimulator::SQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<platform::SFpgaLinkFrame> frames;
    std::mutex tableMutex;
};

CFpgaLinkSimulator* CFpgaLinkSimulator::getInstance()
{
    // Never destroyed: the link may call its listener until the process ends.
    static CFpgaLinkSimulator* instance = new CFpgaLinkSimulator();
    return instance;
}

CFpgaLinkSimulator::CFpgaLinkSimulator() : m_queue(std::make_shared<SQueue>())
{
    // The listener runs on the sending thread: it only queues the frame.
    std::weak_ptr<SQueue> queue = m_queue;
    platform::desktop::SetFpgaLinkListener([queue](const platform::SFpgaLinkFrame& frame) {
        if (frame.link != platform::EFpgaLink::Lan) {
            return;
        }
        if (auto q = queue.lock()) {
            std::lock_guard<std::mutex> lock(q->mutex);
            q->frames.push_back(frame);
            q->wake.notify_one();
        }
    });
    std::thread([this] { run(); }).detach();
}

void CFpgaLinkSimulator::run()
{
    std::shared_ptr<SQueue> q = m_queue;
    for (;;) {
        platform::SFpgaLinkFrame frame;
        {
            std::unique_lock<std::mutex> lock(q->mutex);
            q->wake.wait(lock, [&] { return !q->frames.empty(); });
            frame = std::move(q->frames.front());
            q->frames.pop_front();
        }
        // A silent link answers nothing: what it was sent is lost.
        if (CSimulatedHardware::instance().linkSilent()) {
            continue;
        }
        for (auto& bytes : repliesTo(frame)) {
            auto wrapper = std::make_shared<_stFrameWrapper>();
            wrapper->channelType = FrameChannelType_FTA_LAN;
            wrapper->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
            frameroute::takeInputFrame(wrapper);
        }
    }
}

void CFpgaLinkSimulator::setCardTable(std::map<uint8_t, SPortCards> table)
{
    auto next = table.empty() ? nullptr : std::make_shared<const std::map<uint8_t, SPortCards>>(std::move(table));
    std::lock_guard<std::mutex> lock(m_queue->tableMutex);
    m_table = std::move(next);
}

CFpgaLinkSimulator::SPortCards CFpgaLinkSimulator::cardsOf(const COutputPortSimulator& port) const
{
    std::shared_ptr<const std::map<uint8_t, SPortCards>> table;
    {
        std::lock_guard<std::mutex> lock(m_queue->tableMutex);
        table = m_table;
    }
    if (table) {
        auto it = table->find(port.GetPortIdx());
        if (it != table->end()) {
            return it->second;
        }
    }
    SPortCards cards;
    cards.cards = port.GetAvailabRcvSize();
    return cards;
}

uint16_t CFpgaLinkSimulator::chainLength(uint16_t slot, uint8_t position) const
{
    if (const std::optional<uint16_t> chain = CSimulatedHardware::instance().chain(slot, position)) {
        return *chain;
    }
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        if (board == nullptr || board->GetSlot() != slot) {
            continue;
        }
        const std::vector<COutputPortSimulator*> ports = board->getNetportSimulators();
        return position < ports.size() ? cardsOf(*ports[position]).cards : 0;
    }
    return 0;
}

std::vector<std::vector<uint8_t>> CFpgaLinkSimulator::repliesTo(const platform::SFpgaLinkFrame& frame) const
{
    const std::vector<uint8_t>& bytes = frame.bytes;
    if (frame.link != platform::EFpgaLink::Lan || bytes.size() < kCardData + 1 || bytes[kTunnelCommand] != kTunnel) {
        return {};
    }
    const uint16_t cardDataLength = le16(bytes.data() + kCardDataLength);
    if (kCardData + cardDataLength > bytes.size()) {
        spdlog::warn("CFpgaLinkSimulator: card data of {} bytes runs past the frame of {}, no answer", cardDataLength,
                     bytes.size());
        return {};
    }
    const uint8_t* card = bytes.data() + kCardData;
    if (frame.controlType == FrameControlType_DETECTRCV_AUTOMATIC && card[0] == kDetectFrame) {
        return detectReplies(detectTypeOf(bytes, cardDataLength));
    }
    if (cardDataLength >= 14 && card[0] == kTrimmingPacket && card[5] == kTrimmingRead) {
        return trimmingReply(bytes);
    }
    return {};
}

std::vector<std::vector<uint8_t>> CFpgaLinkSimulator::cardReplies(uint8_t detectType, uint16_t slot,
                                                                   uint8_t position, const COutputPortSimulator& port,
                                                                   uint16_t cards) const
{
    const CSimulatedHardware& hardware = CSimulatedHardware::instance();
    std::vector<std::vector<uint8_t>> replies;
    for (uint16_t number = 0; number < cards; ++number) {
        const CSimulatedHardware::SCard state = hardware.card(slot, position, number);
        if (!state.present) {
            continue;
        }
        std::vector<uint8_t> reply = cardReply(detectType, slot, port.GetPortIdx(), number);
        CSimulatedHardware::applyCard(state, detectType, reply);
        if (state.spoil == CSimulatedHardware::ESpoil::Cut) {
            reply.resize(kCutReplySize - kCardReply);
        }
        replies.push_back(std::move(reply));
    }
    return replies;
}

std::vector<std::vector<uint8_t>> CFpgaLinkSimulator::portCardReplies(uint8_t detectType, uint16_t slot,
                                                                       uint8_t position) const
{
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        if (board == nullptr || board->GetSlot() != slot) {
            continue;
        }
        const std::vector<COutputPortSimulator*> ports = board->getNetportSimulators();
        if (position >= ports.size() || ports[position] == nullptr) {
            return {};
        }
        return cardReplies(detectType, slot, position, *ports[position], chainLength(slot, position));
    }
    return {};
}

std::vector<std::vector<uint8_t>> CFpgaLinkSimulator::detectReplies(uint8_t detectType) const
{
    std::vector<std::vector<uint8_t>> reports;
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        const std::vector<COutputPortSimulator*> ports = board->getNetportSimulators();
        const CSimulatedHardware& hardware = CSimulatedHardware::instance();
        for (size_t position = 0; position < ports.size(); ++position) {
            SPortCards cards = cardsOf(*ports[position]);
            const auto onBoard = static_cast<uint8_t>(position);
            if (const std::optional<uint16_t> chain = hardware.chain(board->GetSlot(), onBoard)) {
                cards.cards = *chain;
            }
            for (const std::vector<uint8_t>& reply :
                 cardReplies(detectType, board->GetSlot(), onBoard, *ports[position], cards.cards)) {
                std::vector<uint8_t> r = report(*board, static_cast<uint16_t>(position), kFlagsCard, kDetectReply,
                                                kCardReply + reply.size());
                std::memcpy(&r[kCardReply], reply.data(), reply.size());
                reports.push_back(std::move(r));
            }
            if (!cards.endWithheld) {
                reports.push_back(report(*board, static_cast<uint16_t>(position), kFlagsPortEnd, kDetectReply, 40));
            }
        }
    }
    return reports;
}

std::vector<uint8_t> CFpgaLinkSimulator::cardReply(uint8_t detectType, uint16_t slot, uint8_t portIdx, uint16_t card)
{
    std::vector<uint8_t> reply(kDetectReplySize - kCardReply, 0);
    reply[0] = kDetectReply;
    uint8_t* b = reply.data() + 1;
    switch (detectType) {
    case 0x0B:
    case 0x0F:
        moduleReply(b, card, 48, putGamut);
        break;
    case 0x0D:
        moduleReply(b, card, 32, cabinetBlock);
        break;
    case 0x09:
        putBe16(b + 0x06, card);
        break;
    default:
        basicReply(b, slot, portIdx, card);
        break;
    }
    return reply;
}

std::vector<std::vector<uint8_t>> CFpgaLinkSimulator::trimmingReply(const std::vector<uint8_t>& bytes) const
{
    const uint16_t slot = le16(bytes.data() + kTunnelSlot);
    const uint8_t boardType = bytes[kTunnelBoardType];
    const uint16_t portIdx = le16(bytes.data() + kTunnelPort);
    const uint8_t* card = bytes.data() + kCardData;
    const uint16_t number = be16(card + 3);
    const uint32_t width = be16(card + 10);
    const uint32_t height = be16(card + 12);
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        if (board == nullptr || board->GetSlotToFPGA() != slot || board->GetBoardType() != boardType) {
            continue;
        }
        const std::vector<COutputPortSimulator*> ports = board->getNetportSimulators();
        for (size_t position = 0; position < ports.size(); ++position) {
            if (ports[position]->GetPortIdxToFPGA() != portIdx) {
                continue;
            }
            if (number >= cardsOf(*ports[position]).cards) {
                return {};
            }
            if (width * height > kMaxTrimmingBytes) {
                spdlog::warn("CFpgaLinkSimulator: trimming read of {} x {} pixels, no answer", width, height);
                return {};
            }
            std::vector<uint8_t> r =
                report(*board, static_cast<uint16_t>(position), kFlagsReadBack, kReadBackReply, 40 + width * height);
            r[38] = 1;
            r[39] = 1;
            return {std::move(r)};
        }
    }
    return {};
}
