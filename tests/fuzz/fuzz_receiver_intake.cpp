// Fuzz target: random and truncated receiving-card replies through a whole
// receiver update (Begin, basic replies, module replies, upgrade replies,
// the plausibility checks, Finished). Each reply is its own heap block of
// exactly the length it carries, so any read past it is reported.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "FuzzTarget.h"
#include "device/CDeviceBase.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"

namespace {

constexpr size_t kCopy = 2047;

struct SHarness {
    SHarness()
    {
        char pattern[] = "/tmp/bexon-fuzz-rcv-XXXXXX";
        home = ::mkdtemp(pattern);
        ::setenv("HOME", home.c_str(), 1);
        spdlog::set_level(spdlog::level::off);
        helper = CMiravoBase::getInstance()->getHelper();
        SOutputPort port;
        port.mask = SOutputMask{2, 0x81, 0, 1};
        helper->getDeviceBase()->SetOutputPortInfos({port});
        push.SetExit();
        helper->SetPushThread(&push);
    }
    ~SHarness()
    {
        helper->SetPushThread(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    static SHarness& instance()
    {
        static SHarness harness;
        return harness;
    }
    std::string home;
    CActivePushToHostThread push;
    CMiravoHelper* helper = nullptr;
};

// Input: a control byte, then replies, each a two-byte length (at most
// 2047) followed by that many bytes (fewer when the input ends).
struct SReplies {
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    std::vector<SRcvBuffer> lists[5];
};

void split(const uint8_t* data, size_t size, SReplies& out)
{
    size_t at = 0;
    int list = 0;
    while (at + 2 <= size) {
        size_t length = static_cast<size_t>(data[at] | (data[at + 1] << 8)) % (kCopy + 1);
        at += 2;
        length = std::min(length, size - at);
        auto block = std::make_unique<unsigned char[]>(length == 0 ? 1 : length);
        std::copy(data + at, data + at + length, block.get());
        out.lists[list % 5].push_back(SRcvBuffer{block.get(), static_cast<int>(length)});
        out.blocks.push_back(std::move(block));
        at += length;
        ++list;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SHarness& h = SHarness::instance();
    if (size == 0) {
        return 0;
    }
    const uint8_t control = data[0];
    SReplies replies;
    split(data + 1, size - 1, replies);
    CMiravoHelper* helper = h.helper;
    helper->ReceiverBasicInfoValidity(replies.lists[0]);
    helper->RcvModuleColorGamutInfoOriginal0t15Validity(replies.lists[1]);
    helper->RcvModuleColorGamutInfoAfter0t15Validity(replies.lists[2]);
    helper->RcvModuleCabinetTypeInfo0t15Validity(replies.lists[3]);
    helper->SetRcvUpdateBegin(control & 0x03);
    helper->SetReceiverBasicInfos(replies.lists[0], (control & 0x04) != 0);
    if ((control & 0x08) == 0) {
        helper->SetRcvModuleColorGamutInfoOriginal0t15(replies.lists[1]);
        helper->SetRcvModuleColorGamutInfoAfter0t15(replies.lists[2]);
        helper->SetRcvModuleCabinetTypeInfo0t15(replies.lists[3]);
        helper->SetReceiverUpgradeStatus(replies.lists[4]);
    } else {
        helper->SetRcvModuleColorGamutInfoOriginal16t31(replies.lists[1]);
        helper->SetRcvModuleColorGamutInfoAfter16t31(replies.lists[2]);
        helper->SetRcvModuleCabinetTypeInfo16t31(replies.lists[3]);
    }
    helper->SetRcvUpdateFinished();
    h.push.getPushFrames();
    return 0;
}
