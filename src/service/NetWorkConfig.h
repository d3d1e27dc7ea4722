#pragma once

#include <chrono>
#include <functional>

// Applies the stored LAN settings through the processor's system.
class CNetWorkConfig {
public:
    // How often and how far apart ConfigLanIpAddressTry20s looks for the
    // media-player app after its first look.
    static constexpr int kAppPolls = 200;
    static constexpr std::chrono::milliseconds kAppPollInterval{100};

    // Once cancelled, or when a wait is ended by Cancel, a call does
    // nothing more: nothing is sent, the result is false and no error is
    // logged.
    static bool SetLanIpAddress(int wait);
    static bool ConfigLanIpAddressTry20s();
    // Ends the waits of a running retry early and stops every later
    // configuration (shut-down); Reset undoes it.
    static void Cancel();
    static void Reset();
    // Sleeps for the time unless cancelled; false when cancelled.
    static bool waitFor(std::chrono::milliseconds time);
    // Runs the action unless cancelled; a Cancel meanwhile waits until it
    // has run. False when cancelled.
    static bool unlessCancelled(const std::function<void()>& action);
    // The polls of ConfigLanIpAddressTry20s (kAppPolls, kAppPollInterval
    // until changed).
    static void SetAppPolls(int polls, std::chrono::milliseconds interval);
};
