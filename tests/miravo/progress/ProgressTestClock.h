#pragma once
// A clock for the picture-progress reporter on which time moves only when
// the reporter waits, and a collector of the reports it pushes.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "miravo/CMiravoTrans.h"
#include "miravo/miravoToHost.h"

namespace progresstest {

using namespace std::chrono_literals;

// Time moves only when the reporter waits: each wait ends at its deadline.
class CTestClock : public IProgressClock {
public:
    TimePoint now() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }
    bool waitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, TimePoint deadline,
                   const std::function<bool()>& stop) override
    {
        if (stop()) {
            return true;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now = std::max(m_now, deadline);
        return false;
    }
    long long ms()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
    }

private:
    std::mutex m_mutex;
    TimePoint m_now{};
};

struct SReport {
    long long ms;
    SPrcProgressInfo info;
};

// Keeps the reports and tells when the last one (status 1) came.
class CReports {
public:
    void add(const SReport& r)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.push_back(r);
        m_finished += r.info.iStatus == 1 ? 1 : 0;
        m_wake.notify_all();
    }
    // Until that many series have finished (status 1).
    bool waitFinished(size_t series = 1)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_wake.wait_for(lock, 60s, [&] { return m_finished >= series; });
    }
    bool waitCount(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_wake.wait_for(lock, 60s, [&] { return m_reports.size() >= n; });
    }
    std::vector<SReport> all()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<SReport> m_reports;
    size_t m_finished = 0;
};

}  // namespace progresstest
