#pragma once

#include <memory>
#include <mutex>

#include "frames/fpga/FpgaToArmFrameee.h"
#include "frames/output/OutputRoad.h"

namespace outputroad {

// The output road with the service's intake of FPGA reports 0xEE: one
// report object, one report at a time.
class CReportRoute : public CManagedRoute {
public:
    void setInputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_report.setFrameWrapper(wrapper);
        for (const auto& answer : m_report.process()) {
            m_report.response(answer);
        }
    }

private:
    std::mutex m_mutex;
    CFpgaToArmFrameee m_report{"CFpgaToArmFrameee"};
};

} // namespace outputroad
