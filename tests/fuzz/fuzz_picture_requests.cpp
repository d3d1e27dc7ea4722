// Fuzz target: random picture-setting requests (scaler, test pattern,
// blackout, global colour) through the dispatcher onto the real device
// model. Input: records of a sub-frame byte (6 to 9), a grand-frame byte, a
// picture-size class and a two-byte length followed by that many payload
// bytes. Classes 1 to 6 wrap the bytes into a picture request whose element
// sizes straddle the store's limit. After each request the stored picture
// must be under 8 MiB and its MD5 text must be that of its bytes.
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
#include "core/MD5.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"
#include "vprotocal/protobuf/ProjectOperate.TestPattern.pb.h"

namespace {

constexpr size_t kStore = 8388608;

struct SHarness {
    static SDispatcherHarness& instance()
    {
        static SDispatcherHarness harness("/tmp/bexon-fuzz-picture-XXXXXX");
        return harness;
    }
};

// A picture request built around the fuzz bytes, by size class.
std::string pictureRequest(uint8_t kind, const std::string& bytes)
{
    ProjectOperate::TestPattern::CImportPicture message;
    switch (kind % 7) {
    case 1: message.add_file_datas(bytes); break;
    case 2: {
        // The largest picture kept, starting with the fuzz bytes.
        std::string largest(kStore - 1, 'a');
        largest.replace(0, bytes.size(), bytes);
        message.add_file_datas(largest);
        break;
    }
    case 3: message.add_file_datas(std::string(kStore, 'b')); break;
    case 4: message.add_file_datas(std::string(kStore + bytes.size(), 'c')); break;
    case 5: message.add_file_datas(std::string()); break;
    case 6:
        message.add_file_datas(bytes);
        message.add_file_datas(bytes);
        break;
    default: return bytes;
    }
    return message.SerializeAsString();
}

void checkPicture(CDeviceBase& device)
{
    const std::string stored = device.GetCustomPicture();
    if (stored.size() >= kStore || device.GetTestPatternPictureLength() != stored.size()) {
        std::abort();
    }
    const std::string md5 = device.GetTestPatternPictureMd5();
    if (!md5.empty() && md5 != MD5(stored).toStr()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SDispatcherHarness& harness = SHarness::instance();
    CDeviceBase& device = *harness.dispatcher->getHelper()->getDeviceBase();
    size_t at = 0;
    while (at + 5 <= size) {
        const uint8_t sub = static_cast<uint8_t>(6 + data[at] % 4);
        const uint8_t grand = data[at + 1];
        const uint8_t kind = data[at + 2];
        size_t length = static_cast<size_t>(data[at + 3] | (data[at + 4] << 8));
        at += 5;
        length = std::min(length, size - at);
        const std::string bytes(reinterpret_cast<const char*>(data + at), length);
        at += length;
        const std::string payload = (sub == 7 && grand == 4) ? pictureRequest(kind, bytes) : bytes;
        const std::string before = device.GetTestPatternPictureMd5();
        const std::vector<FrameWrapperPtr> answers = harness.dispatch(5, sub, grand, payload);
        if (answers.size() > 1) {
            std::abort();
        }
        for (const auto& answer : answers) {
            checkAnswer(answer);
        }
        // A picture of 8 MiB or more never replaces the stored one.
        if (sub == 7 && grand == 4 && (kind % 7 == 3 || kind % 7 == 4) &&
            device.GetTestPatternPictureMd5() != before) {
            std::abort();
        }
        checkPicture(device);
    }
    return 0;
}
