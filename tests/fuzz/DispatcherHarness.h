#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <spdlog/spdlog.h>

#include "miravo/CMiravoBase.h"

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
    std::string home;
    CMiravoBase* dispatcher = nullptr;
};
