// One pass of the 3D layer geometry over four output groups of four layers
// each: two single-3D groups (separate right eyes; packed inputs) and two
// double-3D groups (four separate inputs; packed pairs), every input on a
// present board, so every step runs and every clip is found.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <spdlog/spdlog.h>

#include "hardware/IIIDDeal.h"
#include "hardware/CDeviceSimulator.h"

namespace {

constexpr uint8_t kBoards = 4;
constexpr uint8_t kPorts = 4;

tagSOG3DEachRightEyeInput input(uint8_t slot, uint8_t port)
{
    tagSOG3DEachRightEyeInput in;
    in.slot = slot;
    in.boardType = 17;
    in.videoType = 1;
    in.videoIdx = port;
    return in;
}

void chassis()
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    for (uint8_t slot = 1; slot <= kBoards; ++slot) {
        auto* board = static_cast<CInputBoardSimulator*>(
            model->createSubBoardSimulator(slot, 17, EBoardSet_VideoInputBoard, 1).get());
        for (uint8_t port = 0; port < kPorts; ++port) {
            board->CreateInputPortSimulator(17, port, 0, 0);
        }
    }
}

// Four layers in use, a quarter of the canvas each, fed by ports 0 to 3 of board 1.
std::shared_ptr<COutputGroup> group(uint8_t type, bool packed)
{
    auto og = std::make_shared<COutputGroup>(0);
    og->ClearLayerInfoVector();
    tagSOG3DRightEyeInput rightEyes;
    tagSOGDouble3DInputInfo doubles;
    for (uint8_t i = 0; i < 4; ++i) {
        tagSOGLayerInfoData layer;
        const tagSOG3DEachRightEyeInput own = input(1, i);
        layer.video = {own.slot, own.boardType, own.boardIdx, own.videoType, own.videoIdx, own.clipId};
        layer.info.flag = 0x08;
        layer.info.x = (i % 2) * 960;
        layer.info.y = (i / 2) * 540;
        layer.info.width = 960;
        layer.info.height = 540;
        og->createNewLayerInfoToLayerVector(layer, i);
        rightEyes.input.push_back(packed ? own : input(2, i));
        tagSDouble3DInputFields d;
        d.rightEye1 = packed ? own : input(2, i);
        d.leftEye2 = input(3, i);
        d.rightEye2 = packed ? input(3, i) : input(4, i);
        doubles.inputs.push_back(G_Double3DEntryOf(d));
    }
    og->SetOGCanvasSize(tagSOGCanvasSize{1920, 1080});
    og->Enable3D(type);
    og->Set3DRightEyeInput(rightEyes);
    og->SetDouble3DEyesInputInfo(doubles);
    return og;
}

void BM_Cal3DInfoTempFourGroupsOfFourLayers(benchmark::State& state)
{
    spdlog::set_level(spdlog::level::warn);
    chassis();
    CDeviceSimulator::m_helper.m_outputGroups = {group(1, false), group(1, true), group(2, false), group(2, true)};
    CDeviceSimulator::m_helper.getBasicData()->Enable3DFrameRemapping(1);
    C3DDeal deal;
    for (auto _ : state) {
        deal.Cal3DInfoTemp();
    }
    size_t records = 0;
    for (const auto& og : CDeviceSimulator::m_helper.m_outputGroups) {
        records += og->Get3DLayerCnt();
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_Cal3DInfoTempFourGroupsOfFourLayers);

}  // namespace
