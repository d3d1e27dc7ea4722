// Fuzz target: the host setting commands (network and name, login and
// time, vsync, frequency multiplication, factory reset and parameter
// pushes, net-port groups, front panel, flash tunnel) with random data of
// random length, over a small hardware model. Each frame is its own heap
// block of exactly its bytes, so a read past it is reported.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/frameFactory.h"
#include "core/htaBaseFrame.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "platform/Platform.h"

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
        char pattern[] = "/tmp/bexon-fuzz-settings-XXXXXX";
        home = ::mkdtemp(pattern);
        ::setenv("HOME", home.c_str(), 1);
        spdlog::set_level(spdlog::level::off);
        CDeviceSimulator* model = CDeviceSimulator::getInstance();
        CMiravoBase::getInstance();
        auto* board = static_cast<COutputBoardSimulator*>(
            model->createSubBoardSimulator(9, 128, EBoardSet_VideoOutputBoard, 1).get());
        for (uint8_t i = 0; i < 8; ++i) {
            board->createOutputPortSimulator(130, i, 0xFF, 0);
        }
        model->createSubBoardSimulator(2, 17, EBoardSet_VideoInputBoard, 1);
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
    ~SHarness()
    {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    static SHarness& instance()
    {
        static SHarness harness;
        return harness;
    }
    std::string home;
    std::vector<std::unique_ptr<CHostToArmBaseFrame>> objects;
};

// A host frame of that command around the data, its length field true, the
// target bitmap present when asked.
std::shared_ptr<_stFrameWrapper> hostFrame(const SCommand& c, bool bitmap, const uint8_t* data, size_t size)
{
    const size_t offset = bitmap ? 48 : 16;
    std::vector<uint8_t> bytes(offset + size, 0);
    bytes[0] = static_cast<uint8_t>(c.command);
    bytes[1] = static_cast<uint8_t>(c.command >> 8);
    bytes[2] = c.sub;
    bytes[3] = static_cast<uint8_t>(bytes.size());
    bytes[4] = static_cast<uint8_t>(bytes.size() >> 8);
    bytes[7] = 0xFF;
    bytes[8] = 0xFF;
    if (bitmap) {
        bytes[9] = 0x01;
        bytes[16] = 0x01;
    }
    std::copy(data, data + size, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    auto frame = std::make_shared<_stFrameWrapper>();
    frame->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    frame->channelType = FrameChannelType_HTA_LAN;
    return frame;
}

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
    object.setFrameWrapper(hostFrame(kCommands[index], bitmap, data + 1, size - 1));
    // Past the intake's checks: the encrypted commands' handlers see random data too.
    object.localProcess();
    CArmToFpgaFrame::clearLeastFormCalls();
    platform::desktop::ClearCalls();
    return 0;
}
