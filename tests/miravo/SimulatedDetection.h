#pragma once
// The output road connected to the simulated boards and cards, with the
// service's hooks and the dispatcher's helper pushing into a stopped push
// thread (its queue is read by the test): detection can run end to end.

#include "core/TestHome.h"
#include "frames/fpga/ReportRoute.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/InstallHardwareHooks.h"

inline CMiravoHelper* connectSimulatedDetection(outputroad::COutputRoad& road, outputroad::CReportRoute& route,
                                                CActivePushToHostThread& push)
{
    TestHome::path();
    installHardwareHooks();
    outputroad::connectSimulation(road, route);
    CMiravoHelper* helper = CMiravoBase::getInstance()->getHelper();
    helper->SetPushThread(&push);
    push.SetExit();
    CDeviceSimulator::m_helper.InitParamSentPowOnFinish(1);
    return helper;
}
