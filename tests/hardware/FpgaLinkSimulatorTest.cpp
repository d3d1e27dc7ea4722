// The simulated FPGAs and receiving cards on the desktop FPGA link.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/EventWait.h"
#include "core/FrameRoute.h"
#include "core/TestHome.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CFpgaLinkSimulator.h"
#include "platform/FpgaLink.h"
#include "core/SimulatorModel.h"

namespace fpga_link_simulator_test {

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint16_t kSlot = 7;
constexpr uint8_t kBoardType = 0x81;

using testmodel::model;

// Keeps the frames taken in, and the threads they came from.
class InputRecorder : public IFrameRoute {
public:
    InputRecorder() { frameroute::install(this); }
    ~InputRecorder() override { frameroute::install(nullptr); }
    void setInputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(wrapper);
        m_threads.push_back(std::this_thread::get_id());
    }
    void setOutputFrame(const std::shared_ptr<_stFrameWrapper>&) override {}
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>&) override {}
    uint64_t getTimeStamp() const override { return 0; }

    std::vector<std::shared_ptr<_stFrameWrapper>> frames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    std::vector<std::thread::id> threads() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }
    bool waitFor(size_t count) const
    {
        return eventwait::until([&] { return frames().size() >= count; });
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<_stFrameWrapper>> m_frames;
    std::vector<std::thread::id> m_threads;
};

Bytes bytesOf(const _stFrameWrapper& w) { return Bytes(w.data, w.data + w.bufferSize); }

// A tunnel frame as the link receives it: the 32-byte prefix, the FPGA
// header, the tunnel header and the card data.
platform::SFpgaLinkFrame tunnelFrame(int controlType, uint16_t slot, uint8_t boardType, uint16_t portIdx,
                                     const Bytes& card, size_t payloadSize)
{
    Bytes payload(std::max(payloadSize, 23 + card.size()), 0);
    payload[0] = 1;
    payload[1] = static_cast<uint8_t>(slot);
    payload[2] = static_cast<uint8_t>(slot >> 8);
    payload[6] = boardType;
    const size_t after16 = payload.size() - 16;
    payload[14] = static_cast<uint8_t>(after16);
    payload[15] = static_cast<uint8_t>(after16 >> 8);
    payload[16] = 0xCC;
    payload[17] = static_cast<uint8_t>(portIdx);
    payload[18] = static_cast<uint8_t>(portIdx >> 8);
    payload[21] = static_cast<uint8_t>(card.size());
    payload[22] = static_cast<uint8_t>(card.size() >> 8);
    std::copy(card.begin(), card.end(), payload.begin() + 23);
    platform::SFpgaLinkFrame frame;
    frame.link = platform::EFpgaLink::Lan;
    frame.channelType = FrameChannelType_ATF_LAN;
    frame.controlType = controlType;
    frame.bytes.assign(32, 0);
    frame.bytes.insert(frame.bytes.end(), payload.begin(), payload.end());
    return frame;
}

// The detect request of a detect type: no sub-frame for 0xFF.
platform::SFpgaLinkFrame detectRequest(uint8_t detectType)
{
    Bytes card = {0x07, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x00};
    if (detectType != 0xFF) {
        const Bytes sub = {0x43, 0x57, 0x83, 0x97, detectType, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        card.insert(card.end(), sub.begin(), sub.end());
    }
    card.insert(card.end(), 4, 0x00);
    return tunnelFrame(FrameControlType_DETECTRCV_AUTOMATIC, 0xFFFF, kBoardType, 0x00FF, card, 272);
}

// A trimming packet (big-endian fields) for the card of a port position.
platform::SFpgaLinkFrame trimmingFrame(uint8_t command, uint16_t position, uint16_t card, uint16_t width,
                                       uint16_t height)
{
    Bytes packet = {0x58, 0, 0, static_cast<uint8_t>(card >> 8), static_cast<uint8_t>(card), command,
                    0, 0, 0, 0, static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width),
                    static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height)};
    if (command == 0x85) {
        packet.insert(packet.end(), static_cast<size_t>(width) * height, 0x5A);
        packet.insert(packet.end(), 4, 0);
    } else {
        packet.insert(packet.end(), 8, 0);
    }
    return tunnelFrame(FrameControlType_TRANSPARENT_RCV, kSlot, kBoardType, position, packet, 0);
}

std::vector<uint8_t> flagsOf(const std::vector<Bytes>& reports)
{
    std::vector<uint8_t> flags;
    for (const auto& r : reports) {
        flags.push_back(r.at(23));
    }
    return flags;
}

// One output board in slot 7 with net ports 0 and 1, three cards on port 0.
class FpgaLinkSimulation : public ::testing::Test {
protected:
    void SetUp() override
    {
        removeBoards();
        board = std::dynamic_pointer_cast<COutputBoardSimulator>(
            model()->createSubBoardSimulator(kSlot, kBoardType, EBoardSet_VideoOutputBoard, 1));
        ASSERT_NE(board, nullptr);
        board->createOutputPortSimulator(0x11, 0, 0, 0);
        board->createOutputPortSimulator(0x11, 1, 0, 0);
        simulation = CFpgaLinkSimulator::getInstance();
        simulation->setCardTable({{0, {3, false}}, {1, {0, false}}});
    }
    void TearDown() override
    {
        simulation->setCardTable({});
        board.reset();
        removeBoards();
    }
    static void removeBoards()
    {
        for (const auto& b : model()->getSubBoardSimulators(0)) {
            if (b->GetSlot() != 0xF0 && b->GetSlot() != 0xF8) {
                model()->DeleteSubBoardSimulator(static_cast<uint8_t>(b->GetSlot()), 0);
            }
        }
    }

    std::shared_ptr<COutputBoardSimulator> board;
    CFpgaLinkSimulator* simulation = nullptr;
};

}  // namespace

TEST_F(FpgaLinkSimulation, BasicDetectionRepliesThroughTheIntake)
{
    InputRecorder intake;
    platform::SendFpgaLinkFrame(detectRequest(0xFF));
    ASSERT_TRUE(intake.waitFor(5));
    const auto frames = intake.frames();
    std::vector<Bytes> reports;
    for (const auto& w : frames) {
        EXPECT_EQ(w->channelType, FrameChannelType_FTA_LAN);
        reports.push_back(bytesOf(*w));
    }
    EXPECT_EQ(flagsOf(reports), (std::vector<uint8_t>{0x05, 0x05, 0x05, 0x04, 0x04}));
    for (std::thread::id id : intake.threads()) {
        EXPECT_NE(id, std::this_thread::get_id()) << "answered on the sending thread";
    }
    const Bytes header = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    std::vector<std::string> uids;
    for (size_t i = 0; i < reports.size(); ++i) {
        const Bytes& r = reports[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r[16], 0xEE);
        EXPECT_EQ(r[1] | (r[2] << 8), kSlot);
        EXPECT_EQ(r[6], kBoardType);
        EXPECT_EQ(r[21] | (r[22] << 8), i < 4 ? 0 : 1);  // position among the board's net ports
        EXPECT_EQ(Bytes(r.begin() + 25, r.begin() + 37), header);
        EXPECT_EQ(r[37], 0x08);
        if (i < 3) {
            EXPECT_EQ(r.size(), CFpgaLinkSimulator::kDetectReplySize);
            EXPECT_EQ(r[122], 0);
            EXPECT_EQ(r[123], i);
            uids.emplace_back(reinterpret_cast<const char*>(&r[227]), 16);
            // Card type and the gamut before calibration: red luminance 244.
            EXPECT_EQ(r[38 + 1], 0x23);
            float red = 0;
            std::memcpy(&red, &r[38 + 0x114], 4);
            EXPECT_FLOAT_EQ(red, 244.0F);
        } else {
            EXPECT_EQ(r.size(), 40u);
        }
    }
    ASSERT_EQ(uids.size(), 3u);
    EXPECT_NE(uids[0], uids[1]);
    EXPECT_NE(uids[1], uids[2]);
    EXPECT_NE(uids[0].find('\0'), 0u);
}

TEST_F(FpgaLinkSimulation, PortsFollowTheTableOrTheirCardCount)
{
    board->getOutputPortSimulator(1)->SetAvailabRcvNum(2);
    const struct {
        const char* name;
        std::map<uint8_t, CFpgaLinkSimulator::SPortCards> table;
        std::vector<uint8_t> flags;
    } cases[] = {
        {"no table: each port's available cards", {}, {0x04, 0x05, 0x05, 0x04}},
        {"port 0 from the table, port 1 its own count", {{0, {1, false}}}, {0x05, 0x04, 0x05, 0x05, 0x04}},
        {"an end report withheld", {{0, {2, true}}, {1, {0, false}}}, {0x05, 0x05, 0x04}},
    };
    for (const auto& c : cases) {
        simulation->setCardTable(c.table);
        EXPECT_EQ(flagsOf(simulation->detectReplies(0xFF)), c.flags) << c.name;
    }
    // Without a present output board there is nothing to answer.
    board->SetBoardKey(kSlot, kBoardType, EBoardSet_VideoOutputBoard, 0);
    EXPECT_TRUE(simulation->detectReplies(0xFF).empty());
}

TEST_F(FpgaLinkSimulation, ModuleRepliesCarryTheirCrcs)
{
    const struct {
        uint8_t detectType;
        int block;
    } cases[] = {{0x0B, 48}, {0x0F, 48}, {0x0D, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detectType);
        const auto reports = simulation->repliesTo(detectRequest(c.detectType));
        ASSERT_EQ(flagsOf(reports), (std::vector<uint8_t>{0x05, 0x05, 0x05, 0x04, 0x04}));
        std::string command = "python3 " + std::string(BEXON_SOURCE_DIR) + "/tests/hardware/module_crc_walk.py " +
                              std::to_string(c.block);
        for (size_t i = 0; i < 3; ++i) {
            const auto path = TestHome::path() / ("module_reply_" + std::to_string(i));
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(reports[i].data()), static_cast<std::streamsize>(reports[i].size()));
            command += " '" + path.string() + "'";
        }
        EXPECT_EQ(std::system((command + " > /dev/null").c_str()), 0) << command;
        // Two modules fitted: presence bytes 0x01 and 0x02, the others empty.
        EXPECT_EQ(reports[0][38 + 0x08], 0x01);
        EXPECT_EQ(reports[0][38 + 0x0A], 0x02);
        EXPECT_EQ(reports[0][38 + 0x0C], 0x00);
    }
}

TEST_F(FpgaLinkSimulation, TrimmingReadOfAHeldCard)
{
    InputRecorder intake;
    // Unanswered: a write, a read of a card the port does not hold, a read
    // on the port without cards; then the read that is answered.
    platform::SendFpgaLinkFrame(trimmingFrame(0x85, 0, 1, 4, 2));
    platform::SendFpgaLinkFrame(trimmingFrame(0x44, 0, 3, 4, 2));
    platform::SendFpgaLinkFrame(trimmingFrame(0x44, 1, 0, 4, 2));
    platform::SendFpgaLinkFrame(trimmingFrame(0x44, 0, 1, 4, 2));
    ASSERT_TRUE(intake.waitFor(1));
    // The frames are answered in order, so nothing else came before it.
    const auto frames = intake.frames();
    ASSERT_EQ(frames.size(), 1u);
    const Bytes r = bytesOf(*frames[0]);
    ASSERT_EQ(r.size(), 40u + 8u);
    EXPECT_EQ(r[16], 0xEE);
    EXPECT_EQ(Bytes(r.begin() + 37, r.begin() + 40), (Bytes{0x59, 0x01, 0x01}));
    EXPECT_EQ(r[23] & 0x06, 0);  // not a detection reply
    EXPECT_EQ(r[21] | (r[22] << 8), 0);
}

TEST_F(FpgaLinkSimulation, OtherFramesGetNoAnswer)
{
    platform::SFpgaLinkFrame spi = detectRequest(0xFF);
    spi.link = platform::EFpgaLink::Spi;
    platform::SFpgaLinkFrame noTunnel = detectRequest(0xFF);
    noTunnel.bytes[48] = 0x51;
    platform::SFpgaLinkFrame asTunnel = detectRequest(0xFF);
    asTunnel.controlType = FrameControlType_TRANSPARENT_RCV;
    platform::SFpgaLinkFrame shortData = detectRequest(0xFF);
    shortData.bytes.resize(60);
    platform::SFpgaLinkFrame overLength = trimmingFrame(0x44, 0, 1, 4, 2);
    overLength.bytes[53] = 0xF0;  // card data length past the frame
    for (const auto* frame : {&spi, &noTunnel, &asTunnel, &shortData, &overLength}) {
        EXPECT_TRUE(simulation->repliesTo(*frame).empty());
    }
}

}  // namespace fpga_link_simulator_test
