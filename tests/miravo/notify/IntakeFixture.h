#pragma once
// A fixture for the intake sequences: the dispatcher's helper and device
// model, notifications caught on a push thread that is never started.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"

class IntakeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHome::path();
        helper = CMiravoBase::getInstance()->getHelper();
        ASSERT_NE(helper, nullptr);
        device = helper->getDeviceBase();
        helper->SetPushThread(&push);
        push.SetExit();  // never started: taking the queue does not wait
    }
    void TearDown() override { helper->SetPushThread(nullptr); }

    // Everything pushed since the last call, in order.
    std::vector<SPushToHostFrame> pushed() { return push.getPushFrames(); }
    static std::vector<uint32_t> ids(const std::vector<SPushToHostFrame>& frames)
    {
        std::vector<uint32_t> out;
        for (const auto& f : frames) {
            out.push_back(f.id);
        }
        return out;
    }

    CActivePushToHostThread push;
    CMiravoHelper* helper = nullptr;
    CDeviceBase* device = nullptr;
};
