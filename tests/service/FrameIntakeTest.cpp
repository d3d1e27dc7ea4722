#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/LogCapture.h"
#include "service/DataManager.h"
#include "core/athFrame.h"
#include "core/frameFactory.h"
#include "core/htaFrame.h"
#include "core/parser.h"

namespace {

std::shared_ptr<_stFrameWrapper> envelope(int channel, std::vector<uint8_t> bytes)
{
    auto w = std::make_shared<_stFrameWrapper>();
    w->channelType = channel;
    w->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    return w;
}

std::vector<uint8_t> hostBytes(uint8_t b0, uint8_t b1, uint8_t b2)
{
    std::vector<uint8_t> b(16, 0);
    b[0] = b0;
    b[1] = b1;
    b[2] = b2;
    b[3] = 16;
    return b;
}

struct Record {
    int created = 0;
    int wrapped = 0;
    int processed = 0;
    bool ready = true;
    std::vector<std::pair<std::string, int>> answers;
    std::vector<CBaseFrame*> objects;
};
Record g_record;

// A host command that answers twice.
class CHostToArmFrame7f7f00 : public CHostToArmFrame00 {
public:
    explicit CHostToArmFrame7f7f00(std::string name) : CHostToArmFrame00(std::move(name))
    {
        ++g_record.created;
        g_record.objects.push_back(this);
    }
    void setFrameWrapper(std::shared_ptr<_stFrameWrapper> w) override
    {
        ++g_record.wrapped;
        CHostToArmFrame00::setFrameWrapper(std::move(w));
    }
    bool isReady() override { return g_record.ready; }
    FrameList localProcess() override
    {
        ++g_record.processed;
        auto a = std::make_shared<_stFrameWrapper>();
        a->debug = "first";
        auto b = std::make_shared<_stFrameWrapper>();
        b->debug = "second";
        return {a, b};
    }
    void response(const std::shared_ptr<_stFrameWrapper>& answer) override
    {
        g_record.answers.emplace_back(answer->debug, answer->priority);
    }
};

class CTwiceRegistered : public CBaseFrame {
public:
    explicit CTwiceRegistered(std::string name) : CBaseFrame(std::move(name)) {}
    int generation = 1;
};
void* firstCreator(std::string name) { return static_cast<CBaseFrame*>(new CTwiceRegistered(std::move(name))); }
void* secondCreator(std::string name)
{
    auto* f = new CTwiceRegistered(std::move(name));
    f->generation = 2;
    return static_cast<CBaseFrame*>(f);
}

} // namespace

BEXON_REGISTER_FRAME(CHostToArmFrame7f7f00)

TEST(FrameFactory, ClassNames)
{
    struct Case {
        int channel;
        std::vector<uint8_t> bytes;
        const char* name;
    };
    std::vector<uint8_t> fpga(17, 0);
    fpga[16] = 0x0A;
    std::vector<uint8_t> fpgaEe(40, 0x55);
    fpgaEe[16] = 0xEE;
    const Case cases[] = {
        {1, {0x02, 0x00, 0x00}, "CHostToArmFrame000200"},
        {2, {0x6B, 0x10, 0x00}, "CHostToArmFrame106b00"},
        {3, {0x01, 0x00, 0x00}, "CHostToArmFrame000100"},
        {4, {0x82, 0x00, 0x00}, "CHostToArmFrame008200"},
        {1, {0x0B, 0x10, 0x00}, "CHostToArmFrame100b00"},
        {0, fpga, "CFpgaToArmFrame0a"},
        {5, fpgaEe, "CFpgaToArmFrameee"},
        {7, {1, 2, 3}, ""},
        {-1, {1, 2, 3}, ""},
        {1, {0x02, 0x00}, ""},
        {0, std::vector<uint8_t>(16, 0), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CBaseFrameFactory::frameCls(envelope(c.channel, c.bytes)), c.name) << c.channel;
    }
}

TEST(FrameFactory, RegistryLookups)
{
    EXPECT_EQ(CObjectFactory::CreateObject("CHostToArmFrame0e0e0e"), nullptr);
    EXPECT_FALSE(CBaseFrameFactory::createFrame(envelope(1, {0x0e, 0x0e, 0x0e})));

    std::unique_ptr<CBaseFrame> f3(static_cast<CBaseFrame*>(CObjectFactory::CreateObject("CArmToHostFrame00F3")));
    ASSERT_TRUE(f3);
    EXPECT_EQ(f3->getClassName(), "CArmToHostFrame00F3");
    EXPECT_TRUE(f3->process().empty());

    for (const char* name : {"CBaseFrame", "CArmToHostBaseFrame", "CFpgaToArmBaseFrame", "CArmToHostFrame00",
                             "CArmToHostFrame00ef", "CArmToHostFrame00F5", "CHostToArmBaseFrame", "CHostToArmFrame00",
                             "CHostToArmFrame04", "CHostToArmFrame0b", "CHostToArmFrame10"}) {
        std::unique_ptr<CBaseFrame> f(static_cast<CBaseFrame*>(CObjectFactory::CreateObject(name)));
        ASSERT_TRUE(f) << name;
        EXPECT_EQ(f->getClassName(), name);
    }

    CObjectFactory::RegisterClass("CTwiceRegistered", firstCreator);
    CObjectFactory::RegisterClass("CTwiceRegistered", secondCreator);
    std::unique_ptr<CBaseFrame> t(static_cast<CBaseFrame*>(CObjectFactory::CreateObject("CTwiceRegistered")));
    ASSERT_TRUE(t);
    EXPECT_EQ(static_cast<CTwiceRegistered*>(t.get())->generation, 2);
}

TEST(FrameFactory, SecondEnvelopeReleasesFirst)
{
    CBaseFrame frame("CBaseFrame");
    auto first = envelope(1, {1, 2, 3});
    std::weak_ptr<_stFrameWrapper> weak = first;
    frame.setFrameWrapper(first);
    first.reset();
    EXPECT_FALSE(weak.expired());
    frame.setFrameWrapper(envelope(1, {4, 5, 6}));
    EXPECT_TRUE(weak.expired());
}

class FrameIntake : public testing::Test {
protected:
    void SetUp() override { g_record = Record{}; }
    CDataManager m_data;
};

TEST_F(FrameIntake, ReusesOneObjectAndAnswersWithPriorityFour)
{
    m_data.setInputFrame(envelope(1, hostBytes(0x7f, 0x7f, 0x00)));
    m_data.setInputFrame(envelope(3, hostBytes(0x7f, 0x7f, 0x00)));
    EXPECT_EQ(g_record.created, 1);
    EXPECT_EQ(g_record.wrapped, 2);
    EXPECT_EQ(g_record.processed, 2);
    std::vector<std::pair<std::string, int>> expected = {{"first", 4}, {"second", 4}, {"first", 4}, {"second", 4}};
    EXPECT_EQ(g_record.answers, expected);
}

TEST_F(FrameIntake, NotReadyFrameIsWrappedButNotProcessed)
{
    g_record.ready = false;
    m_data.setInputFrame(envelope(1, hostBytes(0x7f, 0x7f, 0x00)));
    EXPECT_EQ(g_record.wrapped, 1);
    EXPECT_EQ(g_record.processed, 0);
    EXPECT_TRUE(g_record.answers.empty());
}

TEST_F(FrameIntake, UnregisteredClassIsLoggedEveryTime)
{
    LogCapture log;
    m_data.setInputFrame(envelope(1, hostBytes(0x0e, 0x0e, 0x0e)));
    m_data.setInputFrame(envelope(1, hostBytes(0x0e, 0x0e, 0x0e)));
    EXPECT_EQ(log.count("Failed to create frame: CHostToArmFrame0e0e0e"), 2u);
}

TEST_F(FrameIntake, OtherChannelsReachNoParser)
{
    LogCapture log;
    for (int channel : {6, 7, 8, 11, -1}) {
        auto w = envelope(channel, hostBytes(0x7f, 0x7f, 0x00));
        EXPECT_EQ(m_data.getParser(w), nullptr) << channel;
        m_data.setInputFrame(w);
    }
    EXPECT_EQ(g_record.wrapped, 0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(m_data.getParser(envelope(4, {1, 2, 3})), CHtaParser::getInstance());
    EXPECT_EQ(m_data.getParser(envelope(5, {1, 2, 3})), CFtaParser::getInstance());
}

TEST_F(FrameIntake, OneFrameAtATimePerParser)
{
    // Two threads feeding the same parser never overlap inside a frame.
    static std::atomic<int> inside{0};
    static std::atomic<int> overlaps{0};
    struct Probe : CBaseFrame {
        explicit Probe(std::string n) : CBaseFrame(std::move(n)) {}
        void setFrameWrapper(std::shared_ptr<_stFrameWrapper> w) override
        {
            if (inside.fetch_add(1) != 0) {
                ++overlaps;
            }
            CBaseFrame::setFrameWrapper(std::move(w));
        }
        FrameList process() override
        {
            inside.fetch_sub(1);
            return {};
        }
    };
    CObjectFactory::RegisterClass("CHostToArmFrame7e7e00",
                                  [](std::string n) -> void* { return static_cast<CBaseFrame*>(new Probe(std::move(n))); });
    auto feed = [this] {
        for (int i = 0; i < 2000; ++i) {
            m_data.setInputFrame(envelope(1, hostBytes(0x7e, 0x7e, 0x00)));
        }
    };
    std::thread a(feed);
    std::thread b(feed);
    a.join();
    b.join();
    EXPECT_EQ(overlaps.load(), 0);
}

TEST(DataManager, TimeStampCountsMicroseconds)
{
    CDataManager data;
    using namespace std::chrono;
    const auto before = steady_clock::now();
    uint64_t t1 = data.getTimeStamp();
    std::this_thread::sleep_for(milliseconds(2));
    uint64_t t2 = data.getTimeStamp();
    const auto outside = duration_cast<microseconds>(steady_clock::now() - before).count();
    // At least the sleep, at most what passed around both reads.
    EXPECT_GE(t2 - t1, 2000u);
    EXPECT_LE(t2 - t1, static_cast<uint64_t>(outside) + 1u);
}
