#pragma once

#include <cstdint>
#include <memory>

#include "core/frameWrapper.h"

class COutputBaseFrame;

// The way of frames in both directions, installed by the service before the
// first frame. Until then a frame sent or taken is dropped and the time
// stamp reads 0.
class IFrameRoute {
public:
    virtual ~IFrameRoute() = default;
    virtual void setInputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) = 0;
    virtual void setOutputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) = 0;
    virtual void setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) = 0;
    // The same, telling whether the frame was queued; a route that cannot
    // tell answers true.
    virtual bool queueOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame)
    {
        setOutputFrame(frame);
        return true;
    }
    // Microseconds since the route was made.
    virtual uint64_t getTimeStamp() const = 0;
};

namespace frameroute {

// Null removes the route.
void install(IFrameRoute* route);
IFrameRoute* installed();

void sendFrame(const std::shared_ptr<_stFrameWrapper>& wrapper);
// False when the frame was not queued (no route, or dropped by it).
bool sendFrame(const std::shared_ptr<COutputBaseFrame>& frame);
void takeInputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper);
uint64_t timeStamp();

}  // namespace frameroute
