#include "frames/output/OutputManager.h"

#include <atomic>
#include <cassert>
#include <iterator>

#include <spdlog/spdlog.h>

#include "core/FrameRoute.h"
#include "core/Usart.h"
#include "frames/output/FpgaLanOutputThread.h"

namespace {

std::atomic<uint64_t> frameSquence{0};

constexpr int64_t kPacedMinBytes = 48;
constexpr uint16_t kAllBoardsSlot = 0xF1;
constexpr uint32_t kDefaultLanIntervalMs = 3;

} // namespace

COutputManager::COutputManager()
{
    m_threads.push_back(std::make_unique<CBaseOutputThread>());
    m_threads.push_back(std::make_unique<CFpgaLanOutputThread>());
    m_threads.push_back(std::make_unique<CFpgaSpiOutputThread>());
    for (auto& thread : m_threads) {
        thread->initThread();
    }
    for (int channel : {6, 7, 8, 9, 10, 4, 11, 1, 0}) {
        for (auto& thread : m_threads) {
            if (thread->isAdapted(channel)) {
                m_channelMap[channel] = thread.get();
            }
        }
    }
}

COutputManager::~COutputManager()
{
    for (auto& thread : m_threads) {
        thread->releaseThread();
        thread.reset();
    }
    m_threads.clear();
    m_channelMap.clear();
}

void COutputManager::releaseThreads()
{
    for (auto& thread : m_threads) {
        thread->releaseThread();
    }
}

std::vector<std::pair<std::string, uint64_t>> COutputManager::queueDepths() const
{
    // In the order the constructor makes them.
    static const char* const kNames[] = {"host", "fpga_lan", "fpga_spi"};
    std::vector<std::pair<std::string, uint64_t>> depths;
    for (size_t i = 0; i < m_threads.size() && i < std::size(kNames); ++i) {
        depths.emplace_back(kNames[i], m_threads[i]->heldBytes());
    }
    return depths;
}

uint64_t COutputManager::nextSequence() { return frameSquence.load(); }

CBaseOutputThread* COutputManager::getOutputThread(int channelType)
{
    auto it = m_channelMap.find(channelType);
    if (it == m_channelMap.end()) {
        spdlog::critical("OutputThread not exist: {}", channelType);
        return nullptr;
    }
    return it->second;
}

CBaseOutputThread* COutputManager::getOutputThread(const OutputFramePtr& frame)
{
    return getOutputThread(frame->channelType());
}

bool COutputManager::isOutputFrameThrough(const OutputFramePtr& frame)
{
    CBaseOutputThread* thread = getOutputThread(frame);
    return thread != nullptr && thread->isOutputFrameThrough(frame);
}

void COutputManager::updateOutputFrameTimeStamp(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (wrapper) {
        wrapper->tm = frameSquence.fetch_add(1);
        wrapper->time = frameroute::timeStamp();
    }
}

void COutputManager::updateOutputFrameInterface(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (wrapper && wrapper->channelType == FrameChannelType_ATFA_RS232 && wrapper->fd == 0) {
        wrapper->fd = static_cast<int64_t>(CUsart::getInstance()->GetFrontPanelUsartFd());
    }
}

void COutputManager::updateOutputFrameControlType(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (wrapper && wrapper->channelType == FrameChannelType_ATF_LAN && wrapper->bufferSize >= kPacedMinBytes &&
        wrapper->slot != kAllBoardsSlot && wrapper->interval == 0) {
        wrapper->interval = kDefaultLanIntervalMs;
    }
}

bool COutputManager::setOutputBaseFrame(const OutputFramePtr& frame)
{
    assert(frame && "getOutputThread" && "fw");
    if (!frame) {
        return false;
    }
    CBaseOutputThread* thread = getOutputThread(frame);
    if (thread == nullptr || !thread->isOutputFrameThrough(frame)) {
        spdlog::debug("{}/{} isOutputFrameThrough false", m_name, "setOutputBaseFrame");
        return false;
    }
    for (const auto& wrapper : frame->getFrameWrappers()) {
        if (wrapper) {
            updateOutputFrameTimeStamp(wrapper);
            updateOutputFrameInterface(wrapper);
            updateOutputFrameControlType(wrapper);
        }
    }
    thread = getOutputThread(frame);
    return thread != nullptr && thread->setOutputFrame(frame);
}

int COutputManager::getOthToRcvMode()
{
    auto* lan = static_cast<CFpgaLanOutputThread*>(getOutputThread(FrameChannelType_ATF_LAN));
    return lan != nullptr ? lan->getOthToRcvMode() : static_cast<int>(OTH_AUTODETECT_RCV);
}
