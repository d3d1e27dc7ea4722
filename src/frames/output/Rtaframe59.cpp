#include "frames/output/Rtaframe59.h"

#include <spdlog/spdlog.h>

#include "frames/output/ReadTrimmingFactor.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/CDeviceSimulator.h"

namespace {
constexpr size_t kPayload = 40;
} // namespace

CRtaframe59* CRtaframe59::getInstance()
{
    static CRtaframe59 instance;
    return &instance;
}

CRtaframe59::CRtaframe59()
{
    CTimerThread::m_name = "CRtaframe59";
    startLoop();
}

CRtaframe59::~CRtaframe59()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_processTimerId != 0) {
            m_processTimerId = killTimer(m_processTimerId);
        }
        m_rcvBuffer.clear();
        m_frameWrapper.reset();
    }
    stopLoop();
}

void CRtaframe59::setFrameWrapper(std::shared_ptr<_stFrameWrapper> wrapper)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frameWrapper = std::move(wrapper);
}

std::shared_ptr<_stFrameWrapper> CRtaframe59::lastReport()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frameWrapper;
}

void CRtaframe59::process()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_frameWrapper || m_frameWrapper->data == nullptr || m_frameWrapper->bufferSize < 0 ||
        static_cast<size_t>(m_frameWrapper->bufferSize) < kPayload) {
        return;
    }
    const uint8_t* r = m_frameWrapper->data;
    const size_t size = static_cast<size_t>(m_frameWrapper->bufferSize);
    const auto slot = static_cast<uint16_t>(r[1] | (r[2] << 8));
    const uint8_t boardType = r[6];
    const auto port = static_cast<uint16_t>(r[21] | (r[22] << 8));
    auto board = CDeviceSimulator::getInstance()->getOutputBoardSimulator(slot, boardType, 1);
    if (!board || port >= board->getNetportSimulators().size()) {
        return;
    }
    m_rcvBuffer.emplace_back(r + kPayload, r + size);
    spdlog::info("CRtaframe59::process m_rcvBuffer size = {}", m_rcvBuffer.size());
    CReadTrimmingFactorStdAysnc::getInstance()->dataReady();
    if (m_processTimerId != 0) {
        m_processTimerId = killTimer(m_processTimerId);
    }
}

void CRtaframe59::StartTimer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_processTimerId == 0) {
        m_processTimerId = startTimer(m_windowMs);
    } else {
        restartTimer(m_processTimerId, m_windowMs);
    }
}

void CRtaframe59::ClearRcvBuffer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rcvBuffer.clear();
}

std::vector<std::vector<uint8_t>> CRtaframe59::GetRcvBuffer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rcvBuffer;
}

void CRtaframe59::notifyReadTrimmingThread() { CReadTrimmingFactorStdAysnc::getInstance()->dataReady(); }

void CRtaframe59::timerEvent(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (id == 0 || id != m_processTimerId) {
        return;
    }
    spdlog::warn("CRtaframe59 detecting time out");
    CReadTrimmingFactorStdAysnc::getInstance()->dataReady();
    m_processTimerId = killTimer(m_processTimerId);
    m_rcvBuffer.clear();
}

void CRtaframe59::setReplyWindow(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_windowMs = ms > 0 ? ms : kReplyWindowMs;
}
