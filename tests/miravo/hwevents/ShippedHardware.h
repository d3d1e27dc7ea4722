#pragma once
// The simulated hardware as a fresh run holds it: the shipped report, no
// card changes, no platform calls.
#include <gtest/gtest.h>

#include "core/fpgaTestFile.h"
#include "hardware/CFpgaLinkSimulator.h"
#include "hardware/SimulatedHardware.h"
#include "platform/Platform.h"

inline void resetToShippedHardware()
{
    platform::desktop::Reset();
    CSimulatedHardware::instance().reset();
    CFpgaLinkSimulator::getInstance()->setCardTable({});
    fpgatestfile::Frames frames;
    ASSERT_TRUE(fpgatestfile::read(BEXON_SHIPPED_FPGAINFO, frames));
    CSimulatedHardware::instance().setReport(frames);
}
