#include "core/LeastFormCalls.h"

#include <mutex>

#include <spdlog/spdlog.h>

namespace leastformcalls {

namespace {
constexpr size_t kLeastFormRecordLimit = 8192;

struct SLeastFormRecord {
    std::mutex mutex;
    std::vector<SLeastFormCall> calls;
};

SLeastFormRecord& leastFormRecord()
{
    static SLeastFormRecord record;
    return record;
}
} // namespace

std::vector<SLeastFormCall> calls()
{
    SLeastFormRecord& record = leastFormRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    return record.calls;
}

void clear()
{
    SLeastFormRecord& record = leastFormRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    record.calls.clear();
}

void record(std::string name, std::vector<std::string> args)
{
    spdlog::debug("CArmToFpgaFrame/{} recorded, no frame built", name);
    SLeastFormRecord& record = leastFormRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    // Reports call some builders every second: keep the newest calls only.
    if (record.calls.size() >= kLeastFormRecordLimit) {
        record.calls.erase(record.calls.begin(), record.calls.begin() + kLeastFormRecordLimit / 2);
    }
    record.calls.push_back({std::move(name), std::move(args)});
}

}  // namespace leastformcalls
