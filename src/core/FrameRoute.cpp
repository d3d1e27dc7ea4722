#include "core/FrameRoute.h"

#include <atomic>

namespace frameroute {

namespace {
std::atomic<IFrameRoute*> g_route{nullptr};
}

void install(IFrameRoute* route) { g_route = route; }

IFrameRoute* installed() { return g_route.load(); }

void sendFrame(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (IFrameRoute* route = g_route.load()) {
        route->setOutputFrame(wrapper);
    }
}

bool sendFrame(const std::shared_ptr<COutputBaseFrame>& frame)
{
    IFrameRoute* route = g_route.load();
    return route != nullptr && route->queueOutputFrame(frame);
}

void takeInputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (IFrameRoute* route = g_route.load()) {
        route->setInputFrame(wrapper);
    }
}

uint64_t timeStamp()
{
    IFrameRoute* route = g_route.load();
    return route != nullptr ? route->getTimeStamp() : 0;
}

}  // namespace frameroute
