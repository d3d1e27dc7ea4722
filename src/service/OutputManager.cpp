#include "service/OutputManager.h"

#include <chrono>

#include <spdlog/spdlog.h>

#include "service/CenterManager.h"
#include "service/DataManager.h"
#include "service/libevent.h"

namespace {
void workerThreadFn(void* arg)
{
    if (arg != nullptr) {
        static_cast<COutputThread*>(arg)->sendStep();
    }
}
} // namespace

COutputThread::COutputThread(const char* name) : m_name(name) { setWork(workerThreadFn, this); }

COutputThread::~COutputThread() { releaseThread(); }

void COutputThread::push(const std::shared_ptr<COutputBaseFrame>& frame)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (frame->getPriority() >= 4) {
            // Answers go before ordinary frames, after earlier answers.
            auto it = m_queue.begin();
            while (it != m_queue.end() && (*it)->getPriority() >= 4) {
                ++it;
            }
            m_queue.insert(it, frame);
        } else {
            m_queue.push_back(frame);
        }
    }
    m_cond.notify_one();
}

size_t COutputThread::pending()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

void COutputThread::sendStep()
{
    std::shared_ptr<COutputBaseFrame> frame;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait_for(lock, std::chrono::milliseconds(100), [this] { return !m_queue.empty() || !isRunning(); });
        if (m_queue.empty()) {
            return;
        }
        frame = m_queue.front();
        m_queue.pop_front();
    }
    for (const auto& wrapper : frame->getFrameWrappers()) {
        if (wrapper) {
            CLibevent::getInstance()->sendData(wrapper);
        }
    }
    frame->setSendProgress(100);
}

void COutputThread::releaseThread()
{
    SetExit();
    m_cond.notify_all();
    Stop();
}

COutputManager::COutputManager()
{
    for (const char* name : {"host", "fpgaLan", "fpgaSpi"}) {
        auto* thread = new COutputThread(name);
        thread->Start();
        m_threads.push_back(thread);
    }
}

COutputManager::~COutputManager()
{
    for (auto* thread : m_threads) {
        thread->releaseThread();
        delete thread;
    }
    m_threads.clear();
}

COutputThread* COutputManager::threadFor(int32_t channelType)
{
    switch (channelType) {
    case FrameChannelType_ATF_LAN:
        return m_threads[1];
    case FrameChannelType_ATF_SPI:
        return m_threads[2];
    default:
        return m_threads[0];
    }
}

void COutputManager::setOutputBaseFrame(const std::shared_ptr<COutputBaseFrame>& frame)
{
    if (!frame) {
        return;
    }
    uint64_t now = CCenterManager::getInstance()->getDataManager()->getTimeStamp();
    for (const auto& wrapper : frame->getFrameWrappers()) {
        if (wrapper) {
            wrapper->tm = ++m_sequence;
            wrapper->time = now;
        }
    }
    threadFor(frame->getChannelType())->push(frame);
}
