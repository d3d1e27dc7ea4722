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
#include "hardware/SimulatedHardware.h"

using namespace libeventparts;

namespace {
// Test-file replay: 0 until the file has been read, 1 while replaying.
uint8_t g_replayCnt = 0;
// The first five frames of the file, fed again on every later tick.
std::array<std::shared_ptr<_stFrameWrapper>, 5> g_fwTest;
// The simulated hardware's change count that g_fwTest holds.
uint64_t g_fwGeneration = 0;
// A tick found the FPGA link silent.
bool g_linkWasSilent = false;

std::shared_ptr<_stFrameWrapper> reportWrapper(const std::vector<uint8_t>& frame)
{
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->channelType = FrameChannelType_FTA_SPI;
    wrapper->setData(frame.data(), static_cast<int64_t>(frame.size()));
    return wrapper;
}
} // namespace

void CLibevent::replayNow()
{
    std::lock_guard<std::mutex> lock(m_timerMutex);
    if (m_timerEvent != nullptr) {
        event_active(m_timerEvent, EV_TIMEOUT, 1);
    }
}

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
        CSimulatedHardware& hardware = CSimulatedHardware::instance();
        hardware.setReport(fpgatestfile::Frames(frames.begin(),
                                                frames.begin() + static_cast<std::ptrdiff_t>(
                                                                     std::min(frames.size(), g_fwTest.size()))));
        g_fwGeneration = hardware.generation();
        for (size_t index = 0; index < frames.size(); ++index) {
            auto wrapper = reportWrapper(frames[index]);
            CCenterManager::getInstance()->getDataManager()->setInputFrame(wrapper);
            if (index < g_fwTest.size()) {
                g_fwTest[index] = wrapper;
            }
        }
        hardware.markFed(g_fwGeneration);
        g_replayCnt = 1;
    } else {
        // What the simulated FPGAs send now: nothing while their link is
        // silent, the changed report after an event.
        CSimulatedHardware& hardware = CSimulatedHardware::instance();
        uint64_t generation = 0;
        const std::vector<CSimulatedHardware::Frame> frames = hardware.reportFrames(generation);
        if (hardware.linkSilent() != g_linkWasSilent) {
            g_linkWasSilent = !g_linkWasSilent;
            spdlog::info(g_linkWasSilent ? "board report: the FPGA link is silent" : "board report: the FPGA link is back");
        }
        if (!frames.empty()) {
            if (generation != g_fwGeneration) {
                g_fwTest = {};
                for (size_t index = 0; index < frames.size() && index < g_fwTest.size(); ++index) {
                    g_fwTest[index] = reportWrapper(frames[index]);
                }
                g_fwGeneration = generation;
            }
            for (const auto& wrapper : g_fwTest) {
                if (wrapper) {
                    CCenterManager::getInstance()->getDataManager()->setInputFrame(wrapper);
                }
            }
            hardware.markFed(generation);
        }
    }
    if (m_timerEvent != nullptr) {
        evtimer_add(m_timerEvent, &kOneSecond);
    }
}
