#include "core/BexonService.h"

#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "core/CenterManager.h"
#include "core/ConsoleParam.h"
#include "core/MiscUtils.h"
#include "core/configure.h"
#include "core/libevent.h"
#include "core/networkUtils.h"
#include "platform/Platform.h"

std::string g_appPathDir;

int bexonServiceMain(int argc, char** argv)
{
    // First, before any thread: every thread started later inherits the mask.
    CLibevent::catchEarlyInterrupt();
    platform::RunShellCommand("mount -o rw,remount /dev/root /");

    std::string argv0 = (argc > 0 && argv[0] != nullptr) ? argv[0] : "";
    auto slash = argv0.rfind('/');
    g_appPathDir = slash == std::string::npos ? std::string() : argv0.substr(0, slash + 1);
    spdlog::info("g_appPathDir path = {}", g_appPathDir);

    auto consoleSink = std::make_shared<spdlog::sinks::stdout_color_sink_mt>(spdlog::color_mode::automatic);
    std::string logDir = CConfigure().getLogDir();
    auto fileSink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(logDir + "/rotating.log", 0x1000000, 60, false);
    auto logger = std::make_shared<spdlog::logger>("BexonService", spdlog::sinks_init_list{consoleSink, fileSink});
    consoleSink->set_level(spdlog::level::info);
    fileSink->set_level(spdlog::level::info);
    logger->set_level(spdlog::level::info);
    spdlog::set_default_logger(logger);

    spdlog::info("default logger log message {}", logDir);
    std::ostringstream tid;
    tid << std::this_thread::get_id();
    spdlog::info("BexonService started! thread id {}\n", tid.str());

    CMiscUtils::setThreadPriority(99);

    CConsoleParam param;
    param.process(argc, argv);

    CLibevent::getInstance()->run(9999, static_cast<uint32_t>(param.getPort()));

    std::this_thread::sleep_for(std::chrono::seconds(1));
    spdlog::info("BexonService exited!\n");
    // Nothing may write below the data folder once it is gone; a LAN retry
    // still waiting on a pool thread ends at once.
    CNetWorkConfig::Cancel();
    CCenterManager::stopWorkers();
    CConfigure::ClearLocalData();
    spdlog::default_logger()->flush();
    return 0;
}
