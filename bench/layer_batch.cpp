// The layer batch on a full chassis (six six-port input boards, four output
// groups of four layers, the input picture commands with it): built and
// queued as one batch, beside the same frames built and queued one by one
// with the plain builders.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

#include "BenchHome.h"
#include "CountingRoute.h"
#include "core/FrameRoute.h"
#include "core/configure.h"
#include "device/CProcessorKestin.h"
#include "device/CurrentDevice.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/output/OutputFrames.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CMainBoardSimulator.h"
#include "hardware/COutputGroup.h"

namespace {

constexpr uint64_t kLayersAndPictures = (1ULL << 16) | (1ULL << 17) | (1ULL << 51);
constexpr uint8_t kGroups = 4;
constexpr uint8_t kLayersPerGroup = 4;
constexpr uint8_t kInputBoards = 6;
constexpr uint8_t kPortsPerBoard = 6;
constexpr uint8_t kInputType = 0x21;

// Input boards in slots 1 to 6, ports 0-2 on chip 0 and 3-5 on chip 1, each
// with a 1920 x 1080 signal; the layers of group g show port n / 6 of board
// n % 6 (n = 4 g + layer) in a window of their own.
CCountingRoute& chassis()
{
    static CBenchHome home;
    static CCountingRoute route;
    static const bool built = [] {
        setCurrentDevice(new CProcessorKestin(SUUID(CConfigure::getProcessorUuid()), true));
        CDeviceSimulator* model = CDeviceSimulator::getInstance();
        CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
        model->getMainBoardSimulator(0)->SetMaxLayerCnt(kLayersPerGroup);
        auto back = std::static_pointer_cast<CBackBoardSimulator>(
            model->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1));
        tagSBoardCntAndSlot ranges;
        ranges.inputBoardCnt = kInputBoards;
        ranges.inputSlotStart = 1;
        ranges.inputSlotEnd = kInputBoards + 1;
        back->SetBoardCntAndSlot(ranges);
        for (uint8_t b = 0; b < kInputBoards; ++b) {
            auto board = std::static_pointer_cast<CInputBoardSimulator>(model->createSubBoardSimulator(
                static_cast<uint8_t>(b + 1), kInputType, EBoardSet_VideoInputBoard, 1));
            for (uint8_t p = 0; p < kPortsPerBoard; ++p) {
                CInputPortSimulator* port = board->CreateInputPortSimulator(17, p, 0x10, p / 3);
                tagSVibEachSignalInfo signal;
                signal.signal = 1;
                signal.width = 1920;
                signal.height = 1080;
                signal.frameRate = 60.0f;
                port->getVideoSource()->SetSignalInfo(signal);
            }
        }
        while (helper.m_outputGroups.size() < kGroups) {
            helper.CreateOutputGroup();
        }
        for (uint8_t g = 0; g < kGroups; ++g) {
            helper.m_outputGroups[g]->DeleteLayerInfoInLayerVector(0xFF);
            for (uint8_t i = 0; i < kLayersPerGroup; ++i) {
                const uint8_t n = static_cast<uint8_t>(g * kLayersPerGroup + i);
                tagSOGLayerInfoData layer;
                layer.video.slot = static_cast<uint16_t>(n % kInputBoards + 1);
                layer.video.boardType = kInputType;
                layer.video.videoType = 17;
                layer.video.videoIdx = static_cast<uint8_t>(n / kInputBoards);
                layer.info.flag = 8;
                layer.info.x = 960U * (i % 2);
                layer.info.y = 540U * (i / 2);
                layer.info.width = 960;
                layer.info.height = 540;
                helper.m_outputGroups[g]->createNewLayerInfoToLayerVector(layer, i);
            }
        }
        // Genlock at 60 Hz paces the batch end.
        tagSVsyncInfoCurVsyncSource source;
        source.mode = 1;
        helper.getBasicData()->SetCurVsyncSource(source);
        helper.getBasicData()->SetGenlockInfo({1, 60.0f});
        frameroute::install(&route);
        return true;
    }();
    (void)built;
    return route;
}

void BM_LayerBatch(benchmark::State& state)
{
    CCountingRoute& route = chassis();
    route.take();
    uint64_t bytes = 0;
    for (auto _ : state) {
        auto batch = CArmToFpgaFrame::sendScalerParamFramesOnceTime(kLayersAndPictures);
        benchmark::DoNotOptimize(batch);
        bytes += route.take();
    }
    reportBatches(state, bytes);
}
BENCHMARK(BM_LayerBatch);

// The same commands from the plain builders, each queued on its own.
void BM_PlainBuilders(benchmark::State& state)
{
    CCountingRoute& route = chassis();
    route.take();
    uint64_t bytes = 0;
    for (auto _ : state) {
        frameroute::sendFrame(CArmToFpgaFrame::setBatchStart_ex(BatchParamType_LayerScale));
        for (uint8_t g = 0; g < kGroups; ++g) {
            CArmToFpgaFrame::setScalerParam(g);
            CArmToFpgaFrame::setInputMerge(g);
            CArmToFpgaFrame::setBackground(g);
        }
        CArmToFpgaFrame::setInputVideo();
        CArmToFpgaFrame::setBalance(0xFFFF, 0, 0);
        CArmToFpgaFrame::setBalckLevelShadowHighlightAdjustOp(0xFFFF, 0, 0);
        CArmToFpgaFrame::setVideoPictureAdjust(0xFFFF, 0, 0, 0);
        CArmToFpgaFrame::setGrayRangeExtend(0xFFFF, 0, 0);
        CArmToFpgaFrame::setColorFormat(0xFFFF, 0);
        CArmToFpgaFrame::setLowDelay();
        CArmToFpgaFrame::setVsync();
        CArmToFpgaFrame::setColorSpaceConversionCoefficient(0xFFFF, 0, 0);
        frameroute::sendFrame(CArmToFpgaFrame::setBatchEnd_ex(BatchParamType_LayerScale));
        bytes += route.take();
    }
    reportBatches(state, bytes);
}
BENCHMARK(BM_PlainBuilders);

}  // namespace
