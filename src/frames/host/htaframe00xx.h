#pragma once

#include <cstdint>
#include <string>

#include "core/htaFrame.h"

// Network query 0x00EB: the processor's network identity in one 47-byte answer.
class CHostToArmFrame00eb00 : public CHostToArmFrame00 {
public:
    static constexpr size_t kAnswerSize = 47;

    explicit CHostToArmFrame00eb00(std::string name) : CHostToArmFrame00(std::move(name)) {}
    FrameList localProcess() override;
};

// Heartbeat echo 0x9999. The heartbeat is 8 bytes, shorter than a host
// header, so the class checks those 8 bytes itself instead of the header.
class CHostToArmFrame999900 : public CHostToArmFrame00 {
public:
    static constexpr size_t kHeartbeatSize = 8;

    explicit CHostToArmFrame999900(std::string name) : CHostToArmFrame00(std::move(name)) {}
    FrameList process() override;
    FrameList localProcess() override;
};

// Interface source 0x0082: who is on the sender's TCP connection.
class CHostToArmFrame008200 : public CHostToArmFrame00 {
public:
    explicit CHostToArmFrame008200(std::string name) : CHostToArmFrame00(std::move(name)) {}
    FrameList localProcess() override;
};

// Receiving-card tunnel 0x00CD: passes card bytes to the output ports and
// keeps the sender as the route of the cards' replies.
class CHostToArmFrame00cd00 : public CHostToArmFrame00 {
public:
    explicit CHostToArmFrame00cd00(std::string name) : CHostToArmFrame00(std::move(name)) {}
    FrameList localProcess() override;
};

// Receiving cards changed 0x0085: the detection thread detects again.
class CHostToArmFrame008500 : public CHostToArmFrame00 {
public:
    explicit CHostToArmFrame008500(std::string name) : CHostToArmFrame00(std::move(name)) {}
    FrameList localProcess() override;
};
