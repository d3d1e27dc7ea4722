#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "core/AsyncLog.h"
#include "service/BexonService.h"

// Runs the benchmarks of a program that runs parts of the service in
// process: standard output (the service's console) goes to /dev/null and
// the report to standard error; HOME is a scratch folder, removed at the
// end; the default logger is the service's own, its file in that folder.
// stop runs after the benchmarks. The process then ends at once: the
// service's process-wide objects need no tearing down.
inline int runServiceBenchmarks(int argc, char** argv, const std::function<void()>& stop = {})
{
    int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        ::dup2(devNull, STDOUT_FILENO);
        ::close(devNull);
    }
    char tmpl[] = "/tmp/bexon-bench-XXXXXX";
    const std::string home = ::mkdtemp(tmpl) != nullptr ? tmpl : "";
    if (home.empty()) {
        return 1;
    }
    ::setenv("HOME", home.c_str(), 1);
    std::filesystem::create_directories(home + "/logs");
    spdlog::set_default_logger(createServiceLogger(home + "/logs"));

    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (stop) {
        stop();
    }
    CAsyncLog::flush();
    std::filesystem::remove_all(home);
    std::_Exit(0);
}
