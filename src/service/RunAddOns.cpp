#include "service/RunAddOns.h"

#include <mutex>
#include <utility>

namespace {

std::mutex g_addOnsMutex;

SRunAddOns& addOns()
{
    static SRunAddOns installed;
    return installed;
}

// A copy of one member, so that it runs without the lock held.
std::function<void()> member(std::function<void()> SRunAddOns::*which)
{
    std::lock_guard<std::mutex> lock(g_addOnsMutex);
    return addOns().*which;
}

void run(std::function<void()> SRunAddOns::*which)
{
    if (const std::function<void()> call = member(which)) {
        call();
    }
}

}  // namespace

void setRunAddOns(SRunAddOns installed)
{
    std::lock_guard<std::mutex> lock(g_addOnsMutex);
    addOns() = std::move(installed);
}

namespace run_addons {
bool checkStart()
{
    std::function<bool()> check;
    {
        std::lock_guard<std::mutex> lock(g_addOnsMutex);
        check = addOns().checkStart;
    }
    return !check || check();
}
void beforeLoop() { run(&SRunAddOns::beforeLoop); }
void afterLoop() { run(&SRunAddOns::afterLoop); }
void onReady() { run(&SRunAddOns::onReady); }
void atStop() { run(&SRunAddOns::atStop); }
}  // namespace run_addons
