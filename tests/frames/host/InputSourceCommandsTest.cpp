// The input-source commands: size thresholds, what reaches the model, the
// FPGA builders called on a change, the device model and its notification,
// clips, colour curves and 3D LUT chunks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "core/net/NetTestSupport.h"
#include "frames/host/SettingCommandTestUtil.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "vprotocal/ProtocDecode.h"
#include "core/SimulatorModel.h"

using hosttest::Bytes;

namespace {

// The initialiser calls TestHome::path() before the test bodies run, so that call has been made
// when SetUp first asks for the singletons.
const auto& g_inputSourceCommandsHome = TestHome::path();

constexpr uint16_t kSlotA = 0x30;  // eight ports
constexpr uint16_t kSlotB = 0x31;  // four ports
constexpr uint8_t kType = 0x21;
constexpr uint8_t kPortType = 0x11;

using testmodel::model;

// The input-source address followed by the rest, padded with fill to size.
Bytes command(uint16_t slot, uint8_t videoIdx, Bytes rest = {}, size_t size = 0, uint8_t fill = 0,
              uint8_t type = kType)
{
    // Parentheses pick the count-and-value constructor; braces would mean a list of elements. The
    // larger length wins, so size can lengthen a command but not cut it: two bytes of rest with
    // size 90 leave bytes 8 to 89 as fill.
    Bytes b(std::max(size, 6 + rest.size()), fill);
    // The slot goes low byte first, so kSlotA starts the command with 0x30, 0x00.
    const uint8_t address[6] = {static_cast<uint8_t>(slot), static_cast<uint8_t>(slot >> 8), type, 0x00, kPortType,
                                videoIdx};
    std::copy(address, address + 6, b.begin());
    std::copy(rest.begin(), rest.end(), b.begin() + 6);
    return b;
}

// Through the intake's checks, as the parser runs a frame.
FrameList run(uint16_t commandCode, uint8_t sub, const Bytes& data)
{
    // An empty list comes back both when the frame is refused before process and when process has
    // no answer. Tests that expect an empty list therefore also look at the log, the model or the
    // sent frames.
    return hosttest::run(hosttest::frame(commandCode, sub, data));
}

// The same with the target bitmap: the data starts at byte 48.
FrameList runWithBitmap(uint16_t commandCode, uint8_t sub, const Bytes& data)
{
    // The 32 bytes put in front move the command from byte 16 to byte 48.
    Bytes body(32, 0);
    body[0] = 0x01;
    body.insert(body.end(), data.begin(), data.end());
    // Built with raw because hosttest::frame passes 0 where this header needs 0x01.
    return hosttest::run(hosttest::raw(nettest::hostFrame(commandCode, sub, 0, 0xFFFF, 0x01, body)));
}

// Puts two input boards into the shared device model for each test and records in m_sent what the
// handlers send. Tests run a command through run or runWithBitmap and read the stored result back
// through source. The model outlives the fixture, so TearDown has to take boards and layers out
// again.
class InputSourceCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)g_inputSourceCommandsHome;
        CMiravoBase::getInstance();
        addBoard(kSlotA, 8);
        addBoard(kSlotB, 4);
        {
            // The flag word is static and shared under this mutex. Zeroing it keeps a bit left by
            // an earlier test out of this one.
            std::lock_guard<std::mutex> lock(CHostToArmBaseFrame::m_sendParamFlagMutex);
            CHostToArmBaseFrame::m_sendParamFlagToFpga = 0;
        }
        // Cleared last, so that nothing recorded while the boards were being added counts in the
        // test.
        m_sent.clear();
    }
    void TearDown() override
    {
        for (uint16_t slot : {kSlotA, kSlotB}) {
            // A return of 1 means a board was removed, so the call is repeated until the slot
            // holds none.
            while (model()->DeleteSubBoardSimulator(static_cast<uint8_t>(slot), 0) == 1) {
            }
        }
        // A layer left showing a clip would make clip changes in a later test reach the FPGA,
        // where that test expects silence.
        CDeviceSimulator::m_helper.currentOutputGroup()->ClearLayerInfoVector();
    }

    // The layer batches pushed, the only frames of the scaler group (bit 0).
    size_t layerBatches() const { return m_sent.batchesOfType(FrameCompositeType_LayerScale); }

    static void addBoard(uint16_t slot, uint8_t ports)
    {
        auto board = std::dynamic_pointer_cast<CInputBoardSimulator>(
            model()->createSubBoardSimulator(static_cast<uint8_t>(slot), kType, EBoardSet_VideoInputBoard, 1));
        // A failure leaves only addBoard, before any port is created. When it happens in the SetUp
        // that googletest calls, googletest then skips the test body.
        ASSERT_NE(board, nullptr);
        for (uint8_t i = 0; i < ports; ++i) {
            board->CreateInputPortSimulator(kPortType, i, 0, 0);
        }
    }
    // Dereferences what the model returns without a check, so the port must exist: 0 to 7 on board
    // A, 0 to 3 on board B.
    static CVideoSource& source(uint16_t slot, uint8_t port)
    {
        return *model()->getInputPortSimulator(slot, kType, port, 1)->getVideoSource();
    }
    // Gives the ids of port 0 in list order, so a comparison covers the order as well as which ids
    // are present.
    static std::vector<uint8_t> clipIds(uint16_t slot = kSlotA)
    {
        std::vector<uint8_t> ids;
        for (const auto& clip : source(slot, 0).GetVideoMultiClips().clips) {
            ids.push_back(clip.clipId);
        }
        return ids;
    }

    settingtest::SentFrames m_sent;
};

// ---- Thresholds ----

struct SThreshold {
    const char* what;
    uint16_t command;
    uint8_t sub;
    size_t n;            // the data must be longer
    const char* error;   // the size error's line
    Bytes rest;          // after the address; the remainder is filled with 0x5A
    // Reads the model anew on each call; it must be false after the short frame and true after the
    // full one. Several rows look at the last byte, such as name[63], so that a copy which stops
    // early is noticed.
    std::function<bool()> stored;
};

// The limits follow from the layouts: a name needs 6 address bytes and 64 of text, 70 in all, so
// 69 is refused; a curve piece needs 6 + 6 + 1024 = 1036. Each case runs plainly and then behind
// the target bitmap, whose 32 bytes must not count towards the size.
TEST_F(InputSourceCommands, DataOfThresholdLengthGivesOnlyTheSizeErrorOneMoreIsStored)
{
    const std::vector<SThreshold> cases = {
        {"name", 0x0401, 0x00, 69, "CHostToArmFrame040100 bufferSize is over", {},
         [] { return source(kSlotA, 0).GetVideoName().name[63] == 0x5A; }},
        {"EDID", 0x0404, 0x00, 271, "CHostToArmFrame040400 bufferSize is over", {},
         [] { return source(kSlotA, 0).getVideoEDID().rate == 0x5A5A; }},
        {"clip add", 0x0407, 0x01, 46, "CHostToArmFrame040701 bufferSize is over", {},
         [] { return source(kSlotA, 0).GetVideoMultiClips().clips.size() == 2; }},
        {"14-direction enable", 0x044b, 0x01, 89, "CHostToArmFrame044b01 bufferSize is over", {},
         [] { return source(kSlotA, 0).GetVibVideo14DirectionColorAdjust().enable == 0x5A; }},
        {"brightness", 0x0440, 0x00, 7, "CHostToArmFrame0440 bufferSize is over", {},
         [] { return source(kSlotA, 0).getVideoBright().bright == 0x5A5A; }},
        {"black level", 0x044e, 0x00, 7, "CHostToArmFrame044e00 bufferSize is over", {},
         [] { return source(kSlotA, 0).getVideoColorAdjust().blackLevel == 0x5A5A; }},
        {"curve piece", 0x044c, 0x05, 1035, "CHostToArmFrame044c05 bufferSize is over", {0x01, 0, 0, 0, 1, 2},
         [] { return source(kSlotA, 0).GetVibVideoColorCurve().tables[0][2][1023] == 0x5A; }},
        {"3D LUT chunk", 0x044d, 0x06, 929, "CHostToArmFrame044d06 bufferSize is over", {0x01, 0, 0, 0, 0, 3},
         [] { return source(kSlotA, 0).GetVibVideo3DLutParam().coordinates[3][917] == 0x5A; }},
    };
    for (bool bitmap : {false, true}) {
        for (const SThreshold& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (bitmap ? " with bitmap" : ""));
            // googletest runs SetUp once for the whole test, so the fixture is rebuilt by hand for
            // each case. Without this, the values stored in the round without bitmap would make
            // stored() true before the short frame of the second round.
            TearDown();
            SetUp();
            auto send = [&](size_t size) {
                const Bytes data = command(kSlotA, 0, c.rest, size, 0x5A);
                return bitmap ? runWithBitmap(c.command, c.sub, data) : run(c.command, c.sub, data);
            };
            {
                LogCapture log;
                EXPECT_TRUE(send(c.n).empty());
                // Compares the complete list of handler lines, so an info line next to the size
                // error would fail too.
                EXPECT_EQ(settingtest::handlerLines(log.lines()), (std::vector<std::string>{c.error}));
                EXPECT_FALSE(c.stored());
            }
            LogCapture log;
            EXPECT_TRUE(send(c.n + 1).empty());
            EXPECT_EQ(log.count("bufferSize is over"), 0u);
            EXPECT_TRUE(c.stored());
        }
    }
}

// With the flag clear, 12 bytes are enough, 6 of address and 6 of header, where a chunk to be
// stored needs 930. The command is then accepted without an error line and sends nothing.
TEST_F(InputSourceCommands, LutChunkWithoutStoreFlagNeedsOnlyItsHeader)
{
    LogCapture log;
    EXPECT_TRUE(run(0x044d, 0x06, command(kSlotA, 0, {0x00, 0, 0, 0, 0, 3})).empty());
    EXPECT_EQ(log.count("bufferSize is over"), 0u);
    EXPECT_EQ(m_sent.total(), 0u);
}

// ---- Name and info lines ----

TEST_F(InputSourceCommands, NameInfoLineAndStoredText)
{
    Bytes name = {'C', 'a', 'm', '1'};
    name.resize(64, 0);
    LogCapture log;
    run(0x0401, 0x00, command(2, 0, name, 0, 0, 0x21));
    // SetUp adds no board in slot 2, so this line is expected whether or not there is a port to
    // store the name in.
    EXPECT_EQ(log.count("slot=0x02, boardType=0x21, boardIdx=0x00, videoType=0x11, videoIdx=0x00, name=Cam1"), 1u);

    // A name without a zero byte keeps all 64 bytes; control bytes are shown escaped.
    Bytes full(64, 'x');
    full[0] = '\n';
    run(0x0401, 0x00, command(kSlotA, 1, full));
    // The log holds the four characters \x0a followed by 63 times x, while the stored name checked
    // below keeps the raw newline byte.
    EXPECT_EQ(log.count("name=\\x0a" + std::string(63, 'x')), 1u);
    const tagSVibVideoName stored = source(kSlotA, 1).GetVideoName();
    EXPECT_EQ(Bytes(stored.name, stored.name + 64), full);
    EXPECT_EQ(m_sent.total(), 0u);
}

// ---- FPGA side ----

TEST_F(InputSourceCommands, ClipOnPushesTheScalerGroupOnceOnAChange)
{
    run(0x0402, 0x00, command(kSlotA, 0, {0x01}));
    // The counts run on, because nothing clears m_sent in this test: switching the clip on gives
    // 1, the repeat leaves it at 1 and the new area makes it 2.
    EXPECT_EQ(layerBatches(), 1u);
    run(0x0402, 0x00, command(kSlotA, 0, {0x01}));
    EXPECT_EQ(layerBatches(), 1u);
    // A new y alone is a change of the area.
    run(0x0403, 0x00, command(kSlotA, 0, {0, 0, 5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(layerBatches(), 2u);
    // Bytes 2 and 3 of the rest, 5 and 0, are y with the low byte first.
    EXPECT_EQ(source(kSlotA, 0).GetVideoMultiClips().clips[0].y, 5);
    EXPECT_EQ(CHostToArmBaseFrame::m_sendParamFlagToFpga, 0u);
}

// The cases run one after another on port 2 of board A with no reset between them, so a new case
// needs a value that differs from what is stored there by then. Each command is sent twice: the
// first must queue exactly the listed frames and the second none.
TEST_F(InputSourceCommands, BuildersSendOnAChangeOnly)
{
    struct SCase {
        const char* what;
        uint16_t command;
        uint8_t sub;
        Bytes rest;
        size_t size;  // padded with 0x33
        std::vector<std::pair<std::string, size_t>> frames;  // builder, frames queued
    };
    // Board A: eight ports on one chip; the picture adjustment goes to all of them.
    const std::vector<SCase> cases = {
        {"EDID", 0x0404, 0x00, {0x70}, 272, {{"setInputVideoEDID", 1}}},
        {"low delay", 0x0405, 0x00, {1}, 0, {{"setLowDelay", 2}, {"setVsync", 2}}},
        {"grey range", 0x0406, 0x00, {1}, 0, {{"setGrayRangeExtend", 1}}},
        {"brightness", 0x0440, 0x00, {0x11, 0x11}, 0, {{"setVideoBright", 1}}},
        {"colour temperature on", 0x0441, 0x00, {7}, 0, {{"setVideoBright", 1}}},
        {"blue gain", 0x0445, 0x00, {1, 0}, 0, {{"setVideoBright", 1}}},
        {"brightness compensation", 0x0448, 0x00, {0xF6, 0xFF}, 0, {{"setVideoPictureAdjust", 8}}},
        {"balance", 0x044a, 0x00, {1, 2, 3}, 0, {{"setBalance", 1}}},
        {"black level", 0x044e, 0x00, {0x10, 0x00}, 0,
         {{"setVideoPictureAdjust", 8},
          {"setBlackLevelShadowHighlightAdjust", 24},
          {"setBlackLevelShadowHighlightAdjustEnable", 1}}},
        {"14-direction limit", 0x044b, 0x04, {50}, 90, {{"set14DirectionColorAdjustVariable", 1}}},
        {"curve enable", 0x044c, 0x02, {1}, 90, {{"setInputColorCurveParam", 1}}},
        {"curve bit width", 0x044c, 0x03, {10}, 90, {{"setInputColorCurveParam", 1}}},
        {"curve point", 0x044c, 0x04, {2, 9}, 90, {{"setInputColorCurveParam", 1}}},
        {"LUT enable", 0x044d, 0x02, {1}, 0, {{"setInput3DLUTParam", 1}}},
        {"LUT strength", 0x044d, 0x03, {0x20, 0x03}, 0, {{"setInput3DLUTParam", 1}}},
        {"LUT bit width", 0x044d, 0x04, {10}, 0, {{"setInput3DLUTParam", 1}}},
        {"LUT chunk", 0x044d, 0x06, {0x01, 0, 0, 0, 0, 32}, 930, {{"setInput3DLUTDestCoordinate", 1}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes data = command(kSlotA, 2, c.rest, c.size, 0x33);
        m_sent.clear();
        EXPECT_TRUE(run(c.command, c.sub, data).empty());
        size_t total = 0;
        for (const auto& [name, count] : c.frames) {
            const auto frames = m_sent.by(name);
            EXPECT_EQ(frames.size(), count) << name;
            total += count;
            for (const auto& w : frames) {
                // Addressed to board A, or through the back board to every chip.
                EXPECT_TRUE(w->slot == kSlotA || w->slot == 0x00F1 || w->slot == 0xFFFF) << name << " " << w->slot;
            }
        }
        // The listed counts must make up the whole record, so a frame from an unlisted builder
        // fails here. For the black level that is 8 + 24 + 1 = 33.
        EXPECT_EQ(m_sent.size(), total);
        // The same value again changes nothing and sends nothing.
        m_sent.clear();
        EXPECT_TRUE(run(c.command, c.sub, data).empty());
        EXPECT_EQ(m_sent.total(), 0u);
    }
    // No port at that index, or no board at that slot: nothing stored or sent.
    m_sent.clear();
    for (const Bytes& data : {command(kSlotA, 9, {0x22, 0x22}), command(0x32, 0, {0x22, 0x22})}) {
        run(0x0440, 0x00, data);
    }
    EXPECT_EQ(m_sent.total(), 0u);
}

TEST_F(InputSourceCommands, StoredOnlyCommandsNeverSend)
{
    // Gamma, the LUT file name and colour-curve pieces are stored, never sent.
    run(0x044b, 0x02, command(kSlotA, 0, {0x2C, 0x01}, 90));
    // 0x2C, 0x01 is 0x012C with the low byte first, which is 300.
    EXPECT_EQ(source(kSlotA, 0).GetVibVideo14DirectionColorAdjust().gamma, 300);
    run(0x044d, 0x05, command(kSlotA, 0, {'a', '.', 'c', 'u', 'b', 'e'}, 262, 'z'));
    // 262 bytes are 6 of address and 256 of name. The fill is 'z' and not zero, so the last
    // element shows that the field is taken to its end.
    EXPECT_EQ(source(kSlotA, 0).GetVibVideo3DLutParam().fileName[255], 'z');
    run(0x044c, 0x05, command(kSlotA, 0, {0x01, 0, 0, 0, 4, 0}, 1036, 0x44));
    // The command counts curves from 1 and the table from 0, so curve 4, piece 0 is tables[3][0].
    EXPECT_EQ(source(kSlotA, 0).GetVibVideoColorCurve().tables[3][0][0], 0x44);
    EXPECT_EQ(m_sent.total(), 0u);
}

// Slot 0xFFFF with port 0xFF addresses every present input board, but the walk over the ports ends
// at index 5. Ports 6 and 7 of board A therefore keep their old values, while board B with its
// four ports stores on all of them.
TEST_F(InputSourceCommands, PortWalkAddressesPortsZeroToFiveAndSendsOnce)
{
    // 84 different values, 1 to 84, so that a shifted or shortened copy does not compare equal.
    // With the address they make the 90 bytes this command needs.
    Bytes variable(84);
    for (size_t i = 0; i < variable.size(); ++i) {
        variable[i] = static_cast<uint8_t>(i + 1);
    }
    auto holds = [&](const CVideoSource& s) {
        const auto block = s.GetVibVideo14DirectionColorAdjust();
        return Bytes(block.variable.bytes, block.variable.bytes + 84) == variable;
    };
    // Every present input board, ports 0 to 5: a frame for each such port.
    run(0x044b, 0x03, command(0xFFFF, 0xFF, variable, 90, 0, 0x05));
    // Six frames for board A, whose last two ports are passed over, and four for board B.
    EXPECT_EQ(m_sent.by("set14DirectionColorAdjustVariable").size(), 6u + 4u);
    for (const auto& board : model()->getInputBoardSimulators(1)) {
        const auto ports = board->getInputPortSimulators();
        for (size_t i = 0; i < ports.size(); ++i) {
            EXPECT_EQ(holds(*ports[i]->getVideoSource()), i < 6) << board->GetSlot() << "/" << i;
        }
    }
    // The same bytes again: stored already, nothing sent.
    m_sent.clear();
    run(0x044b, 0x03, command(0xFFFF, 0xFF, variable, 90, 0, 0x05));
    EXPECT_EQ(m_sent.size(), 0u);

    // One slot, port 0xFF: that board's ports 0 to 5 store it; the builder,
    // told port 0xFF of one board, addresses no port.
    run(0x044b, 0x01, command(kSlotA, 0xFF, {1}, 90));
    EXPECT_EQ(m_sent.size(), 0u);
    for (uint8_t i = 0; i < 8; ++i) {
        EXPECT_EQ(source(kSlotA, i).GetVibVideo14DirectionColorAdjust().enable, i < 6 ? 1 : 0) << int(i);
    }
    // Board B took the variable block above but no enable, so a 1 here could only come from the
    // command meant for board A.
    EXPECT_EQ(source(kSlotB, 0).GetVibVideo14DirectionColorAdjust().enable, 0);

    // A four-port board addressed at index 5, or a slot with another type: nothing.
    m_sent.clear();
    // Index 5 is still inside the walk's range of 0 to 5 but past the four ports of this board.
    // The next command names type 0x22, while the board was created with 0x21.
    run(0x044b, 0x01, command(kSlotB, 5, {1}, 90));
    run(0x044b, 0x01, command(kSlotB, 0, {1}, 90, 0, 0x22));
    EXPECT_EQ(m_sent.size(), 0u);
    EXPECT_EQ(source(kSlotB, 0).GetVibVideo14DirectionColorAdjust().enable, 0);
}

// ---- Device model and its notification ----

class PictureNotification : public InputSourceCommands {
protected:
    void SetUp() override
    {
        InputSourceCommands::SetUp();
        // The test takes the queued frames out itself through getPushFrames, so the thread object
        // is told to exit before the helper gets it.
        m_push.SetExit();
        helper()->SetPushThread(&m_push);
    }
    void TearDown() override
    {
        // m_push is destroyed with the fixture after TearDown, so the helper must let go of its
        // address here, or a later command would push into a dead object.
        helper()->SetPushThread(nullptr);
        InputSourceCommands::TearDown();
    }
    static CMiravoHelper* helper() { return CMiravoBase::getInstance()->getHelper(); }

    // The pushed notifications decoded, each as "<id hex> <protoc text>".
    std::vector<std::string> pushed()
    {
        std::vector<std::string> out;
        // The process id keeps test processes that run side by side out of each other's directory,
        // which is deleted as a whole below.
        const std::filesystem::path dir = TestHome::path() / ("push-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // A frame is handed out once. The tests rely on this: each call of pushed() shows only
        // what has come in since the call before.
        for (const SPushToHostFrame& f : m_push.getPushFrames()) {
            const auto [text, status] =
                vprotocal_test::decode("ResponseFrame.CCurPrjSignalColorAdjust", "ResponseFrame.proto",
                                       std::string(f.data.begin(), f.data.end()), dir);
            // EXPECT and not ASSERT, because this function returns a value. A frame that fails to
            // decode is still added, so the number of notifications stays right.
            EXPECT_EQ(status, 0) << text;
            char id[16];
            // Six hex digits and a space make the seven characters that a test cuts off with
            // substr(0, 7), as in "010805 ".
            std::snprintf(id, sizeof(id), "%06x ", static_cast<unsigned>(f.id));
            out.push_back(id + text);
        }
        std::filesystem::remove_all(dir);
        return out;
    }
    static bool has(const std::string& text, const std::string& line)
    {
        // The line break closes the value, so "hue: 1" does not match a line "hue: 10".
        return text.find(line + "\n") != std::string::npos;
    }

    CActivePushToHostThread m_push;
};

TEST_F(PictureNotification, ChangedSaturationPushesOneNotificationThenTheBuilder)
{
    run(0x0447, 0x00, command(kSlotA, 1, {0x88, 0x13}));  // 5000
    std::vector<std::string> notes = pushed();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].substr(0, 7), "010805 ");
    // The command carries hundredths: 5000 / 100 = 50.
    EXPECT_TRUE(has(notes[0], "saturation: 50")) << notes[0];
    // Every port of board A.
    EXPECT_EQ(m_sent.by("setVideoPictureAdjust").size(), 8u);

    run(0x0447, 0x00, command(kSlotA, 1, {0x88, 0x13}));
    EXPECT_TRUE(pushed().empty());
    // Still the 8 frames of the first command, as m_sent is not cleared in between; a repeat that
    // was sent would make 16.
    EXPECT_EQ(m_sent.by("setVideoPictureAdjust").size(), 8u);
}

TEST_F(PictureNotification, HueOfBothWidths)
{
    // The 16-bit hue is widened with its sign and notifies nothing.
    run(0x0446, 0x00, command(kSlotA, 0, {0xFF, 0xFF}));
    EXPECT_EQ(source(kSlotA, 0).getVideoColorAdjust().hue, -1);
    EXPECT_TRUE(pushed().empty());
    EXPECT_EQ(m_sent.by("setVideoPictureAdjust").size(), 8u);

    // Four bytes, low byte first, give 0x0000FFFF, which is 65535 and not the -1 of the 16-bit
    // command. It differs from the stored -1 and so counts as a change.
    run(0x044f, 0x00, command(kSlotA, 0, {0xFF, 0xFF, 0x00, 0x00}));
    EXPECT_EQ(source(kSlotA, 0).getVideoColorAdjust().hue, 65535);
    EXPECT_EQ(pushed().size(), 1u);

    run(0x044f, 0x00, command(kSlotA, 0, {0x00, 0x04, 0x00, 0x00}));  // 1024: one degree
    std::vector<std::string> notes = pushed();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(has(notes[0], "hue: 1")) << notes[0];
    // Three changes of the hue, each sent to the eight ports of board A, make 24 frames since the
    // start of the test.
    EXPECT_EQ(m_sent.by("setVideoPictureAdjust").size(), 3u * 8u);

    // Contrast and black level notify too; brightness compensation does not.
    run(0x0449, 0x00, command(kSlotA, 0, {0x10, 0x27 - 2}));
    run(0x044e, 0x00, command(kSlotA, 0, {0x64, 0x00}));
    run(0x0448, 0x00, command(kSlotA, 0, {0x05, 0x00}));
    // The queue was last emptied after the hue of 1024, so just the three commands above can add
    // to it.
    EXPECT_EQ(pushed().size(), 2u);
}

// ---- Clips ----

Bytes clipAdd(uint16_t slot, const char* name)
{
    // The rest is a 32-byte name padded with zeros, the enable byte, then x, y, width and height
    // in two bytes each: 41 bytes, or 47 with the address, the least that clip add accepts. The
    // name must fit into the 32 bytes, because the copy has no limit of its own.
    Bytes rest(32, 0);
    std::copy(name, name + std::strlen(name), rest.begin());
    rest.push_back(1);  // enabled
    // Low byte first: the width 300 is 0x012C and goes out as 0x2C, 0x01.
    for (uint16_t v : {10, 20, 300, 200}) {
        rest.push_back(static_cast<uint8_t>(v));
        rest.push_back(static_cast<uint8_t>(v >> 8));
    }
    return command(slot, 0, rest);
}

TEST_F(InputSourceCommands, ClipIdsCountOnAndAreNeverReused)
{
    LogCapture log;
    run(0x0407, 0x01, clipAdd(kSlotA, "left"));
    run(0x0407, 0x01, clipAdd(kSlotA, "left"));
    // Id 0 is there before the first add, so the two adds get 1 and 2. The equal names are no
    // obstacle.
    EXPECT_EQ(clipIds(), (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(log.count("bClip=1,x=10,y=20,width=300,height=200,name=left"), 2u);
    run(0x0407, 0x04, command(kSlotA, 0, {2}));
    run(0x0407, 0x01, clipAdd(kSlotA, "next"));
    // The add after the delete gets 3, although 2 has just become free.
    EXPECT_EQ(clipIds(), (std::vector<uint8_t>{0, 1, 3}));

    // Id 0 is the single clip: deleting it changes nothing.
    run(0x0407, 0x04, command(kSlotA, 0, {0}));
    EXPECT_EQ(clipIds(), (std::vector<uint8_t>{0, 1, 3}));
    // The auto-scale clips are a second list, which has to keep the same entries.
    EXPECT_EQ(source(kSlotA, 0).GetVideoMultiClipsAutoScale().clips.size(), 3u);

    // Rename to a shorter name.
    Bytes rename = {3, 'r'};
    rename.resize(33, 0);
    run(0x0407, 0x05, command(kSlotA, 0, rename));
    // Id 3 stands at index 2, behind 0 and 1. The zeros after 'r' matter: the clip was called
    // "next", and without them the text would read "rext".
    EXPECT_STREQ(reinterpret_cast<const char*>(source(kSlotA, 0).GetVideoMultiClips().clips[2].name), "r");
    EXPECT_EQ(log.count("id=3,str=r"), 1u);

    // Fill every id, then one more add: refused, the lists as they were.
    while (clipIds().size() < 256) {
        // An id is one byte, so 256 clips are the most that can have ids of their own, and they
        // can do so only if the freed 2 is taken again on the way. The loop ends because each add
        // makes the list longer.
        run(0x0407, 0x01, clipAdd(kSlotA, "x"));
    }
    const std::vector<uint8_t> full = clipIds();
    run(0x0407, 0x01, clipAdd(kSlotA, "x"));
    EXPECT_EQ(log.count("Find Multi Clip ID error!"), 1u);
    EXPECT_EQ(clipIds(), full);
    EXPECT_EQ(m_sent.total(), 0u);
}

// The same commands are stored silently until a layer shows the clip. From then on each real
// change pushes one layer batch: switching it on makes 1, the new area 2 and the delete 3.
TEST_F(InputSourceCommands, ClipChangesReachTheFpgaOnlyWhenALayerShowsTheClip)
{
    run(0x0407, 0x01, clipAdd(kSlotA, "c"));  // id 1, enabled
    // The clip was added enabled, so switching it off is a real change, and still no batch
    // follows.
    run(0x0407, 0x02, command(kSlotA, 0, {1, 0}));
    EXPECT_EQ(layerBatches(), 0u);

    tagSOGLayerVideo video;
    // The layer has to name the clip by the same slot, types and clip id as the commands below, or
    // their changes would not concern it.
    video.slot = kSlotA;
    video.boardType = kType;
    video.videoType = kPortType;
    video.clipId = 1;
    ASSERT_EQ(CDeviceSimulator::m_helper.currentOutputGroup()->SetOGLayerVideo(0, video), 1);
    const Bytes on = command(kSlotA, 0, {1, 1});
    run(0x0407, 0x02, on);
    EXPECT_EQ(layerBatches(), 1u);
    run(0x0407, 0x02, on);  // no change
    run(0x0407, 0x03, command(kSlotA, 0, {1, 1, 0, 2, 0, 3, 0, 4, 0}));
    EXPECT_EQ(layerBatches(), 2u);
    // After id 1 the rest holds 1, 2, 3 and 4 as x, y, width and height, and the height must
    // arrive in the auto-scale list as well.
    EXPECT_EQ(source(kSlotA, 0).GetVideoMultiClipsAutoScale().clips[1].height, 4);
    run(0x0407, 0x04, command(kSlotA, 0, {1}));
    EXPECT_EQ(layerBatches(), 3u);
    EXPECT_EQ(clipIds(), (std::vector<uint8_t>{0}));
}

// ---- Colour-curve points and pieces, LUT chunks ----

TEST_F(InputSourceCommands, CurvePointsPiecesAndLutChunksOutOfRangeStoreNothing)
{
    // The lambda returns by value, so each call takes a new copy of the curve data and earlier
    // results do not change.
    auto points = [] { return source(kSlotA, 0).GetVibVideoColorCurve(); };
    // An adjust point naming slot 7 is refused.
    auto pointBytes = [&] {
        // The copy needs a name of its own, because the pointer below reads from it until the
        // bytes are copied out. Comparing all points as raw bytes shows a write to any of them.
        const auto all = points();
        const auto* first = reinterpret_cast<const uint8_t*>(all.points);
        return Bytes(first, first + sizeof(all.points));
    };
    const Bytes before = pointBytes();
    LogCapture log;
    run(0x044c, 0x04, command(kSlotA, 0, {7, 9}, 90, 9));
    EXPECT_EQ(pointBytes(), before);
    EXPECT_EQ(log.count("CHostToArmFrame044c04 adjust point 7 refused"), 1u);
    EXPECT_EQ(m_sent.total(), 0u);
    run(0x044c, 0x04, command(kSlotA, 0, {3, 9}, 90, 9));
    // The same data for slot 3 is taken, so the refusal above came from the slot number alone.
    EXPECT_EQ(points().points[3].bytes[81], 9);

    // Piece 16 lands in piece 15; port 0xFF, curve 0 or 5, or the flag clear store nothing.
    run(0x044c, 0x05, command(kSlotA, 0, {0x01, 0, 0, 0, 1, 16}, 1036, 0x61));
    // This piece is filled with 0x61 and the refused ones with 0x62, so the search below is not
    // misled by what is rightly stored here.
    EXPECT_EQ(points().tables[0][15][0], 0x61);
    // The last of these names piece 17, which is dropped, whereas 16 was still moved to 15.
    for (const Bytes& data : {command(kSlotA, 0xFF, {0x01, 0, 0, 0, 2, 1}, 1036, 0x62),
                              command(kSlotA, 0, {0x01, 0, 0, 0, 0, 1}, 1036, 0x62),
                              command(kSlotA, 0, {0x01, 0, 0, 0, 5, 1}, 1036, 0x62),
                              command(kSlotA, 0, {0x00, 0, 0, 0, 2, 1}, 1036, 0x62),
                              command(kSlotA, 0, {0x01, 0, 0, 0, 2, 17}, 1036, 0x62)}) {
        run(0x044c, 0x05, data);
    }
    // The loop binds to a member of the returned copy, and that keeps the whole copy alive until
    // the loop ends.
    for (const auto& curve : points().tables) {
        for (const auto& piece : curve) {
            EXPECT_EQ(std::count(piece, piece + 1024, 0x62), 0);
        }
    }

    // LUT chunk 33 stores nothing; chunk 32 stores all 918 bytes.
    run(0x044d, 0x06, command(kSlotA, 0, {0x01, 0, 0, 0, 0, 33}, 930, 0x71));
    // Looks through every chunk for the fill byte, so data that landed at a wrong index would be
    // found too.
    for (const auto& chunk : source(kSlotA, 0).GetVibVideo3DLutParam().coordinates) {
        EXPECT_EQ(std::count(chunk, chunk + 918, 0x71), 0);
    }
    EXPECT_TRUE(m_sent.by("setInput3DLUTDestCoordinate").empty());
    run(0x044d, 0x06, command(kSlotA, 0, {0x01, 0, 0, 0, 0, 32}, 930, 0x72));
    const auto lut = source(kSlotA, 0).GetVibVideo3DLutParam();
    // 930 bytes less 12 of address and header leave the 918 counted here.
    EXPECT_EQ(std::count(lut.coordinates[32], lut.coordinates[32] + 918, 0x72), 918);
    EXPECT_EQ(m_sent.by("setInput3DLUTDestCoordinate").size(), 1u);
}

}  // namespace
