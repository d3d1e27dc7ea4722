#pragma once

#include <memory>
#include <mutex>

#include "frames/fpga/FpgaToArmFrameee.h"
#include "frames/output/OutputRoad.h"
#include "hardware/CFpgaLinkSimulator.h"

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

// The road's frames go to the simulated boards and cards, whose reports
// come back through the route (installed in the road's place).
inline void connectSimulation(COutputRoad& road, CReportRoute& route)
{
    CFpgaLinkSimulator::getInstance();
    road.links.onSend = [](const std::shared_ptr<_stFrameWrapper>& w) { sendToFpgaLink(*w); };
    route.manager = road.manager.get();
    frameroute::install(&route);
}

} // namespace outputroad
