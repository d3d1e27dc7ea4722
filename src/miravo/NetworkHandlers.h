#pragma once

#include "miravo/CMiravoBase.h"

// Handlers of the video network (5,10,x) and failover (5,11,x) requests of
// the current project. Each parses its message (the parse result is not
// tested, so what did not parse keeps its default), builds the request
// records and calls one operation of the helper.
namespace network {

using Handler = void(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);

Handler BitDepth;
Handler AdditionalVideoDelay;
Handler GenlockSource;
Handler PhaseOffset;
Handler FramerateMulti;
// At most ten frames; the frame type follows is_support_image.
Handler FrameMultiplexing;
Handler Shuttersync;
Handler GenLockFrameMulti;
Handler LowLatency;
Handler VirtualPixels;
// Missing eye priorities read as 0.
Handler Info3D;
// Exactly one image_datas element, else op_result 0 and no operation.
Handler FrameImage;
Handler FailOverRole;
Handler FailOverBehavior;
Handler NetportBackup;
Handler ForbiddenVSyncSwitch;
Handler FiberBackup;

}  // namespace network
