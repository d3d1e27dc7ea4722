// Fuzz target: the host setting commands (network and name, login and
// time, vsync, frequency multiplication, factory reset and parameter
// pushes, net-port groups, front panel, flash tunnel) with random data of
// random length, over a small hardware model. Each frame is its own heap
// block of exactly its bytes, so a read past it is reported.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzTarget.h"
#include "HostModelHarness.h"
#include "core/frameFactory.h"
#include "core/htaBaseFrame.h"
#include "platform/Platform.h"

// The service's table of frame files: every registered class is linked in.
extern const int g_frameLinks_service;
[[gnu::used]] static const int* const g_frameLinksAnchor = &g_frameLinks_service;

namespace {

struct SCommand {
    uint16_t command;
    uint8_t sub;
};

const SCommand kCommands[] = {
    {0x0010, 0x00}, {0x0011, 0x00}, {0x0012, 0x00}, {0x0013, 0x00}, {0x0014, 0x00}, {0x0016, 0x00},
    {0x001f, 0x00}, {0x0030, 0x00}, {0x0031, 0x00}, {0x0032, 0x00}, {0x0033, 0x01}, {0x0034, 0x01},
    {0x0034, 0x02}, {0x0034, 0x03}, {0x0034, 0x04}, {0x0034, 0x05}, {0x0034, 0x06}, {0x0034, 0x07},
    {0x0034, 0x08}, {0x0041, 0x00}, {0x0051, 0x00}, {0x0052, 0x00}, {0x0054, 0x00}, {0x0056, 0x00},
    {0x0057, 0x00}, {0x0058, 0x00}, {0x0059, 0x00}, {0x005a, 0x00}, {0x005c, 0x00}, {0x005d, 0x00},
    {0x005e, 0x00}, {0x009e, 0x01}, {0x009e, 0x02}, {0x009e, 0x03}, {0x009e, 0x04}, {0x009e, 0x05},
    {0x009e, 0x06}, {0x009e, 0x07},
};
constexpr size_t kCommandCount = sizeof(kCommands) / sizeof(kCommands[0]);

struct SHarness {
    SHarness()
    {
        for (const SCommand& c : kCommands) {
            char name[32];
            std::snprintf(name, sizeof(name), "CHostToArmFrame%04x%02x", c.command, c.sub);
            auto* object = static_cast<CBaseFrame*>(CObjectFactory::CreateObject(name));
            if (object == nullptr) {
                std::fprintf(stderr, "no class %s\n", name);
                std::abort();
            }
            objects.emplace_back(static_cast<CHostToArmBaseFrame*>(object));
        }
    }
    static SHarness& instance()
    {
        static SHarness harness;
        return harness;
    }
    SHostModelHarness model{"/tmp/bexon-fuzz-settings-XXXXXX"};
    std::vector<std::unique_ptr<CHostToArmBaseFrame>> objects;
};

}  // namespace

// Input: a control byte (command and whether the bitmap is present), then
// the command data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SHarness& harness = SHarness::instance();
    if (size == 0) {
        return 0;
    }
    const size_t index = (data[0] & 0x7F) % kCommandCount;
    const bool bitmap = (data[0] & 0x80) != 0;
    CHostToArmBaseFrame& object = *harness.objects[index];
    const SCommand& command = kCommands[index];
    object.setFrameWrapper(hostCommandFrame(command.command, command.sub, bitmap, data + 1, size - 1));
    // Past the intake's checks: the encrypted commands' handlers see random data too.
    object.localProcess();
    platform::desktop::ClearCalls();
    return 0;
}
