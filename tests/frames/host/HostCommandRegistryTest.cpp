// The host command classes of the four families: every name is created
// through the factory under the family's group base and reports its name;
// a sub-command without a class fails at the intake; empty handlers are
// silent.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "core/frameFactory.h"
#include "core/htaFrame.h"
#include "core/parser.h"
#include "frames/host/SettingCommandTestUtil.h"
#include "miravo/CMiravoBase.h"

namespace {

// Checks the object factory against a table of the host commands, in both directions: each listed
// name can be created, and registered names of the same form are listed. allNames() expands the
// rows of kRows into single class names, which the registry test creates and the empty-handler
// test runs as frames. The row's flag for an empty handler decides which names must stay silent. A
// further test sends a sub-command that has no class through the parser. The reference here makes
// the call to TestHome::path() happen before the tests start.
const auto& g_hostCommandRegistryHome = TestHome::path();

// The values 0 to 3 also index the counters per family in the registry test, so their order must
// match the expected totals there.
enum EFamily { k00, k04, k0b, k10 };

// Command range and sub-commands (inclusive ranges, hexadecimal) of one row,
// and whether the handler is the empty one.
struct SRow {
    EFamily family;
    unsigned firstCommand;
    unsigned lastCommand;
    std::vector<std::pair<unsigned, unsigned>> subs;
    bool empty;
};

using Subs = std::vector<std::pair<unsigned, unsigned>>;
// For commands without sub-commands, whose class names end in 00.
const Subs k00only = {{0x00, 0x00}};

// A command whose sub-commands differ in the flag takes two rows: 0x044c is empty for 01 and has
// real handlers for 02 to 05. Rows must not overlap, since each name they yield is counted. The
// family is stated rather than derived from the number, as 0x9999 belongs to k00.
const std::vector<SRow> kRows = {
    // 0x00xx
    {k00, 0x0006, 0x0007, k00only, true}, {k00, 0x0010, 0x0014, k00only, false},
    {k00, 0x0015, 0x0015, {{0x01, 0x0a}}, true}, {k00, 0x0016, 0x0016, k00only, false},
    {k00, 0x0019, 0x001a, k00only, true}, {k00, 0x001f, 0x001f, k00only, false},
    {k00, 0x0030, 0x0032, k00only, false}, {k00, 0x0033, 0x0033, {{0x01, 0x01}}, false},
    {k00, 0x0034, 0x0034, {{0x01, 0x08}}, false}, {k00, 0x0040, 0x0040, k00only, true},
    {k00, 0x0041, 0x0041, k00only, false}, {k00, 0x0042, 0x0043, k00only, true},
    {k00, 0x004c, 0x004c, {{0x01, 0x02}}, true}, {k00, 0x004d, 0x004d, k00only, true},
    {k00, 0x0050, 0x0050, k00only, true}, {k00, 0x0051, 0x0052, k00only, false},
    {k00, 0x0053, 0x0053, k00only, true}, {k00, 0x0054, 0x0054, k00only, false},
    {k00, 0x0055, 0x0055, k00only, true}, {k00, 0x0056, 0x005a, k00only, false},
    {k00, 0x005c, 0x005e, k00only, false}, {k00, 0x005f, 0x005f, {{0x01, 0x04}}, true},
    {k00, 0x0060, 0x0062, k00only, true}, {k00, 0x0080, 0x0080, k00only, true},
    {k00, 0x0081, 0x0081, {{0x01, 0x0c}, {0x40, 0x40}}, true}, {k00, 0x0082, 0x0082, k00only, false},
    {k00, 0x0085, 0x0085, k00only, false}, {k00, 0x9999, 0x9999, k00only, false},
    {k00, 0x009e, 0x009e, {{0x01, 0x07}}, false}, {k00, 0x009f, 0x00a0, k00only, true},
    {k00, 0x00a1, 0x00a1, {{0x01, 0x03}}, true}, {k00, 0x00a2, 0x00a2, {{0x01, 0x04}}, true},
    {k00, 0x00a3, 0x00a3, k00only, true}, {k00, 0x00a9, 0x00a9, {{0x01, 0x02}}, true},
    {k00, 0x00cd, 0x00cd, k00only, false}, {k00, 0x00ee, 0x00ee, k00only, true},
    {k00, 0x00eb, 0x00eb, k00only, false},
    // 0x04xx
    {k04, 0x0401, 0x0406, k00only, false}, {k04, 0x0407, 0x0407, {{0x01, 0x05}}, false},
    {k04, 0x0420, 0x0420, {{0x01, 0x08}}, true}, {k04, 0x0440, 0x044a, k00only, false},
    {k04, 0x044b, 0x044b, {{0x01, 0x04}}, false}, {k04, 0x044c, 0x044c, {{0x01, 0x01}}, true},
    {k04, 0x044c, 0x044c, {{0x02, 0x05}}, false}, {k04, 0x044d, 0x044d, {{0x01, 0x01}}, true},
    {k04, 0x044d, 0x044d, {{0x02, 0x06}}, false}, {k04, 0x044e, 0x044f, k00only, false},
    // 0x0bxx
    {k0b, 0x0b01, 0x0b01, k00only, true}, {k0b, 0x0b30, 0x0b31, k00only, false},
    {k0b, 0x0b32, 0x0b32, k00only, true}, {k0b, 0x0b33, 0x0b33, k00only, false},
    {k0b, 0x0b34, 0x0b34, {{0x01, 0x03}}, false}, {k0b, 0x0b35, 0x0b35, k00only, false},
    {k0b, 0x0b36, 0x0b37, {{0x01, 0x02}}, true}, {k0b, 0x0bce, 0x0bce, k00only, true},
    {k0b, 0x0bed, 0x0bed, k00only, true},
    // 0x10xx
    {k10, 0x1001, 0x1005, k00only, false}, {k10, 0x1006, 0x1006, {{0x01, 0x04}}, false},
    {k10, 0x1007, 0x1007, {{0x01, 0x03}}, false}, {k10, 0x1008, 0x1008, {{0x01, 0x06}}, true},
    {k10, 0x1009, 0x100a, k00only, false}, {k10, 0x100d, 0x100d, {{0x01, 0x02}}, false},
    {k10, 0x1010, 0x1016, k00only, false}, {k10, 0x1017, 0x1017, k00only, true},
    {k10, 0x1019, 0x1019, k00only, true}, {k10, 0x1020, 0x1024, k00only, false},
    {k10, 0x1030, 0x1030, {{0x01, 0x0d}}, true}, {k10, 0x1040, 0x1040, {{0x01, 0x08}}, true},
    {k10, 0x1041, 0x1041, {{0x01, 0x04}}, true}, {k10, 0x1050, 0x1062, k00only, false},
    {k10, 0x1063, 0x1063, k00only, true}, {k10, 0x1064, 0x1064, k00only, false},
    {k10, 0x1067, 0x1068, k00only, false}, {k10, 0x1069, 0x1069, k00only, true},
    {k10, 0x106a, 0x106a, {{0x01, 0x02}}, true}, {k10, 0x106b, 0x106c, k00only, false},
    {k10, 0x106e, 0x106e, k00only, false}, {k10, 0x1070, 0x1071, k00only, false},
    {k10, 0x1072, 0x1072, k00only, true}, {k10, 0x1073, 0x1073, {{0x00, 0x02}}, false},
    {k10, 0x1074, 0x1074, k00only, true}, {k10, 0x1075, 0x1075, {{0x01, 0x02}}, true},
    {k10, 0x1080, 0x1080, {{0x01, 0x04}}, false}, {k10, 0x1085, 0x1085, {{0x01, 0x04}}, true},
    {k10, 0x1086, 0x1086, {{0x01, 0x08}}, true}, {k10, 0x10a0, 0x10a5, k00only, false},
    {k10, 0x10a6, 0x10a6, k00only, true}, {k10, 0x10a7, 0x10a8, {{0x01, 0x02}}, true},
    {k10, 0x10b0, 0x10b0, {{0x01, 0x01}}, false},
};

struct SName {
    EFamily family;
    uint16_t command;
    uint8_t sub;
    std::string name;
    bool empty;
};

// Expands a row into commands times sub-commands: 0x0b36 to 0x0b37 with 01 to 02 gives four names.
// The order follows the table.
std::vector<SName> allNames()
{
    std::vector<SName> names;
    for (const SRow& row : kRows) {
        for (unsigned command = row.firstCommand; command <= row.lastCommand; ++command) {
            for (const auto& [first, last] : row.subs) {
                // Both ends are included, and the counter is wider than the uint8_t it is stored
                // in, so a range up to 0xff would still end.
                for (unsigned sub = first; sub <= last; ++sub) {
                    char name[32];
                    // Lower-case hexadecimal padded with zeros, as the factory's names are: 0x0b34
                    // with sub 1 becomes CHostToArmFrame0b3401. That is 21 characters, well within
                    // the buffer.
                    std::snprintf(name, sizeof(name), "CHostToArmFrame%04x%02x", command, sub);
                    names.push_back({row.family, static_cast<uint16_t>(command), static_cast<uint8_t>(sub), name,
                                     row.empty});
                }
            }
        }
    }
    return names;
}

// Tests the real type of the object by dynamic_cast, so a class with the right name but derived
// from another group's base is caught.
bool inFamily(EFamily family, CBaseFrame* object)
{
    switch (family) {
    case k00:
        return dynamic_cast<CHostToArmFrame00*>(object) != nullptr;
    case k04:
        return dynamic_cast<CHostToArmFrame04*>(object) != nullptr;
    case k0b:
        return dynamic_cast<CHostToArmFrame0b*>(object) != nullptr;
    case k10:
        return dynamic_cast<CHostToArmFrame10*>(object) != nullptr;
    }
    return false;
}

TEST(HostCommandRegistry, EveryNameIsMadeUnderItsFamilyAndReportsItsName)
{
    (void)g_hostCommandRegistryHome;
    const std::vector<SName> names = allNames();
    // Guards the table itself: 100 + 47 + 15 + 127 = 289. A row added or dropped has to be matched
    // here and in the totals per family below.
    ASSERT_EQ(names.size(), 289u);
    size_t perFamily[4] = {};
    size_t emptyPerFamily[4] = {};
    std::set<std::string> expected;
    for (const SName& n : names) {
        SCOPED_TRACE(n.name);
        // The unique_ptr owns the new object and deletes it at the end of the round, also when the
        // check below ends the test early.
        std::unique_ptr<CBaseFrame> object(static_cast<CBaseFrame*>(CObjectFactory::CreateObject(n.name)));
        ASSERT_NE(object, nullptr);
        // The name comes from the object and not from the key it was created with, so a class
        // registered under another's name is found.
        EXPECT_EQ(object->getClassName(), n.name);
        EXPECT_TRUE(inFamily(n.family, object.get()));
        ++perFamily[n.family];
        emptyPerFamily[n.family] += n.empty ? 1 : 0;
        expected.insert(n.name);
    }
    EXPECT_EQ(std::vector<size_t>(perFamily, perFamily + 4), (std::vector<size_t>{100, 47, 15, 127}));
    // The empty handlers add up to 57 + 10 + 8 + 58 = 133, which leaves 156 commands with a real
    // one.
    EXPECT_EQ(std::vector<size_t>(emptyPerFamily, emptyPerFamily + 4), (std::vector<size_t>{57, 10, 8, 58}));

    // The registry holds no other command class of these families.
    for (const std::string& name : CObjectFactory::ClassNames()) {
        unsigned high = 0;
        unsigned low = 0;
        unsigned sub = 0;
        // The length of 21 shuts out the group bases, such as CHostToArmFrame00 with 17
        // characters, and longer names that merely begin alike. sscanf must then read all three
        // pairs of digits.
        if (name.size() != 21 || std::sscanf(name.c_str(), "CHostToArmFrame%2x%2x%2x", &high, &low, &sub) != 3) {
            continue;
        }
        // The shift binds before the or: 0x04 and 0x07 give 0x0407.
        const unsigned command = high << 8 | low;
        // These two commands may be registered without being in the table, so they are passed
        // over.
        if (command == 0x0001 || command == 0x0002) {
            continue;
        }
        EXPECT_TRUE(expected.count(name) == 1) << name << " is registered but not a known command";
    }
}

TEST(HostCommandRegistry, SubCommandWithoutClassFailsAtTheIntakeOnce)
{
    CMiravoBase::getInstance();
    LogCapture log;
    // The table gives 0x0407 the sub-commands 01 to 05, so 06 is the first one past its end.
    CHtaParser::getInstance()->setInputFrame(hosttest::frame(0x0407, 0x06, hosttest::Bytes(16, 0x01)));
    EXPECT_EQ(log.count("Failed to create frame: CHostToArmFrame040706"), 1u);
    // Counting the bare prefix as well shows that no other creation failed along the way, for
    // example a second try under a different name.
    EXPECT_EQ(log.count("Failed to create frame: "), 1u);
}

TEST(HostCommandRegistry, EmptyHandlersLogNothingAndSendNothing)
{
    CMiravoBase::getInstance();
    for (const SName& n : allNames()) {
        if (!n.empty) {
            continue;
        }
        SCOPED_TRACE(n.name);
        // No data, a few bytes and more than a kilobyte: an empty handler has to stay silent
        // whatever the length. The 133 empty names make 399 runs.
        for (size_t size : {size_t{0}, size_t{7}, size_t{1100}}) {
            // Recorder and log are new for each run, so a stray frame or line is reported with the
            // size that caused it and does not spill into the next.
            settingtest::SentFrames sent;
            LogCapture log;
            EXPECT_TRUE(hosttest::run(hosttest::frame(n.command, n.sub, hosttest::Bytes(size, 0xA5))).empty());
            // Goes through handlerLines() instead of asking for an empty log, so the check covers
            // the lines that function picks out.
            EXPECT_TRUE(settingtest::handlerLines(log.lines()).empty());
            EXPECT_EQ(sent.total(), 0u);
        }
    }
}

}  // namespace
