#include "frames/output/ReadTrimmingFactor.h"

#include <algorithm>
#include <thread>

#include <spdlog/spdlog.h>

#include "frames/output/Rtaframe59.h"

void CStdAsync::async()
{
    m_future = std::async(std::launch::async, [this] { run(); });
}

void CStdAsync::wait()
{
    if (!m_future.valid()) {
        return;
    }
    for (;;) {
        const std::future_status status = m_future.wait_for(std::chrono::milliseconds(1));
        if (status == std::future_status::ready) {
            spdlog::debug("wait status = ready");
            return;
        }
        spdlog::debug(status == std::future_status::timeout ? "wait status = timeout" : "wait status = deferred");
    }
}

CReadTrimmingFactorStdAysnc* CReadTrimmingFactorStdAysnc::getInstance()
{
    static CReadTrimmingFactorStdAysnc instance;
    return &instance;
}

CReadTrimmingFactorStdAysnc::~CReadTrimmingFactorStdAysnc()
{
    if (m_future.valid()) {
        m_future.wait();
    }
}

std::vector<std::vector<uint8_t>> CReadTrimmingFactorStdAysnc::read(uint16_t port, uint16_t card, uint16_t x,
                                                                    uint16_t y, uint16_t width, uint16_t height)
{
    std::lock_guard<std::mutex> one(m_readMutex);
    std::vector<tagSTrimmingRect> rects;
    {
        std::lock_guard<std::mutex> lock(m_rectsMutex);
        m_portIdx = port;
        m_rcvCardIdx = card;
        m_rects = CArmToRcvCardFrame::splitTrimmingFactorCmd(x, y, width, height);
        rects = m_rects;
    }
    async();
    wait();
    CRtaframe59* collector = CRtaframe59::getInstance();
    const std::vector<std::vector<uint8_t>> answers = collector->GetRcvBuffer();
    std::vector<std::vector<uint8_t>> result;
    if (answers.size() == rects.size()) {
        for (size_t i = 0; i < rects.size(); ++i) {
            const size_t wanted = static_cast<size_t>(rects[i].width) * rects[i].height;
            const size_t n = std::min(answers[i].size(), wanted);
            result.emplace_back(answers[i].begin(), answers[i].begin() + static_cast<std::ptrdiff_t>(n));
        }
    } else {
        spdlog::warn("CReadTrimmingFactorStdAysnc return size not as expected: {}/{}", answers.size(), rects.size());
    }
    collector->ClearRcvBuffer();
    {
        std::lock_guard<std::mutex> lock(m_rectsMutex);
        m_rects.clear();
    }
    return result;
}

void CReadTrimmingFactorStdAysnc::run()
{
    std::vector<tagSTrimmingRect> rects;
    uint16_t port = 0;
    uint16_t card = 0;
    {
        std::lock_guard<std::mutex> lock(m_rectsMutex);
        if (m_rects.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        rects = m_rects;
        port = m_portIdx;
        card = m_rcvCardIdx;
    }
    CRtaframe59* collector = CRtaframe59::getInstance();
    collector->ClearRcvBuffer();
    for (const tagSTrimmingRect& r : rects) {
        uint64_t before = 0;
        std::chrono::milliseconds bound{};
        {
            std::lock_guard<std::mutex> lock(m_waitMutex);
            before = m_wakeups;
            bound = m_wakeWait;
        }
        // The window opens before the command leaves: a quick answer finds it.
        collector->StartTimer();
        CArmToRcvCardFrame::readTrimmingFactor(port, card, r.x, r.y, r.width, r.height);
        bool woken = false;
        {
            std::unique_lock<std::mutex> lock(m_waitMutex);
            woken = m_waitCond.wait_for(lock, bound, [&] { return m_wakeups != before; });
        }
        if (woken) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            spdlog::warn("CReadTrimmingFactorStdAysnc::detect condition timeout");
        }
    }
}

void CReadTrimmingFactorStdAysnc::dataReady()
{
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        ++m_wakeups;
    }
    m_waitCond.notify_all();
}

void CReadTrimmingFactorStdAysnc::setWakeWait(std::chrono::milliseconds wait)
{
    std::lock_guard<std::mutex> lock(m_waitMutex);
    m_wakeWait = wait.count() > 0 ? wait : kWakeWait;
}
