// Fuzz target: every registered host command class (each class name the
// frame factory gives a host frame, read from its registry, so a class added
// later is fed too) with random data of random length, oversize among it,
// over a small hardware model (input boards of eight and of four ports
// among it): through the intake's address and validity checks as the parser
// runs it, with or without the target bitmap and the encryption flag, or
// straight into the handler. Every answer goes back on the request's route.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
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

struct SCommandClass {
    uint16_t command;
    uint8_t sub;
    std::unique_ptr<CHostToArmBaseFrame> object;
};

// The registered classes that the factory names for a host frame: one
// object each, kept as the parser keeps them.
std::vector<SCommandClass> hostCommandClasses()
{
    std::vector<SCommandClass> classes;
    for (const std::string& name : CObjectFactory::ClassNames()) {
        unsigned high = 0;
        unsigned low = 0;
        unsigned sub = 0;
        if (std::sscanf(name.c_str(), "CHostToArmFrame%2x%2x%2x", &high, &low, &sub) != 3) {
            continue;
        }
        const auto command = static_cast<uint16_t>(high << 8 | low);
        if (CBaseFrameFactory::frameCls(hostCommandFrame(command, static_cast<uint8_t>(sub), false, nullptr, 0)) !=
            name) {
            continue;
        }
        auto* object = dynamic_cast<CHostToArmBaseFrame*>(static_cast<CBaseFrame*>(CObjectFactory::CreateObject(name)));
        if (object == nullptr) {
            std::fprintf(stderr, "%s is not a host command class\n", name.c_str());
            std::abort();
        }
        classes.push_back({command, static_cast<uint8_t>(sub), std::unique_ptr<CHostToArmBaseFrame>(object)});
    }
    if (classes.empty()) {
        std::fprintf(stderr, "no host command class registered\n");
        std::abort();
    }
    return classes;
}

struct SHarness {
    static SHarness& instance()
    {
        static SHarness harness;
        return harness;
    }
    // The class of that command and sub-command, else the one at index.
    SCommandClass& pick(uint16_t command, uint8_t sub, size_t index)
    {
        for (SCommandClass& c : classes) {
            if (c.command == command && c.sub == sub) {
                return c;
            }
        }
        return classes[index % classes.size()];
    }
    SHostModelHarness model{"/tmp/bexon-fuzz-commands-XXXXXX"};
    bool inputs = addInputPorts();
    std::vector<SCommandClass> classes = hostCommandClasses();

    // Ports on the harness's input board, and a second board of another type,
    // so that the input-source commands find ports to walk.
    static bool addInputPorts()
    {
        CDeviceSimulator* model = CDeviceSimulator::getInstance();
        auto first = model->getInputBoardSimulator(2, 17, 1);
        auto second = std::dynamic_pointer_cast<CInputBoardSimulator>(
            model->createSubBoardSimulator(3, 0x21, EBoardSet_VideoInputBoard, 1));
        if (first == nullptr || second == nullptr) {
            std::fprintf(stderr, "no input board in the harness\n");
            std::abort();
        }
        for (uint8_t i = 0; i < 8; ++i) {
            first->CreateInputPortSimulator(17, i, 0, 0);
        }
        for (uint8_t i = 0; i < 4; ++i) {
            second->CreateInputPortSimulator(0x11, i, 0, 0);
        }
        return true;
    }
};

// Every answer is a frame of its own going back on the request's connection
// and channel.
void checkAnswers(const SCommandClass& c, const _stFrameWrapper& request, const FrameList& answers)
{
    for (const auto& answer : answers) {
        if (!answer || answer->data == nullptr || answer->bufferSize <= 0 || answer->data == request.data ||
            answer->fd != request.fd || answer->channelType != request.channelType) {
            std::fprintf(stderr, "command %04x/%02x gave an answer that is empty or not on its route\n", c.command,
                         c.sub);
            std::abort();
        }
    }
}

}  // namespace

// Input: command low byte, high byte and sub-command (a registered class, or
// else the first byte picks one by index), a mode byte (bit 0: target bitmap,
// bit 1: straight into the handler, bit 2: over a datagram socket, bit 3:
// the encryption flag), then the command data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SHarness& harness = SHarness::instance();
    if (size < 4) {
        return 0;
    }
    SCommandClass& c = harness.pick(static_cast<uint16_t>(data[0] | data[1] << 8), data[2], data[0]);
    const uint8_t mode = data[3];
    auto frame = hostCommandFrame(c.command, c.sub, (mode & 0x01) != 0, data + 4, size - 4);
    frame->fd = (mode & 0x04) != 0 ? 7 : 0;
    if ((mode & 0x08) != 0) {
        frame->data[9] |= 0x08;
    }
    CHostToArmBaseFrame& object = *c.object;
    object.setFrameWrapper(frame);
    if ((mode & 0x02) != 0) {
        // Past the intake's checks: the encrypted commands' handlers see random data too.
        checkAnswers(c, *frame, object.localProcess());
    } else if (object.isReady() && object.isComplete()) {
        checkAnswers(c, *frame, object.process());
    }
    platform::desktop::ClearCalls();
    return 0;
}
