// The net-port area and layout batch over 80 net ports with layouts of 128
// cards and virtual pixels on: built and queued as one batch, beside the same
// frames built and queued one by one with the plain builders.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

#include "BenchHome.h"
#include "CountingRoute.h"
#include "core/FrameRoute.h"
#include "frames/output/OutputFrames.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"

namespace {

constexpr uint64_t kAreaAndLayout = (1ULL << 24) | (1ULL << 29);

// Four net-port boards of 20 net ports and two chip entries each.
CCountingRoute& chassis()
{
    static CBenchHome home;
    static CCountingRoute route;
    static const bool built = [] {
        CDeviceSimulator* model = CDeviceSimulator::getInstance();
        model->getMainBoardSimulator(0)->SetOutputType(0);
        auto back = std::static_pointer_cast<CBackBoardSimulator>(
            model->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1));
        tagSBoardCntAndSlot ranges;
        ranges.outputBoardCnt = 4;
        ranges.outputSlotStart = 7;
        ranges.outputSlotEnd = 10;
        back->SetBoardCntAndSlot(ranges);
        std::vector<uint8_t> layout(kComplexLayoutBytes);
        for (size_t i = 0; i < layout.size(); ++i) {
            layout[i] = static_cast<uint8_t>(i * 13);
        }
        uint8_t e = 0;
        for (uint8_t slot = 7; slot <= 10; ++slot) {
            auto board = std::static_pointer_cast<COutputBoardSimulator>(
                model->createSubBoardSimulator(slot, 131, EBoardSet_VideoOutputBoard, 1));
            for (uint8_t chip = 0; chip < 2; ++chip) {
                std::vector<uint8_t> record(kBoardInfoChipEnd, 0);
                record[0] = static_cast<uint8_t>(record.size());
                record[2] = slot;
                record[4] = 1;
                record[8] = 131;
                record[9] = chip;
                tagSBoardInfo info(record.data(), record.size());
                board->update(&info);
            }
            for (uint8_t i = 0; i < 20; ++i, ++e) {
                COutputPortSimulator* port = board->createOutputPortSimulator(130, e, 0, static_cast<uint8_t>(i / 10));
                tagSFobOrNobOutputPortArea area;
                area.x = 240U * (e % 8);
                area.y = 135U * (e / 8);
                area.width = 240;
                area.height = 135;
                port->SetFobOrNobOutputPortArea(area);
                port->SetComplexLayout(128, layout.data(), kComplexLayoutBytes);
            }
        }
        CDeviceSimulator::m_helper.getBasicData()->SetVirtualPixelStatusAndMode(2, 0);
        frameroute::install(&route);
        return true;
    }();
    (void)built;
    return route;
}

void BM_NetportBatch(benchmark::State& state)
{
    CCountingRoute& route = chassis();
    route.take();
    uint64_t bytes = 0;
    for (auto _ : state) {
        auto batch = CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(kAreaAndLayout, 0xFFFF, {}, 0xFF);
        benchmark::DoNotOptimize(batch);
        bytes += route.take();
    }
    reportBatches(state, bytes);
}
BENCHMARK(BM_NetportBatch);

// The same commands from the plain builders, each queued on its own.
void BM_PlainBuilders(benchmark::State& state)
{
    CCountingRoute& route = chassis();
    route.take();
    uint64_t bytes = 0;
    for (auto _ : state) {
        CArmToFpgaFrame::setLayout(0xFFFF, 0, nullptr, 0, 1);
        CArmToFpgaFrame::enableLayout(0);
        CArmToFpgaFrame::setOutputPortArea();
        CArmToFpgaFrame::setFreqMultArea(0xFF);
        frameroute::sendFrame(CArmToFpgaFrame::setBatchStart_ex(BatchParamType_NetportAreaAndLayout));
        frameroute::sendFrame(CArmToFpgaFrame::setBatchEnd_ex(BatchParamType_NetportAreaAndLayout));
        bytes += route.take();
    }
    reportBatches(state, bytes);
}
BENCHMARK(BM_PlainBuilders);

}  // namespace
