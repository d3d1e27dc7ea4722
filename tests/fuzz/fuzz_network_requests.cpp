// Fuzz target: random video network, failover, view, output-port and preset
// requests through the dispatcher onto the real device model. Input:
// records of a sub-frame byte (10, 11, 12, 16 or 17 by its value modulo 5),
// a grand-frame byte, a picture-size class and a two-byte length followed
// by that many payload bytes. Classes 1 to 6 wrap the bytes into a frame
// image (5,10,12) or background (5,12,3) request whose element sizes
// straddle the store's limit. After each request: at most one answer, none
// for the rows that never answer, every stored picture under 8 MiB with the
// MD5 text of its bytes, and every multiplexed frame opaque.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "AnswerCheck.h"
#include "DispatcherHarness.h"
#include "FuzzTarget.h"
#include "core/MD5.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "vprotocal/protobuf/ProjectOperate.Network.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ViewParam.pb.h"

namespace {

constexpr size_t kStore = 8388608;
constexpr uint8_t kSubs[] = {10, 11, 12, 16, 17};

SPushDispatcherHarness& harness()
{
    static SPushDispatcherHarness instance{"/tmp/bexon-fuzz-network-XXXXXX"};
    return instance;
}

// The elements of a picture request built around the fuzz bytes, by size class;
// false to send the bytes as they are.
bool pictureElements(uint8_t kind, const std::string& bytes, std::vector<std::string>& elements)
{
    switch (kind % 7) {
    case 1: elements = {bytes}; return true;
    case 2: {
        std::string largest(kStore - 1, 'a');
        largest.replace(0, bytes.size(), bytes);
        elements = {largest};
        return true;
    }
    case 3: elements = {std::string(kStore, 'b')}; return true;
    case 4: elements = {std::string(kStore + bytes.size(), 'c')}; return true;
    case 5: elements = {std::string()}; return true;
    case 6: elements = {bytes, bytes}; return true;
    default: return false;
    }
}

std::string pictureRequest(uint8_t sub, uint8_t kind, const std::string& bytes)
{
    std::vector<std::string> elements;
    if (!pictureElements(kind, bytes, elements)) {
        return bytes;
    }
    if (sub == 10) {
        ProjectOperate::Network::CSetFrameImage message;
        message.set_frame_index(bytes.empty() ? 0 : static_cast<int8_t>(bytes[0]) % 12);
        for (const std::string& e : elements) {
            message.add_image_datas(e);
        }
        return message.SerializeAsString();
    }
    ProjectOperate::ViewParam::CImportBackground message;
    for (const std::string& e : elements) {
        message.add_file_datas(e);
    }
    return message.SerializeAsString();
}

bool unanswered(uint8_t sub, uint8_t grand)
{
    return (sub == 12 && (grand == 5 || grand == 9)) || (sub == 16 && (grand == 1 || grand == 2));
}

void checkPictures(CDeviceBase& device)
{
    for (int i = 0; i < 10; ++i) {
        const std::string stored = device.GetFrameImageBuff(i);
        const std::string md5 = device.GetFrameImageMd5().at(static_cast<size_t>(i));
        if (stored.size() >= kStore || device.GetFrameImageLength(i) != stored.size() ||
            (!md5.empty() && md5 != MD5(stored).toStr())) {
            std::abort();
        }
    }
    const uint64_t length = device.GetBackgroundPicLength();
    const char* picture = device.GetBackgroundPictrue();
    if (length >= kStore || (length > 0 && picture == nullptr)) {
        std::abort();
    }
    const std::string md5 = device.GetBackgroundMd5();
    if (length > 0 && md5 != MD5(std::string(picture, length)).toStr()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SPushDispatcherHarness& h = harness();
    CDeviceBase& device = *h.dispatcher->getHelper()->getDeviceBase();
    size_t at = 0;
    while (at + 5 <= size) {
        const uint8_t sub = kSubs[data[at] % 5];
        const uint8_t grand = data[at + 1];
        const uint8_t kind = data[at + 2];
        size_t length = static_cast<size_t>(data[at + 3] | (data[at + 4] << 8));
        at += 5;
        length = std::min(length, size - at);
        const std::string bytes(reinterpret_cast<const char*>(data + at), length);
        at += length;
        const bool picture = (sub == 10 && grand == 12) || (sub == 12 && grand == 3);
        const std::string payload = picture ? pictureRequest(sub, kind, bytes) : bytes;
        const std::vector<FrameWrapperPtr> answers = h.dispatch(5, sub, grand, payload);
        if (answers.size() > 1 || (unanswered(sub, grand) && !answers.empty())) {
            std::abort();
        }
        for (const auto& answer : answers) {
            checkAnswer(answer);
        }
        checkPictures(device);
        for (const SFrameMultiplexingItem& item : device.GetFrameMultiplexing().items) {
            if (item.color.alpha != 255) {
                std::abort();
            }
        }
        (void)h.push.getPushFrames();
    }
    return 0;
}
