#pragma once

#include <string>

#include "core/htaFrame.h"

// Host command 0x0002, sub-command 0: one pack of a desktop application
// request. Served only once the device parameters are loaded; the pack goes
// on to the request reassembly, which answers on its own.
class CHostToArmFrame000200 : public CHostToArmFrame00 {
public:
    explicit CHostToArmFrame000200(std::string name) : CHostToArmFrame00(std::move(name)) {}
    ~CHostToArmFrame000200() override = default;

    bool isReady() override;
    FrameList localProcess() override;
};
