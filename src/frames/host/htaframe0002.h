#pragma once

#include <cstdint>
#include <string>

#include "core/htaFrame.h"

// Host command 0x0002, sub-command 0: one pack of a desktop application
// request. Served only once the device parameters are loaded; the pack goes
// on to the request reassembly, which answers on its own. A pack that comes
// before is dropped unanswered, and counted: whoever marks the parameters
// ready takes the count for its one log line.
class CHostToArmFrame000200 : public CHostToArmFrame00 {
public:
    explicit CHostToArmFrame000200(std::string name) : CHostToArmFrame00(std::move(name)) {}
    ~CHostToArmFrame000200() override = default;

    // True once the device parameters are ready; else false, and the
    // pack is counted among those dropped before they were.
    bool isReady() override;
    FrameList localProcess() override;

    // The packs dropped for want of the device parameters since the last
    // call, and none counted from then on. A pack is either counted before
    // a call that follows the parameters being marked ready, or found
    // ready: none is lost between the two.
    static uint64_t takeDroppedBeforeReady();
};
