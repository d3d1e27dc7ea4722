#include "core/BaseThread.h"

#include <chrono>

#include <spdlog/spdlog.h>

CBaseThread::CBaseThread() = default;

CBaseThread::~CBaseThread()
{
    m_running = false;
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) {
        m_thread.join();
    } else if (m_thread.joinable()) {
        m_thread.detach();
    }
}

void CBaseThread::setWork(WorkFn fn, void* arg)
{
    m_workFn = std::move(fn);
    m_workArg = arg;
    m_running = true;
    m_pause = false;
}

void CBaseThread::preRun()
{
    spdlog::info("CBaseThread preRun running: {} pause: {}", m_running.load(), m_pause.load());
}

void CBaseThread::Start()
{
    if (m_thread.joinable()) {
        spdlog::warn("CBaseThread/Start thread already attached");
        return;
    }
    m_running = true;
    m_pause = false;
    m_thread = std::thread([this] { run(); });
}

void CBaseThread::wake() {}

void CBaseThread::Stop()
{
    m_running = false;
    wake();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }
}

void CBaseThread::SetExit()
{
    m_running = false;
    wake();
}

void CBaseThread::pause(bool paused) { m_pause = paused; }

bool CBaseThread::isPauseStatus() const { return m_pause.load(); }

void CBaseThread::run()
{
    preRun();
    if (!m_running) {
        return;
    }
    for (;;) {
        if (m_workFn && !m_pause) {
            m_workFn(m_workArg);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!m_running) {
            return;
        }
    }
}
