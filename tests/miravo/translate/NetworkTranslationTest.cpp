// Video-network settings through the translator: bit depth and what it
// resends, frame-rate multiplication, genlock, frame pictures.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/RunLog.h"
#include "core/configure.h"
#include "device/CNetwork.h"
#include "miravo/MiravoTypes.h"
#include "miravo/translate/TranslateChassis.h"
#include "platform/Platform.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace fs = std::filesystem;

namespace {

using translate::TranslateChassis;

// Runs the video-network setters of a translator and checks three results: the frames left in the
// queue, the log lines relayed, and the picture files on disk. SetUp puts the device model and the
// stored settings at known values, so a test can tell a real change from a repeat. Most tests call
// a setter once and look for its frames, then clear the queue, call again and expect it empty. The
// translator in use comes from freshTranslator, whose thread starter counts the progress
// reporters. Relayed lines pile up under a mutex until relayLines takes them.
class NetworkTranslation : public TranslateChassis {
protected:
    void SetUp() override
    {
        // The base must run first, since it builds the device model and the translator that
        // freshTranslator then replaces.
        TranslateChassis::SetUp();
        // hostFolder maps the picture directory through this root, so the files of a test land
        // under its own home folder.
        platform::desktop::SetBoardRoot((TestHome::path() / "board").string());
        freshTranslator();
        // A picture left in the model could be resent by a bit depth change and would spoil the
        // counts of resent pictures.
        for (int i = 0; i < SFrameMultiplexing::kFrameCount; ++i) {
            device().SetFrameMultiplexingImage(i, nullptr, 0);
        }
        device().SetFrameMultiplexing(SFrameMultiplexing{});
        // Pattern 3 is the plain one: with it a bit depth change starts no reporter of its own, so
        // a test that leaves it alone sees only the effect of its frame pictures.
        device().SetTestPatternType(static_cast<EPatternType>(3));
        // With 0 stored, a first call with depth 1 is a change and must send.
        helper().getBasicData()->SetOutputBitWidth(0);
        runlog::install([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_linesMutex);
            m_lines.push_back(line);
        });
    }
    void TearDown() override
    {
        // The sink captures this fixture, so it is taken out before the base tears down and long
        // before m_lines is destroyed.
        runlog::install({});
        TranslateChassis::TearDown();
    }
    // Swapping hands over the lines and empties the store in one step under the lock. Each call
    // therefore returns only what was logged since the previous one, and a call whose result is
    // dropped serves to discard lines.
    std::vector<std::string> relayLines()
    {
        std::lock_guard<std::mutex> lock(m_linesMutex);
        std::vector<std::string> out;
        out.swap(m_lines);
        return out;
    }
    // A translator of its own whose progress reporters are counted; the one
    // it replaces ends its reporter.
    void freshTranslator()
    {
        // The new translator is constructed before the assignment destroys the old one, so for a
        // moment both exist on the same device.
        m_trans = std::make_unique<CMiravoTrans>(&device());
        trans().setProgressSink([](const SPrcProgressInfo&) {});
        trans().setThreadStarter([this](std::function<void()> body) {
            // Counted before the thread is created, so the number is of reporters started, not of
            // those still running.
            ++m_reporters;
            return std::thread(std::move(body));
        });
    }
    static std::string hostFolder() { return platform::MapBoardPath(CConfigure::getFramePictureDir()); }

    // Goes up with each start and does not drop when a reporter ends; a test that wants a count
    // per case sets it to 0 itself.
    std::atomic<int> m_reporters{0};
    // Guards m_lines, which the sink may fill from another thread than the one that reads it.
    std::mutex m_linesMutex;
    std::vector<std::string> m_lines;
};

// The depths run 1, 2, 0 from a stored 0, so the first call of each case is a change. Two
// neighbouring cases with the same depth would queue nothing and stop at the check for an empty
// list.
TEST_F(NetworkTranslation, BitDepthResendsTheTestPictureOnlyForPicturePatterns)
{
    struct Case {
        const char* what;
        int pattern;
        int depth;
        uint8_t flag;
        int reporters;
    };
    const std::vector<Case> cases = {
        {"picture pattern 16", 16, 1, 1, 1},
        {"plain pattern 3", 3, 2, 0, 0},
        {"picture pattern 21", 21, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device().SetTestPatternType(static_cast<EPatternType>(c.pattern));
        // Replaced before the queue and the counter are reset, so nothing the exchange itself
        // causes is counted for this case.
        freshTranslator();
        clearSent();
        m_reporters = 0;
        trans().SetVideoNetworkBitDepth(c.depth);
        const std::vector<Bytes> widths = aloneOf(0x2c);
        // Without this check an empty list would skip the loop below and the case would pass with
        // nothing compared.
        ASSERT_FALSE(widths.empty());
        for (const Bytes& p : widths) {
            EXPECT_EQ(p.at(19), c.flag);
            EXPECT_EQ(p.at(20), c.depth);
        }
        EXPECT_EQ(m_reporters, c.reporters);
        // The same depth again: false, nothing sent.
        clearSent();
        EXPECT_FALSE(trans().SetVideoNetworkBitDepth(c.depth));
        EXPECT_TRUE(nothingQueued());
    }
}

// A picture is resent only for a frame that has both type 2 and an image. Frame 4 has the type but
// no image, frame 8 an image but the default type, which leaves 2 and 7.
TEST_F(NetworkTranslation, BitDepthResendsFramePicturesInOrder)
{
    SFrameMultiplexing frames;
    for (int i : {2, 4, 7}) {
        frames.items[static_cast<size_t>(i)].eFrameType = 2;
    }
    device().SetFrameMultiplexing(frames);
    for (int i : {2, 7, 8}) {
        ASSERT_TRUE(device().SetFrameMultiplexingImage(i, "img", 3));
    }
    // Opened after the device model is filled, so it holds only what the bit depth call logs.
    LogCapture log;
    trans().SetVideoNetworkBitDepth(1);
    std::vector<std::string> resent;
    for (const std::string& line : log.lines()) {
        if (line.find("frame picture") != std::string::npos) {
            // Cuts at the first line break; where there is none, find gives npos and the whole
            // line is kept.
            resent.push_back(line.substr(0, line.find('\n')));
        }
    }
    EXPECT_EQ(resent, (std::vector<std::string>{"SetVideoNetworkBitDepth frame picture 2 resent",
                                                "SetVideoNetworkBitDepth frame picture 7 resent"}));
    // One reporter serves both pictures; it is not started once per picture.
    EXPECT_EQ(m_reporters, 1);
    // Byte 19 follows the test pattern alone: it stays 0 for pattern 3 although two frame pictures
    // were resent.
    EXPECT_EQ(aloneOf(0x2c).at(0).at(19), 0);
}

TEST_F(NetworkTranslation, FramerateMultiplicationByMode)
{
    EXPECT_TRUE(trans().SetFramerateMulti(1, 2, 0));
    const std::vector<Bytes> params = aloneOf(0x35);
    ASSERT_EQ(params.size(), 1u);
    // The end iterator is exclusive, so this compares bytes 24, 25 and 26.
    EXPECT_EQ(Bytes(params[0].begin() + 24, params[0].begin() + 27), (Bytes{0x01, 0x80, 0x00}));
    EXPECT_EQ(tokens(), "0x35 B3");
    clearSent();
    // Mode 5 is turned down with arguments that differ from the stored ones, so the false does not
    // come from a repeat.
    EXPECT_FALSE(trans().SetFramerateMulti(5, 2, 2));
    EXPECT_TRUE(nothingQueued());
    trans().SetFramerateMulti(4, 0, 0);
    EXPECT_FALSE(nothingQueued());
    clearSent();
    // The stored values now equal the request, so the same call that just sent returns false.
    EXPECT_FALSE(trans().SetFramerateMulti(4, 0, 0));
    EXPECT_TRUE(nothingQueued());
    EXPECT_TRUE(trans().SetFramerateMulti(3, 0, 3));
    // The last argument, 3, is stored as 2.
    EXPECT_EQ(helper().getBasicData()->GetFreqMultInfo().frameRemappingMultiple, 2);
}

TEST_F(NetworkTranslation, FrameMultiplexingAndExtraDelaySendOnlyWhatChanged)
{
    SFrameMultiplexing frames;
    // The offset is set on the device model only; the translator call below gets an empty
    // argument.
    frames.items[1].iOffsetX = 40;
    device().SetFrameMultiplexing(frames);
    EXPECT_TRUE(trans().SetFrameMultiplexing({}));
    EXPECT_EQ(tokens(), "0x35 B3");
    clearSent();
    EXPECT_FALSE(trans().SetFrameMultiplexing({}));
    EXPECT_TRUE(nothingQueued());

    // Without the support flag nothing is stored or sent.
    SProcessorSupportInfo support = device().GetSupportInfos();
    support.bExtraDelay = false;
    device().SetSupportInfos(support);
    EXPECT_FALSE(trans().SetAdditionalVideoDelay(3));
    EXPECT_TRUE(nothingQueued());
    support.bExtraDelay = true;
    device().SetSupportInfos(support);
    // Sets the stored delay to a value other than 3, so the next call is a real change.
    helper().getBasicData()->setAddtionVideoDelay(0);
    EXPECT_TRUE(trans().SetAdditionalVideoDelay(3));
    EXPECT_FALSE(aloneOf(0x46).empty());
    clearSent();
    // Unlike SetFrameMultiplexing, a repeat returns true here. The result does not tell whether a
    // frame was sent; only the queue does.
    EXPECT_TRUE(trans().SetAdditionalVideoDelay(3));
    EXPECT_TRUE(nothingQueued());
}

TEST_F(NetworkTranslation, GenlockChangesAreLoggedToTheRelayAndSendVsync)
{
    SGenlockSource input;
    input.source = 2;
    // The log names an input by its source index plus one: index 1 appears as 2, and index 4
    // further down as 5. The slot is not part of that number.
    input.signal = signalOf(kShownSlot, 1);
    device().SetGenlockSource(input);
    trans().SetGenlockSource();
    // Drops the lines of the first call, which depend on the reference held before the test.
    relayLines();
    // The same input again: only the loss of the last reference is logged.
    clearSent();
    EXPECT_FALSE(trans().SetGenlockSource());
    std::vector<std::string> lines = relayLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("2 timing reference was lost"), std::string::npos) << lines[0];
    EXPECT_TRUE(nothingQueued());

    SGenlockSource other = input;
    other.signal = signalOf(kOtherSlot, 4);
    device().SetGenlockSource(other);
    // A change of input logs two lines, and the order matters: the old reference is lost before
    // the new one is locked.
    EXPECT_TRUE(trans().SetGenlockSource());
    lines = relayLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("2 timing reference was lost"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("5 timing reference was locked"), std::string::npos) << lines[1];
    // The queue was found empty just above, so this vsync frame belongs to the change of input.
    EXPECT_FALSE(aloneOf(0x34).empty());

    // To the internal reference: the input's loss is logged first; vsync follows.
    SGenlockSource internal;
    internal.source = 0;
    internal.frameRate = 50.0;
    device().SetGenlockSource(internal);
    clearSent();
    EXPECT_TRUE(trans().SetGenlockSource());
    lines = relayLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("5 timing reference was lost"), std::string::npos) << lines[0];
    EXPECT_FALSE(aloneOf(0x34).empty());
    // The internal reference names no input: no loss is logged when it is left.
    device().SetGenlockSource(other);
    EXPECT_TRUE(trans().SetGenlockSource());
    lines = relayLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("5 timing reference was locked"), std::string::npos) << lines[0];
}

TEST_F(NetworkTranslation, FramePicturesAreWrittenAndRemovedByIndex)
{
    const std::string data(1000, 'p');
    EXPECT_TRUE(trans().SetFrameMultiplexingImage(3, data.data(), static_cast<int>(data.size()), false));
    const fs::path folder = hostFolder();
    std::ifstream in(folder / "framePic3", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), data);
    // The .part name is the one opened for writing; once the picture is complete it must be gone,
    // leaving only the final name.
    EXPECT_FALSE(fs::exists(folder / "framePic3.part"));
    EXPECT_EQ(trans().SetPicSendDoneFlag(true), 0);
    // Removal goes by index, not by exact name: the .jpg of index 3 has to go too, while the file
    // of index 2 must stay. Both streams are temporaries, closed at the end of their statement, so
    // the files are on disk before the removal runs.
    std::ofstream(folder / "framePic3.jpg") << "j";
    std::ofstream(folder / "framePic2") << "k";
    EXPECT_TRUE(trans().SetFrameMultiplexingImage(3, nullptr, 0, false));
    EXPECT_FALSE(fs::exists(folder / "framePic3"));
    EXPECT_FALSE(fs::exists(folder / "framePic3.jpg"));
    EXPECT_TRUE(fs::exists(folder / "framePic2"));

    LogCapture log;
    // The first two pairs have a valid length and a bad frame index, the third a valid index and a
    // negative length, so each call has just one reason to be refused.
    for (const auto& [frame, length] : {std::pair{10, 3}, std::pair{-1, 3}, std::pair{2, -5}}) {
        EXPECT_FALSE(trans().SetFrameMultiplexingImage(frame, "abc", length, true)) << frame;
    }
    EXPECT_EQ(log.count("SetFrameMultiplexingImage frame"), 3u);
    // The one reporter is from the first write; neither the removal nor the refused calls started
    // another.
    EXPECT_EQ(m_reporters, 1);
}

TEST_F(NetworkTranslation, AFramePictureThatCannotBeWrittenEndsTheTransfer)
{
    // A directory under the temporary name makes opening it as a file fail, whatever rights the
    // test runs with.
    fs::create_directories(fs::path(hostFolder()) / "framePic5.part");
    LogCapture log;
    EXPECT_FALSE(trans().SetFrameMultiplexingImage(5, "abc", 3, false));
    EXPECT_EQ(log.count("md5 create open failed"), 1u);
    // The reporter has already started when the open fails, so the error path has to end it as
    // well.
    EXPECT_EQ(m_reporters, 1);
    // The done flag is set: the reporter runs to its end.
    EXPECT_EQ(trans().SetPicSendDoneFlag(true), 0);
    EXPECT_FALSE(fs::exists(fs::path(hostFolder()) / "framePic5"));
}

}  // namespace
