/*
 * Records the frames sent over the FPGA links: it keeps recent ones in memory, appends those not
 * for the front panel to an optional pcapng file, and passes each to a listener if one is set.
 * SendFpgaLinkFrame drives all three steps on one process-wide state. Where both mutexes are
 * needed, the capture mutex is taken before the state mutex, and the listener is called with
 * neither held.
 */
#include "platform/FpgaLink.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include <spdlog/spdlog.h>

namespace platform {
namespace {

constexpr size_t kMaxKept = 8192;
constexpr uint16_t kLinkTypeEthernet = 1;
constexpr uint16_t kLinkTypeUser0 = 147;
// These ids are the positions of the interface blocks in sectionStart(), so its loop order must
// match them.
constexpr uint32_t kLanInterface = 0;
constexpr uint32_t kSpiInterface = 1;

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    // Lowest byte first: 0x0A0B0C0D is stored as 0D 0C 0B 0A.
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Section header and the two interfaces, little-endian.
std::vector<uint8_t> sectionStart()
{
    std::vector<uint8_t> out;
    put32(out, 0x0A0D0D0A);
    // The length covers the whole block, including the copy of the length that closes it: 4 + 4 +
    // 4 + 2 + 2 + 8 + 4 = 28.
    put32(out, 28);
    put32(out, 0x1A2B3C4D);
    put16(out, 1);
    put16(out, 0);
    put32(out, 0xFFFFFFFF); // section length unknown
    put32(out, 0xFFFFFFFF);
    put32(out, 28);
    for (uint16_t linkType : {kLinkTypeEthernet, kLinkTypeUser0}) {
        put32(out, 1);
        put32(out, 20);
        put16(out, linkType);
        put16(out, 0);
        put32(out, 0); // no snapshot limit
        put32(out, 20);
    }
    return out;
}

std::vector<uint8_t> packetBlock(uint32_t interfaceId, const std::vector<uint8_t>& bytes)
{
    const auto micros = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    // Data is padded to a multiple of 4. For 61 bytes, padded is 64 and total is 96: 28 header
    // bytes, 64 of data and padding, and 4 for the closing length.
    const size_t padded = (bytes.size() + 3) & ~size_t{3};
    const auto total = static_cast<uint32_t>(32 + padded);
    std::vector<uint8_t> out;
    out.reserve(total);
    put32(out, 6);
    put32(out, total);
    put32(out, interfaceId);
    put32(out, static_cast<uint32_t>(micros >> 32));
    put32(out, static_cast<uint32_t>(micros));
    // Captured and original length are equal because frames are stored uncut; both give the size
    // before padding.
    put32(out, static_cast<uint32_t>(bytes.size()));
    put32(out, static_cast<uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.resize(28 + padded, 0);
    put32(out, total);
    return out;
}

struct SLinkState {
    std::mutex mutex;
    std::vector<SFpgaLinkFrame> frames;
    std::shared_ptr<const desktop::FpgaLinkListener> listener;

    // The capture, under its own mutex so that a slow disk holds back only
    // the capture's writers.
    std::mutex captureMutex;
    // Set once the setting has been read, even if it was empty or the file did not open, so that
    // this is not tried again for every frame.
    bool captureChecked = false;
    std::FILE* capture = nullptr;
    std::string capturePath;

    void closeCaptureLocked()
    {
        if (capture != nullptr) {
            std::fclose(capture);
            capture = nullptr;
        }
        captureChecked = false;
        capturePath.clear();
    }

    void captureLocked(const SFpgaLinkFrame& frame)
    {
        if (!captureChecked) {
            captureChecked = true;
            capturePath = FpgaCaptureSetting();
            if (!capturePath.empty()) {
                // Appending keeps earlier captures. A pcapng file may hold several sections, and
                // interface numbering starts anew in each, so a fresh section start is valid after
                // old content.
                capture = std::fopen(capturePath.c_str(), "ab");
                if (capture == nullptr) {
                    spdlog::error("FPGA capture {} cannot be opened: {}", capturePath, std::strerror(errno));
                } else {
                    const auto start = sectionStart();
                    std::fwrite(start.data(), 1, start.size(), capture);
                    spdlog::info("FPGA capture to {}", capturePath);
                }
            }
        }
        if (capture == nullptr) {
            return;
        }
        const auto block = packetBlock(frame.link == EFpgaLink::Spi ? kSpiInterface : kLanInterface, frame.bytes);
        // Flushed after each block so that recorded frames do not sit in the stream's buffer.
        // After a failure captureChecked stays true, so capturing stays off until
        // ReopenFpgaCapture().
        if (std::fwrite(block.data(), 1, block.size(), capture) != block.size() || std::fflush(capture) != 0) {
            spdlog::error("FPGA capture {} write failed: {}; capture stopped", capturePath, std::strerror(errno));
            std::fclose(capture);
            capture = nullptr;
        }
    }

    ~SLinkState()
    {
        if (capture != nullptr) {
            std::fclose(capture);
        }
    }
};

SLinkState& linkState()
{
    // Never destroyed: output threads may still send while statics go at exit.
    static SLinkState* const s = new SLinkState();
    return *s;
}

} // namespace

std::string FpgaCaptureSetting()
{
    const char* env = std::getenv("BEXON_FPGA_CAPTURE");
    return env != nullptr ? std::string(env) : std::string();
}

void SendFpgaLinkFrame(const SFpgaLinkFrame& frame)
{
    SLinkState& s = linkState();
    // Locking is deferred so that front panel frames never wait for the capture file.
    std::unique_lock<std::mutex> capture(s.captureMutex, std::defer_lock);
    if (frame.link != EFpgaLink::FrontPanel) {
        // Held until the frame is recorded, so file and record keep one order.
        capture.lock();
        s.captureLocked(frame);
    }
    std::shared_ptr<const desktop::FpgaLinkListener> listener;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // At 8192 kept frames the oldest 4096 are dropped in one go, which spares shifting the
        // vector on every later send.
        if (s.frames.size() >= kMaxKept) {
            s.frames.erase(s.frames.begin(), s.frames.begin() + kMaxKept / 2);
        }
        s.frames.push_back(frame);
        // The shared pointer copy keeps the listener alive if another thread replaces it during
        // the call below.
        listener = s.listener;
    }
    // Released before the listener runs, so the listener may itself send frames or reopen the
    // capture without deadlock.
    if (capture.owns_lock()) {
        capture.unlock();
    }
    if (listener && *listener) {
        (*listener)(frame);
    }
}

namespace desktop {

std::vector<SFpgaLinkFrame> FpgaLinkFrames()
{
    SLinkState& s = linkState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Returns a copy made under the lock, so the caller can read it while sending goes on.
    return s.frames;
}

void ClearFpgaLinkFrames()
{
    SLinkState& s = linkState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.frames.clear();
}

void SetFpgaLinkListener(FpgaLinkListener listener)
{
    SLinkState& s = linkState();
    // An empty function becomes a null pointer, which switches notification off. A send already
    // under way may still call the previous listener after this returns.
    auto next = listener ? std::make_shared<const FpgaLinkListener>(std::move(listener)) : nullptr;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.listener = std::move(next);
}

void ReopenFpgaCapture()
{
    SLinkState& s = linkState();
    std::lock_guard<std::mutex> lock(s.captureMutex);
    // Only closes and resets; the next captured frame reads the setting again and opens the file.
    s.closeCaptureLocked();
}

} // namespace desktop
} // namespace platform
