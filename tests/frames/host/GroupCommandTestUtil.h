#pragma once
// The start of an output-group command test: pushes recorded by the push
// hook, one output board present, group 0 alone, fresh and in use, nothing
// pending in the mask.

#include <memory>

#include "core/htaBaseFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/COutputBoardSimulator.h"
#include "miravo/hardware/FpgaCalls.h"

namespace grouptest {

inline void freshGroupZero()
{
    installHardwareHooksRecordingPushes();
    if (CDeviceSimulator::getInstance()->getOutputBoardSimulators(0).empty()) {
        auto board = std::static_pointer_cast<COutputBoardSimulator>(
            CDeviceSimulator::getInstance()->createSubBoardSimulator(9, 135, EBoardSet_VideoOutputBoard, 1));
        board->createOutputPortSimulator(130, 8, 0, 0);
    }
    CDeviceSimulatorHelper& model = CDeviceSimulator::m_helper;
    model.m_outputGroups.resize(1);
    model.m_curOutputGroupIdx = 0;
    model.m_outputGroups.at(0)->outputGroupDataInit(0);
    model.m_outputGroups.at(0)->ClearLayerInfoVector();
    model.getBasicData()->Enable3DFrameRemapping(0);
    CHostToArmBaseFrame::m_sendParamFlagToFpga = 0;
    clearPushedMasks();
}

}  // namespace grouptest
