// Fuzz target: the TCP stream cutter and the host frame header rules.
// The first input byte picks the read sizes the stream is delivered in;
// every frame cut (and the whole input, as one datagram) then goes through
// addressing and validity.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <spdlog/spdlog.h>

#include "FuzzTarget.h"
#include "core/hostFrameHeader.h"
#include "core/tcpPacking.h"

namespace {

class CFrameChecker : public tcppacking::IPackingSink {
public:
    void onHeartbeat() override { ++heartbeats; }
    void onFrame(const uint8_t* bytes, size_t size) override
    {
        if (size < tcppacking::kMinFrame || size > tcppacking::kMaxFrame) {
            std::abort();
        }
        // Exact-size copy so that a read past the frame is caught.
        std::vector<uint8_t> frame(bytes, bytes + size);
        hostframe::isForMe(frame.data(), frame.size());
        hostframe::isValid(frame.data(), frame.size());
    }
    size_t heartbeats = 0;
};

bool setUp()
{
    spdlog::set_level(spdlog::level::off);
    setenv("BEXON_AES_KEY", "0123456789012345", 1);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    (void)ready;
    if (size == 0) {
        return 0;
    }
    const size_t chunk = 1 + (static_cast<size_t>(data[0]) * 131) % 20000;
    const uint8_t* stream = data + 1;
    const size_t streamSize = size - 1;

    static uint8_t buffer[tcppacking::kRcvBufferSize];
    size_t held = 0;
    CFrameChecker checker;
    for (size_t pos = 0; pos < streamSize;) {
        size_t room = tcppacking::kRcvBufferSize - held;
        size_t n = streamSize - pos;
        n = n < chunk ? n : chunk;
        n = n < room ? n : room;
        if (n == 0) {
            std::abort();  // the cutter must never leave the buffer full
        }
        std::memcpy(buffer + held, stream + pos, n);
        held += n;
        pos += n;
        held = tcppacking::cut(buffer, held, checker);
        if (held > tcppacking::kMaxFrame) {
            std::abort();
        }
    }

    std::vector<uint8_t> datagram(stream, stream + streamSize);
    hostframe::isForMe(datagram.data(), datagram.size());
    hostframe::isValid(datagram.data(), datagram.size());
    return 0;
}
