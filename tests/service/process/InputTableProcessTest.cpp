// Every registered host command class, family by family, and every request
// row of main frames 1 to 7, sent over TCP to the running service over the
// shipped board report and simulator data: a command with a payload of zeros
// at its minimum length, at 300 and at 1,400 bytes; a request with an empty
// message and with a short random one. The service answers a heartbeat
// after each, and ends cleanly at the end.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/AES.h"
#include "core/EventWait.h"
#include "core/frameFactory.h"
#include "core/hostFrameHeader.h"
#include "core/htaFrame.h"
#include "core/net/NetTestSupport.h"
#include "miravo/CMiravoBase.h"
#include "miravo/RequestFrames.h"
#include "service/process/ServiceLink.h"
#include "service/process/ServiceRun.h"

// The service's table of frame files: every registered class is linked in.
extern const int g_frameLinks_service;
[[gnu::used]] static const int* const g_frameLinksAnchor = &g_frameLinks_service;

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

namespace {

const char kKey[] = "4715093826501937";
const char kRefused[] = "bufferSize is over";
constexpr size_t kLargest = 1400;
// A command no class is registered for: the intake logs this line for it.
constexpr uint16_t kUnknownCommand = 0x7fff;
const char kUnknownClass[] = "CHostToArmFrame7fff00";
const char kUnknownLine[] = "Failed to create frame: CHostToArmFrame7fff00";
// The largest payload of a host frame the TCP intake takes.
constexpr size_t kMostPayload = 16384 - hostframe::kHeaderSize;

enum class EFamily { k00, k04, k0b, k10 };

// The registered host command classes of each family (of 0x00xx also the
// status read-back 0x0001 and the request pack 0x0002).
constexpr size_t kClassesPerFamily[] = {102, 47, 15, 127};

const char* familyName(EFamily family) {
    switch (family) {
        case EFamily::k00:
            return "00";
        case EFamily::k04:
            return "04";
        case EFamily::k0b:
            return "0b";
        case EFamily::k10:
            return "10";
    }
    return "";
}

bool inFamily(EFamily family, CBaseFrame* object) {
    switch (family) {
        case EFamily::k00:
            return dynamic_cast<CHostToArmFrame00*>(object) != nullptr;
        case EFamily::k04:
            return dynamic_cast<CHostToArmFrame04*>(object) != nullptr;
        case EFamily::k0b:
            return dynamic_cast<CHostToArmFrame0b*>(object) != nullptr;
        case EFamily::k10:
            return dynamic_cast<CHostToArmFrame10*>(object) != nullptr;
    }
    return false;
}

// The form in which the intake takes a zero payload of a command: in clear,
// or enciphered after a clear prefix (then only whole blocks pass).
struct SForm {
    bool enciphered = false;
    size_t clear = 0;

    bool takes(size_t size) const { return !enciphered || (size > clear && (size - clear) % 16 == 0); }
    size_t atLeast(size_t size) const {
        while (!takes(size)) {
            ++size;
        }
        return size;
    }
};

struct SCommand {
    std::string name;
    uint16_t command = 0;
    uint8_t sub = 0;
    SForm form;
};

Bytes commandFrame(const SCommand& c, size_t size) {
    Bytes payload(size, 0);
    if (c.form.enciphered) {
        CAES aes;
        aes.SetKey(kKey);
        aes.Aes(payload.data() + c.form.clear, static_cast<int>(size - c.form.clear));
    }
    return nettest::hostFrame(c.command, c.sub, 0, hostframe::kBroadcastTarget,
                              c.form.enciphered ? hostframe::kFlagEncrypted : 0, payload);
}

bool intakeTakes(const SCommand& c, size_t size) {
    Bytes frame = commandFrame(c, size);
    return hostframe::isValid(frame.data(), frame.size());
}

// The first form in which the intake takes zeros of the command.
SForm formOf(SCommand c) {
    for (const SForm form : {SForm{false, 0}, SForm{true, 0}, SForm{true, 32}}) {
        c.form = form;
        if (intakeTakes(c, form.atLeast(16))) {
            return form;
        }
    }
    ADD_FAILURE() << "the intake takes zeros of " << c.name << " in no form";
    return {};
}

// The registered host command classes the factory names for a host frame,
// of a family. Every such class is of one of the four families.
std::vector<SCommand> commandsOf(EFamily family) {
    std::vector<SCommand> commands;
    for (const std::string& name : CObjectFactory::ClassNames()) {
        unsigned high = 0;
        unsigned low = 0;
        unsigned sub = 0;
        if (name.size() != 21 ||
            std::sscanf(name.c_str(), "CHostToArmFrame%2x%2x%2x", &high, &low, &sub) != 3) {
            continue;
        }
        SCommand c{name, static_cast<uint16_t>(high << 8 | low), static_cast<uint8_t>(sub), {}};
        const Bytes probe = commandFrame(c, 0);
        auto wrapper = std::make_shared<_stFrameWrapper>();
        wrapper->channelType = FrameChannelType_HTA_LAN;
        wrapper->setData(probe.data(), static_cast<int64_t>(probe.size()));
        if (CBaseFrameFactory::frameCls(wrapper) != name) {
            continue;
        }
        std::unique_ptr<CBaseFrame> object(static_cast<CBaseFrame*>(CObjectFactory::CreateObject(name)));
        if (dynamic_cast<CHostToArmBaseFrame*>(object.get()) == nullptr) {
            // A recording frame of another test of this program.
            continue;
        }
        bool some = false;
        for (EFamily f : {EFamily::k00, EFamily::k04, EFamily::k0b, EFamily::k10}) {
            some = some || inFamily(f, object.get());
        }
        EXPECT_TRUE(some) << name << " is of no host command family";
        if (inFamily(family, object.get())) {
            c.form = formOf(c);
            commands.push_back(c);
        }
    }
    return commands;
}

std::string tail(const std::string& text) { return text.substr(text.size() > 6000 ? text.size() - 6000 : 0); }

// What a step waits for after its input: a frame sent last, and the bytes
// its answer starts with (-1: any byte). Host commands are handled as they
// are read and answered in order; the discovery command 0x00EB is answered
// at once, in a form of its own. Requests are dealt with in order on their
// own thread; (2,9,3) is answered at once, with its serial.
struct SAnchor {
    Bytes frame;
    std::vector<int> answer;
};

SAnchor commandAnchor() {
    return {nettest::hostFrame(0x00EB, 0, 0, hostframe::kBroadcastTarget, 0, {}),
            {0xEA, 0x00, -1, 0x00, 0x01, 0x01}};
}

SAnchor requestAnchor(uint16_t serial) {
    const uint8_t main = 2;
    const uint8_t sub = 9;
    const uint8_t grand = 3;
    return {requestframes::bytes({.main = main, .sub = sub, .grand = grand, .serial = serial, .slice = {}}),
            {0xF6, 0x00, 0x00, -1, -1, 0x00, 0x00, 0x00, 0x01, main, sub, grand, serial & 0xFF, serial >> 8}};
}

// A service run over the shipped board report and simulator data, with the
// cipher key of the enciphered commands, and one connection to it.
class InputTable : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_run.dir() / "test");
        fs::copy_file(BEXON_SHIPPED_FPGAINFO, m_run.dir() / "test/fpgainfo");
        fs::copy(BEXON_SHIPPED_SIMULATOR_DATA, m_run.dir() / "SimulatorData");
        setenv("BEXON_AES_KEY", kKey, 1);
        ASSERT_TRUE(CAES::LoadDefaultKey());
        proctest::RunOptions options;
        options.env.push_back({"BEXON_AES_KEY", kKey});
        m_run.start({"9100"}, options);
        ASSERT_TRUE(m_run.waitFor("CMiravoHelper/InitFinished ready marker")) << tail(m_run.output());
        const uint16_t port = proctest::tcpPortOf(m_run);
        ASSERT_NE(port, 0) << tail(m_run.output());
        m_fd = proctest::connectTo(port, eventwait::kTimeoutMs);
        ASSERT_GE(m_fd, 0);
        ASSERT_TRUE(answersAfter({}, commandAnchor())) << tail(m_run.output());
        ASSERT_EQ(CObjectFactory::CreateObject(kUnknownClass), nullptr);
        m_read = m_run.outputSize();
    }

    void TearDown() override {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        unsetenv("BEXON_AES_KEY");
        CAES::LoadDefaultKey();
        if (m_run.pid() > 0) {
            m_run.interrupt();
            EXPECT_EQ(m_run.waitExit(), 0) << tail(m_run.output());
        }
    }

    // Sends the input, a heartbeat and the anchor, and waits for the
    // heartbeat's answer and then the anchor's. Whatever else comes on the
    // connection (answers in any form, pushes) is passed over.
    bool answersAfter(const Bytes& input, const SAnchor& anchor) {
        Bytes out = input;
        out.insert(out.end(), std::begin(proctest::kHeartbeat), std::end(proctest::kHeartbeat));
        out.insert(out.end(), anchor.frame.begin(), anchor.frame.end());
        const auto deadline = Clock::now() + eventwait::kTimeout;
        if (!proctest::sendAll(m_fd, out.data(), out.size(), deadline)) {
            return false;
        }
        const Bytes heartbeat(std::begin(proctest::kHeartbeatAnswer), std::end(proctest::kHeartbeatAnswer));
        const std::vector<int>& answer = anchor.answer;
        bool heartbeatSeen = false;
        for (;;) {
            if (!heartbeatSeen) {
                const auto at = std::search(m_held.begin(), m_held.end(), heartbeat.begin(), heartbeat.end());
                if (at != m_held.end()) {
                    heartbeatSeen = true;
                    m_held.erase(m_held.begin(), at + static_cast<std::ptrdiff_t>(heartbeat.size()));
                }
            }
            if (heartbeatSeen) {
                const auto at = std::search(m_held.begin(), m_held.end(), answer.begin(), answer.end(),
                                            [](uint8_t b, int want) { return want < 0 || b == want; });
                if (at != m_held.end()) {
                    m_held.erase(m_held.begin(), at + static_cast<std::ptrdiff_t>(answer.size()));
                    return true;
                }
            }
            uint8_t chunk[4096];
            pollfd pfd{m_fd, POLLIN, 0};
            if (::poll(&pfd, 1, proctest::msUntil(deadline)) != 1) {
                return false;
            }
            const ssize_t got = ::recv(m_fd, chunk, sizeof(chunk), 0);
            if (got <= 0) {
                return false;
            }
            m_held.insert(m_held.end(), chunk, chunk + got);
        }
    }

    // For each size, whether the service refuses the command's zeros of that
    // size for want of data; none when it stopped answering. The unknown
    // command goes first and after each frame: its lines bound the lines
    // logged for each frame (the log keeps the order in which lines are
    // logged).
    std::optional<std::vector<bool>> refusals(const SCommand& c, const std::vector<size_t>& sizes) {
        const Bytes marker = nettest::hostFrame(kUnknownCommand, 0, 0, hostframe::kBroadcastTarget, 0, {});
        Bytes input = marker;
        for (size_t size : sizes) {
            const Bytes frame = commandFrame(c, size);
            input.insert(input.end(), frame.begin(), frame.end());
            input.insert(input.end(), marker.begin(), marker.end());
        }
        if (!answersAfter(input, commandAnchor())) {
            ADD_FAILURE() << "no answer after " << c.name << " of " << sizes.front() << " to " << sizes.back()
                          << " zero bytes\n"
                          << tail(m_run.output());
            return std::nullopt;
        }
        std::vector<bool> refused;
        for (size_t i = 0; i <= sizes.size(); ++i) {
            size_t at = std::string::npos;
            if (!eventwait::until([&] {
                    m_log += m_run.outputSince(m_read);
                    at = m_log.find(kUnknownLine);
                    return at != std::string::npos;
                })) {
                ADD_FAILURE() << "no line of the unknown command after " << c.name << " of " << sizes.front()
                              << " to " << sizes.back() << " zero bytes";
                return std::nullopt;
            }
            if (i > 0) {
                refused.push_back(m_log.substr(0, at).find(kRefused) != std::string::npos);
            }
            m_log.erase(0, at + std::strlen(kUnknownLine));
        }
        return refused;
    }

    // The least payload size up to kMostPayload whose zeros the command's
    // handler does not refuse for want of data (every size below it is
    // refused, none above). Sizes the intake takes: the first sixteen at
    // once, then doubled until one is not refused, then halved between the
    // last two. None when the service stopped answering or refuses every
    // size.
    std::optional<size_t> leastSize(const SCommand& c) {
        const size_t most = c.form.enciphered ? (kMostPayload - c.form.clear) / 16 - 1 : kMostPayload;
        const auto size = [&c](size_t i) { return c.form.enciphered ? c.form.clear + 16 * (i + 1) : i; };
        const auto refused = [&](size_t i) -> std::optional<bool> {
            const auto one = refusals(c, {size(i)});
            return one ? std::optional<bool>(one->front()) : std::nullopt;
        };
        std::vector<size_t> first;
        for (size_t i = 0; i < 16; ++i) {
            first.push_back(size(i));
        }
        const auto firstRefused = refusals(c, first);
        if (!firstRefused) {
            return std::nullopt;
        }
        const auto accepted = std::find(firstRefused->begin(), firstRefused->end(), false);
        if (accepted != firstRefused->end()) {
            return size(static_cast<size_t>(accepted - firstRefused->begin()));
        }
        size_t low = 15;
        size_t high = 32;
        for (;; low = high, high *= 2) {
            high = std::min(high, most);
            const std::optional<bool> r = refused(high);
            if (!r) {
                return std::nullopt;
            }
            if (!*r) {
                break;
            }
            if (high == most) {
                ADD_FAILURE() << c.name << " refuses zeros of every size up to " << size(most);
                return std::nullopt;
            }
        }
        while (high - low > 1) {
            const size_t middle = low + (high - low) / 2;
            const std::optional<bool> r = refused(middle);
            if (!r) {
                return std::nullopt;
            }
            (*r ? low : high) = middle;
        }
        return size(high);
    }

    proctest::ServiceRun m_run;
    int m_fd = -1;
    uintmax_t m_read = 0;
    uint16_t m_serial = 0;
    Bytes m_held;
    std::string m_log;
};

class HostCommandFamily : public InputTable, public ::testing::WithParamInterface<EFamily> {};

TEST_P(HostCommandFamily, ZerosAtTheLeastSizeAt300AndAt1400BytesLeaveTheServiceAnswering) {
    const std::vector<SCommand> commands = commandsOf(GetParam());
    // A class whose probe the factory names as another class is left out.
    ASSERT_EQ(commands.size(), kClassesPerFamily[static_cast<size_t>(GetParam())]);
    for (const SCommand& c : commands) {
        const std::optional<size_t> least = leastSize(c);
        ASSERT_TRUE(least.has_value());
        for (size_t size : {*least, c.form.atLeast(300), c.form.atLeast(kLargest)}) {
            ASSERT_TRUE(answersAfter(commandFrame(c, size), commandAnchor()))
                << "no answer after " << size << " zero bytes of " << c.name << "\n"
                << tail(m_run.output());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, HostCommandFamily,
                         ::testing::Values(EFamily::k00, EFamily::k04, EFamily::k0b, EFamily::k10),
                         [](const auto& info) { return std::string("Family") + familyName(info.param); });

class RequestRows : public InputTable, public ::testing::WithParamInterface<int> {};

TEST_P(RequestRows, EmptyAndShortRandomMessagesLeaveTheServiceAnswering) {
    const int main = GetParam();
    const auto& rows = CMiravoBase::operations(main);
    ASSERT_FALSE(rows.empty());
    std::mt19937 rng(static_cast<uint32_t>(main));
    for (const CMiravoBase::SOperation& row : rows) {
        const auto sub = static_cast<uint8_t>(row.sub);
        const auto grand = static_cast<uint8_t>(row.grand == CMiravoBase::kAnyGrand ? 1 : row.grand);
        Bytes shortRandom(1 + rng() % 12);
        for (uint8_t& b : shortRandom) {
            b = static_cast<uint8_t>(rng());
        }
        for (const Bytes& message : {Bytes{}, shortRandom}) {
            const Bytes request = requestframes::bytes({.main = static_cast<uint8_t>(main),
                                                        .sub = sub,
                                                        .grand = grand,
                                                        .serial = ++m_serial,
                                                        .slice = message});
            ASSERT_TRUE(answersAfter(request, requestAnchor(++m_serial)))
                << "no answer after request (" << main << "," << int{sub} << "," << int{grand} << ") with "
                << message.size() << " bytes\n"
                << tail(m_run.output());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MainFrames, RequestRows, ::testing::Range(1, 8),
                         [](const auto& info) { return "Main" + std::to_string(info.param); });

}  // namespace
