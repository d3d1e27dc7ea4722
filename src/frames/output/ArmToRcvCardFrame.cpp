#include "frames/output/ArmToRcvCardFrame.h"

#include <mutex>

#include <spdlog/spdlog.h>

namespace {
std::mutex g_sentMutex;
std::vector<CArmToRcvCardFrame::SSent> g_sent;
}  // namespace

bool CArmToRcvCardFrame::sendToRcv(uint16_t port, const uint8_t* data, uint16_t length, uint32_t interval)
{
    if ((port >= kPortCount && port != kAllPorts) || data == nullptr || length > kMaxLength) {
        return false;
    }
    SSent sent;
    sent.port = port;
    sent.bytes.assign(data, data + length);
    sent.interval = interval;
    spdlog::debug("CArmToRcvCardFrame::sendToRcv port={} length={}", port, length);
    std::lock_guard<std::mutex> lock(g_sentMutex);
    g_sent.push_back(std::move(sent));
    return true;
}

std::vector<CArmToRcvCardFrame::SSent> CArmToRcvCardFrame::sentFrames()
{
    std::lock_guard<std::mutex> lock(g_sentMutex);
    return g_sent;
}

void CArmToRcvCardFrame::clearSentFrames()
{
    std::lock_guard<std::mutex> lock(g_sentMutex);
    g_sent.clear();
}
