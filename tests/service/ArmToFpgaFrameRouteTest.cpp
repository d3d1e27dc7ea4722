/*
 * Checks that the blackout state of the current output group is sent to the FPGA link only while a
 * project is current. Each case sets the project and the group's state on the shared device, calls
 * A2FEnableScreen and then reads the outcome from the log. Project list, current project and
 * blackout are put back at the end, since later tests use the same objects.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "core/ValueTypes.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "service/CenterManager.h"

TEST(ArmToFpgaFrame, EnableScreenNeedsAProjectAndSendsTheGroupBlackout)
{
    TestHome::path();
    // The frame goes the service's way to the FPGA link.
    CCenterManager::getInstance();
    CDeviceBase* device = CMiravoBase::getInstance()->getHelper()->getDeviceBase();
    ASSERT_NE(device, nullptr);
    auto& group = *CDeviceSimulator::m_helper.m_outputGroups.at(CDeviceSimulator::m_helper.m_curOutputGroupIdx);
    const SUUID previous = device->GetCurrentProjectID();
    const SUUID project("01234567-89AB-CDEF-0123456789ABCDEF");
    std::map<SUUID, SProjectBasicInfo> infos;
    device->GetProjectBasicInfos(infos);
    // Works on a copy with the project added, so that infos keeps the original list for the
    // restore at the end.
    auto withProject = infos;
    withProject[project] = SProjectBasicInfo{};
    device->SetProjectBasicInfos(withProject);
    struct Case {
        bool project;
        uint8_t black;
        const char* line;
    };
    const Case cases[] = {
        {false, 1, "A2FEnableScreen null"},
        {true, 1, "A2FEnableScreen disable = 1"},
        {true, 0, "A2FEnableScreen disable = 0"},
    };
    for (const auto& c : cases) {
        // A new capture for each case starts the counts at zero, so lines from the case before are
        // not counted.
        LogCapture log;
        device->SetCurrentProjectID(c.project ? project : GetNULL_UUID());
        group.EnableScreen(c.black);
        CArmToFpgaFrame::A2FEnableScreen();
        EXPECT_EQ(log.count(c.line), 1u) << c.line;
        // The frame reaches the FPGA link only with a project.
        auto until = std::chrono::steady_clock::now() + (c.project ? eventwait::kTimeout : std::chrono::seconds(0));
        // The link's line may appear after the call has returned, so it is polled for. Where no
        // frame is expected the time-out is zero: the loop ends at once and the count is checked
        // as it stands.
        while (log.count("debug: A2FEnableScreen") == 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(log.count("debug: A2FEnableScreen"), c.project ? 1u : 0u) << c.line;
    }
    group.EnableScreen(0);
    device->SetCurrentProjectID(previous);
    device->SetProjectBasicInfos(infos);
}
