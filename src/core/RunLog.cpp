/*
 * One mutex guards the sink and stays held while a line is written, so a sink must not call back
 * into these functions.
 */
#include "core/RunLog.h"

#include <mutex>

namespace runlog {

namespace {
std::mutex g_mutex;
Sink g_sink;
}  // namespace

void install(Sink sink)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

bool isInstalled()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return static_cast<bool>(g_sink);
}

void write(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_sink) {
        g_sink(line);
    }
}

}  // namespace runlog
