#include "service/BexonService.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include "core/AsyncLog.h"
#include "core/CharConvert.h"
#include "service/CenterManager.h"
#include "core/ConsoleParam.h"
#include "core/MiscUtils.h"
#include "core/configure.h"
#include "service/libevent.h"
#include "frames/host/htaframe0002.h"
#include "core/networkUtils.h"
#include "service/NetWorkConfig.h"
#include "service/RunAddOns.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "platform/Platform.h"

std::shared_ptr<spdlog::logger> createServiceLogger(const std::string& logDir)
{
    auto consoleSink = CAsyncLog::makeConsoleSink();
    auto fileSink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(logDir + "/rotating.log", 0x1000000, 60, false);
    auto logger = CAsyncLog::makeLogger("BexonService", {consoleSink, fileSink});
    consoleSink->set_level(spdlog::level::info);
    fileSink->set_level(spdlog::level::info);
    logger->set_level(spdlog::level::info);
    return logger;
}

namespace {

// Ends a run that stopped before its loop: the data folder goes, and what
// was logged is written out.
int stopBeforeLoop()
{
    CConfigure::ClearLocalData();
    CAsyncLog::flush();
    return 1;
}

}  // namespace

int bexonServiceMain(int argc, char** argv)
{
    // First, before any thread: every thread started later inherits the mask.
    CLibevent::catchEarlyInterrupt();
    platform::RunShellCommand("mount -o rw,remount /dev/root /");

    std::string argv0 = (argc > 0 && argv[0] != nullptr) ? argv[0] : "";
    auto slash = argv0.rfind('/');
    g_appPathDir = slash == std::string::npos ? std::string() : argv0.substr(0, slash + 1);
    spdlog::info("g_appPathDir path = {}", g_appPathDir);

    // The processor id names the data folder: a bad fixed one stops the start
    // before any folder is made.
    if (const char* id = std::getenv("BEXON_PROCESSOR_ID"); !CConfigure::processorIdSetting(id)) {
        spdlog::error("BEXON_PROCESSOR_ID \"{}\" is no processor id: 35 characters, upper-case hexadecimal digits "
                      "in groups of 8, 4, 4 and 16 joined by hyphens (as "
                      "E4F8FE5F-5188-4933-B6450699940B9F58), not all zero; the service does not start",
                      CCharConvert::MendUtf8(std::string(id).substr(0, 64)));
        CAsyncLog::flush();
        return 1;
    }
    std::string logDir = CConfigure().getLogDir();
    std::shared_ptr<spdlog::logger> logger;
    try {
        logger = createServiceLogger(logDir);
    } catch (const std::exception& e) {
        // Still the library's console logger.
        spdlog::error("The log folder {} cannot be written: {}", logDir, e.what());
        return stopBeforeLoop();
    }
    spdlog::set_default_logger(logger);

    spdlog::info("default logger log message {}", logDir);
    std::ostringstream tid;
    tid << std::this_thread::get_id();
    spdlog::info("BexonService started! thread id {}\n", tid.str());

    CMiscUtils::setThreadPriority(99);

    CConsoleParam param;
    param.process(argc, argv);
    if (!param.isPortInRange()) {
        spdlog::error("UDP port {} on the command line is out of range (0 to 65535)", param.getPort());
        return stopBeforeLoop();
    }
    // A start project is checked before the loop: a bad one stops the start.
    if (const char* project = std::getenv("BEXON_START_PROJECT"); project != nullptr && *project != '\0' &&
        !CMiravoBase::getInstance()->getHelper()->SetStartProject(project)) {
        // Its folder below the simulator root goes with it.
        CMiravoBase::releaseInstance();
        return stopBeforeLoop();
    }
    // What the executable adds may stop the start too (a token file that
    // cannot be written).
    if (!run_addons::checkStart()) {
        CMiravoBase::releaseInstance();
        return stopBeforeLoop();
    }

    // An interrupt ends the request, push and output threads' passes while
    // the loop still runs: what they hold is dropped at once, what is in
    // flight still leaves. After any other end of the loop, the output
    // threads end right after it.
    CLibevent::setInterruptHook([] { CCenterManager::interrupt(); });
    // The inspector and the hardware events, when the executable added them.
    run_addons::beforeLoop();
    CLibevent::getInstance()->run(9999, static_cast<uint32_t>(param.getPort()));
    // What reads the models and the output ends before they do.
    run_addons::afterLoop();
    // The parameter initialisation counts them when it marks the device
    // ready; a run that never got there says so here.
    if (const uint64_t dropped = CHostToArmFrame000200::takeDroppedBeforeReady()) {
        spdlog::info("{} request frames dropped: the device parameters were never ready", dropped);
    }
    run_addons::atStop();
    CCenterManager::stopOutput();

    std::this_thread::sleep_for(std::chrono::seconds(1));
    spdlog::info("BexonService exited!\n");
    // Nothing may write below the data folder once it is gone; a LAN retry
    // still waiting on a pool thread ends at once.
    CNetWorkConfig::Cancel();
    CCenterManager::stopWorkers();
    CConfigure::ClearLocalData();
    // Its threads are joined: the dispatcher goes last, shutting protobuf
    // down and removing this run's simulator folder.
    CMiravoBase::releaseInstance();
    CAsyncLog::flush();
    return 0;
}
