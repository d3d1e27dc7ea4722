#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"

// The request dispatcher over the real device model, with HOME pointed at a
// temporary folder that is removed at exit; one per fuzz target.
struct SDispatcherHarness {
    explicit SDispatcherHarness(std::string pattern)
    {
        home = ::mkdtemp(pattern.data());
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        spdlog::set_level(spdlog::level::off);
        dispatcher = CMiravoBase::getInstance();
    }
    ~SDispatcherHarness()
    {
        CMiravoBase::releaseInstance();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    // One request of a single pack with this payload; the dispatcher's answers.
    std::vector<FrameWrapperPtr> dispatch(int main, int sub, int grand, const std::string& payload) const
    {
        std::vector<char> pack(16 + payload.size(), 0);
        pack[0] = static_cast<char>(main);
        pack[1] = static_cast<char>(sub);
        pack[2] = static_cast<char>(grand);
        std::copy(payload.begin(), payload.end(), pack.begin() + 16);
        SPackData record{pack.data(), static_cast<int>(pack.size())};
        return dispatcher->bufferReceived({&record}, nullptr);
    }

    std::string home;
    CMiravoBase* dispatcher = nullptr;
};

// The harness with a push thread that is never started: notifications are
// only queued, and taking the queue does not wait.
struct SPushDispatcherHarness : SDispatcherHarness {
    explicit SPushDispatcherHarness(std::string pattern) : SDispatcherHarness(std::move(pattern))
    {
        push.SetExit();
        dispatcher->getHelper()->SetPushThread(&push);
    }
    ~SPushDispatcherHarness() { dispatcher->getHelper()->SetPushThread(nullptr); }

    CActivePushToHostThread push;
};
