#include "service/libevent.h"

#include <array>
#include <filesystem>

#include <event2/event.h>

#include <spdlog/spdlog.h>

#include "service/CenterManager.h"
#include "service/DataManager.h"
#include "service/libeventParts.h"
#include "core/configure.h"
#include "core/fpgaTestFile.h"

using namespace libeventparts;

namespace {
// Test-file replay: 0 until the file has been read, 1 while replaying.
uint8_t g_replayCnt = 0;
// The first five frames of the file, fed again on every later tick.
std::array<std::shared_ptr<_stFrameWrapper>, 5> g_fwTest;
} // namespace

void CLibevent::onTestFileTimer()
{
    if (g_replayCnt == 0) {
        std::string path = g_appPathDir + "test/fpgainfo";
        // Parsing happens on this thread: a large file would stall the loop.
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(path, ec);
        if (!ec && size > kMaxReplayFileBytes) {
            spdlog::error("{}: replay file of {} bytes is over the limit of {} bytes, replay off", path, size,
                          kMaxReplayFileBytes);
            return;
        }
        fpgatestfile::Frames frames;
        if (!fpgatestfile::read(path, frames)) {
            return;
        }
        for (size_t index = 0; index < frames.size(); ++index) {
            auto wrapper = std::make_shared<_stFrameWrapper>();
            wrapper->channelType = FrameChannelType_FTA_SPI;
            wrapper->setData(frames[index].data(), static_cast<int64_t>(frames[index].size()));
            CCenterManager::getInstance()->getDataManager()->setInputFrame(wrapper);
            if (index < g_fwTest.size()) {
                g_fwTest[index] = wrapper;
            }
        }
        g_replayCnt = 1;
    } else {
        for (const auto& wrapper : g_fwTest) {
            if (wrapper) {
                CCenterManager::getInstance()->getDataManager()->setInputFrame(wrapper);
            }
        }
    }
    if (m_timerEvent != nullptr) {
        evtimer_add(m_timerEvent, &kOneSecond);
    }
}
