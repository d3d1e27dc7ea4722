#include "frames/output/DetectRcvThread.h"

#include <chrono>

#include <spdlog/spdlog.h>

#include "frames/output/ArmToRcvCardFrame.h"
#include "frames/output/FpgaLanOutputThread.h"
#include "frames/output/Rtaframe08.h"
#include "hardware/CDeviceSimulator.h"

namespace {

constexpr int kNotReadyMs = 200;
constexpr int kRefusedMs = 2000;
constexpr int kDetectAllPauseMs = 200;
constexpr int kIdlePauseMs = 2000;

void workerThreadFn(void* arg)
{
    if (arg != nullptr) {
        static_cast<CDetectRcvThread*>(arg)->detect();
    }
}

} // namespace

CDetectRcvThread::CDetectRcvThread()
    : m_detects{{0xFF, -1, 0}, {0x0B, 1, 0}, {0x0F, 1, 0}, {0x0D, 1, 0}, {0x09, 1, 0}}
{
    setWork(workerThreadFn, this);
    m_rtaframe08 = std::make_shared<CRtaframe08>();
    spdlog::info("CDetectRcvThread thread created");
}

CDetectRcvThread::~CDetectRcvThread()
{
    {
        std::lock_guard<std::mutex> lock(m_condMutex);
        m_stopping = true;
    }
    SetExit();
    m_cond.notify_all();
    Stop();
    spdlog::info("CDetectRcvThread thread destroyed");
    m_rtaframe08.reset();
}

void CDetectRcvThread::wake() { wakeWaiter(m_condMutex, m_cond); }

void CDetectRcvThread::pauseFor(int ms)
{
    std::unique_lock<std::mutex> lock(m_condMutex);
    m_cond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping || !isRunning(); });
}

void CDetectRcvThread::detect()
{
    CFpgaLanOutputThread* lan = CArmToRcvCardFrame::fpgaLanThread();
    if (!CDeviceSimulator::m_helper.GetInitParamSentPowOnFinish()) {
        spdlog::warn("{}: device not ready", "detect");
        pauseFor(kNotReadyMs);
        return;
    }
    const int mode = lan != nullptr ? lan->getOthToRcvMode() : -1;
    if (m_detects.empty() || lan == nullptr || mode == OTH_INCOMPATIBLE_AUTODETECT_RCV ||
        lan->isFrameIncompatibleWithAutoDetectRcv() != 0) {
        spdlog::error("{}: Nothing to detect {} or invalid mode {}", m_name, m_detects.size(), mode);
        pauseFor(kRefusedMs);
        return;
    }
    {
        std::unique_lock<std::mutex> lock(m_condMutex);
        if (m_passHolds > 0) {
            // Held: the step comes again once released.
            m_cond.wait(lock, [this] { return m_passHolds == 0 || m_stopping || !isRunning(); });
            return;
        }
        m_passEnded = false;
        m_inPass = true;
    }
    // Whatever way the pass ends, a hold waiting for it goes on.
    struct SPassEnd {
        CDetectRcvThread& thread;
        bool ended = false;
        void end()
        {
            if (ended) {
                return;
            }
            ended = true;
            {
                std::lock_guard<std::mutex> lock(thread.m_condMutex);
                thread.m_inPass = false;
            }
            thread.m_cond.notify_all();
        }
        ~SPassEnd() { end(); }
    } passEnd{*this};
    if (m_rcvCardChanged.load()) {
        for (auto& item : m_detects) {
            switch (item.detectType) {
            case 0x09:
            case 0x0B:
            case 0x0D:
            case 0x0E:
            case 0x0F:
                item.count = 1;
                break;
            default:
                break;
            }
        }
        spdlog::debug("{}/{}: rcvCard changed reload detect type count", m_name, "detect");
        m_detectAll = true;
        std::lock_guard<std::mutex> lock(m_detectsMutex);
        m_curDetect = kNone;
        m_rcvCardChanged = false;
    }
    const size_t at = getDetectItem();
    if (at == kNone) {
        spdlog::error("{}/{} getDetectItem null", m_name, "detect");
        passEnd.end();
        pauseFor(kRefusedMs);
        return;
    }
    tagSDetectItem& item = m_detects[at];
    spdlog::info("{}/{} detectType: {}  subCmd: {}", m_name, "detect", item.detectType, item.subCmd);
    m_detecting = true;
    if (!CArmToRcvCardFrame::detectRcvCard(item.detectType, item.subCmd)) {
        // No output board to ask: no pass to wait for.
        m_detecting = false;
        passEnd.end();
        pauseFor(kIdlePauseMs);
        return;
    }
    if (item.count != -1 && item.count != 0) {
        --item.count;
    }
    const auto start = std::chrono::steady_clock::now();
    {
        std::unique_lock<std::mutex> lock(m_condMutex);
        m_cond.wait_for(lock, std::chrono::seconds(kPassWaitSeconds),
                        [this] { return m_passEnded || m_stopping || !isRunning(); });
    }
    const bool timedOut = std::chrono::steady_clock::now() - start >= std::chrono::seconds(kPassWaitSeconds);
    if (!isRunning()) {
        return;
    }
    if (!timedOut) {
        if (m_detectResult.load() == 1 && m_detectAll.load()) {
            m_rcvCardChanged = true;
        }
        if (m_detectAll.load() && item == m_detects.back()) {
            m_detectAll = false;
        }
        m_detecting = false;
        passEnd.end();
        pauseFor(m_detectAll.load() ? kDetectAllPauseMs : kIdlePauseMs);
        return;
    }
    spdlog::warn("{} :detect condition {}s timeout", m_name, kPassWaitSeconds);
    if (m_detectAll.load()) {
        std::lock_guard<std::mutex> lock(m_detectsMutex);
        m_curDetect = m_curDetect == 0 || m_curDetect == kNone ? kNone : m_curDetect - 1;
        if (item.count != -1) {
            ++item.count;
        }
    }
}

size_t CDetectRcvThread::getDetectItem()
{
    std::lock_guard<std::mutex> lock(m_detectsMutex);
    const size_t n = m_detects.size();
    size_t found = kNone;
    if (m_curDetect == kNone || m_curDetect >= n) {
        for (size_t i = 0; i < n && found == kNone; ++i) {
            if (m_detects[i].count != 0) {
                found = i;
            }
        }
    } else {
        for (size_t step = 1; step <= n && found == kNone; ++step) {
            const size_t i = (m_curDetect + step) % n;
            if (m_detects[i].count != 0) {
                found = i;
            }
        }
    }
    if (found == kNone) {
        spdlog::error("{}: Nothing to detect, detects size: {}", m_name, n);
    }
    m_curDetect = found;
    return found;
}

bool CDetectRcvThread::holdPasses(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_condMutex);
    ++m_passHolds;
    return m_cond.wait_for(lock, timeout, [this] { return !m_inPass; });
}

void CDetectRcvThread::releasePasses()
{
    {
        std::lock_guard<std::mutex> lock(m_condMutex);
        if (m_passHolds > 0) {
            --m_passHolds;
        }
    }
    m_cond.notify_all();
}

void CDetectRcvThread::detected(int result)
{
    m_detectResult = result;
    if (result == 0) {
        addDetectedCnt();
    }
    {
        std::lock_guard<std::mutex> lock(m_condMutex);
        m_passEnded = true;
    }
    m_cond.notify_all();
}

void CDetectRcvThread::addDetectedCnt()
{
    std::lock_guard<std::mutex> lock(m_detectedCntMutex);
    ++m_detectedCnt;
}

uint64_t CDetectRcvThread::getDetectedCnt()
{
    std::lock_guard<std::mutex> lock(m_detectedCntMutex);
    return m_detectedCnt;
}

bool CDetectRcvThread::isEofDetects(int type)
{
    for (size_t i = 0; i < m_detects.size(); ++i) {
        if (m_detects[i].detectType == type) {
            return i + 1 == m_detects.size();
        }
    }
    spdlog::critical("{} {}: {} type not valid ", m_name, "isEofDetects", type);
    return false;
}

bool CDetectRcvThread::getDetectType(int& type, int& subCmd)
{
    std::lock_guard<std::mutex> lock(m_detectsMutex);
    if (m_curDetect == kNone || m_curDetect >= m_detects.size()) {
        return false;
    }
    type = m_detects[m_curDetect].detectType;
    subCmd = m_detects[m_curDetect].subCmd;
    return true;
}

void CDetectRcvThread::setFrameWrapper(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    m_rtaframe08->setFrameWrapper(wrapper);
}

void CDetectRcvThread::process() { m_rtaframe08->process(); }

CDetectRcvcardTest::CDetectRcvcardTest() { spdlog::info("CDetectRcvThread thread created"); }

CDetectRcvcardTest::~CDetectRcvcardTest() { spdlog::info("CDetectRcvThread thread destroyed"); }

void CDetectRcvcardTest::detect()
{
    spdlog::info("CDetectRcvThread thread running");
    CArmToRcvCardFrame::detectRcvCard(m_types[m_index], 0);
    if (++m_index >= m_types.size()) {
        m_index = 0;
    }
}
