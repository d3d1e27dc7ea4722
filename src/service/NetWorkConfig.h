#pragma once

#include <chrono>

// Applies the stored LAN settings through the processor's system.
class CNetWorkConfig {
public:
    // A wait ended by Cancel ends the call: nothing is sent, the result is
    // false and no error is logged.
    static bool SetLanIpAddress(int wait);
    static bool ConfigLanIpAddressTry20s();
    // Ends the waits of a running retry early (shut-down); Reset undoes it.
    static void Cancel();
    static void Reset();
    // Sleeps for the time unless cancelled; false when cancelled.
    static bool waitFor(std::chrono::milliseconds time);
};
