#pragma once

#include <memory>
#include <mutex>

#include "core/frameWrapper.h"

// Collector of the trimming-factor read-back replies (type 0x59); for now
// it keeps the last report handed over.
class CRtaframe59 {
public:
    static CRtaframe59* getInstance()
    {
        static CRtaframe59 instance;
        return &instance;
    }
    void setFrameWrapper(std::shared_ptr<_stFrameWrapper> wrapper)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frameWrapper = std::move(wrapper);
    }
    void process() {}
    std::shared_ptr<_stFrameWrapper> lastReport()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frameWrapper;
    }

private:
    CRtaframe59() = default;
    std::mutex m_mutex;
    std::shared_ptr<_stFrameWrapper> m_frameWrapper;
};
