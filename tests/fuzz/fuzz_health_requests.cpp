// Fuzz target: random health-alert (5,19,x) and dynamic-gamut (5,20,x)
// requests through the dispatcher onto the real device model. Input:
// records of a sub-frame byte (even: 19, odd: 20), a grand-frame byte and a
// two-byte length followed by that many payload bytes. Every answer must be
// one whole sync answer echoing the request; (5,20,2) and (5,20,3) are never
// answered; a stored recipient list is the parsed list, in order; the
// expected inputs never pass their limit, and (5,19,2) answers 0 only when
// they are at it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "AnswerCheck.h"
#include "DispatcherHarness.h"
#include "FuzzTarget.h"
#include "device/CDeviceBase.h"
#include "device/CHealthSetting.h"
#include "miravo/CMiravoBase.h"
#include "miravo/StoreLimits.h"
#include "vprotocal/protobuf/ProjectOperate.HealthSet.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace {

struct SHarness {
    static SDispatcherHarness& instance()
    {
        static SDispatcherHarness harness("/tmp/bexon-fuzz-health-XXXXXX");
        return harness;
    }
};

bool known(uint8_t sub, uint8_t grand) { return grand >= 1 && grand <= (sub == 19 ? 13 : 4); }

size_t expectedInputs(CDeviceBase& device)
{
    SHealthSetting setting;
    device.GetHealthSetting(setting);
    return setting.lInputSignals.size();
}

void checkSync(CDeviceBase& device, const FrameWrapperPtr& answer, uint8_t sub, uint8_t grand)
{
    checkAnswer(answer);
    ResponseFrame::CSyncResponse sync;
    const size_t inputs = expectedInputs(device);
    const bool full = sub == 19 && grand == 2 && inputs == SStoreLimits::kDefaultExpectedInputs;
    if (!sync.ParseFromArray(answer->data + 18, static_cast<int>(answer->bufferSize) - 19) ||
        sync.original_op_mainframe() != 5 || sync.original_op_subframe() != sub ||
        sync.original_op_grandframe() != static_cast<int8_t>(grand) ||
        (sync.op_result() != (known(sub, grand) ? 1 : 0) && !(full && sync.op_result() == 0)) ||
        inputs > SStoreLimits::kDefaultExpectedInputs) {
        std::abort();
    }
}

void checkRecipients(CDeviceBase& device, const std::string& payload)
{
    ProjectOperate::HealthSet::CSetReceiverMails message;
    (void)message.ParseFromString(payload);
    SHealthSetting setting;
    device.GetHealthSetting(setting);
    if (setting.lReceiverMails.size() != static_cast<size_t>(message.rcv_mails_size())) {
        std::abort();
    }
    for (size_t i = 0; i < setting.lReceiverMails.size(); ++i) {
        const auto& entry = message.rcv_mails(static_cast<int>(i));
        if (setting.lReceiverMails[i].sName != entry.name() || setting.lReceiverMails[i].sAddress != entry.address()) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SDispatcherHarness& harness = SHarness::instance();
    CDeviceBase& device = *harness.dispatcher->getHelper()->getDeviceBase();
    size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t sub = (data[at] & 1) != 0 ? 20 : 19;
        const uint8_t grand = data[at + 1];
        size_t length = static_cast<size_t>(data[at + 2] | (data[at + 3] << 8));
        at += 4;
        length = std::min(length, size - at);
        const std::string payload(reinterpret_cast<const char*>(data + at), length);
        at += length;
        const std::vector<FrameWrapperPtr> answers = harness.dispatch(5, sub, grand, payload);
        const bool silent = sub == 20 && (grand == 2 || grand == 3);
        if (answers.size() != (silent ? 0u : 1u)) {
            std::abort();
        }
        for (const auto& answer : answers) {
            checkSync(device, answer, sub, grand);
        }
        if (sub == 19 && grand == 12) {
            checkRecipients(device, payload);
        }
    }
    return 0;
}
