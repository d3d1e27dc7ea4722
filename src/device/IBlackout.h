/*
 * Abstract setter and getter pairs; the fade time is a double in seconds, so fractions can be
 * passed.
 */
#pragma once

// Blackout switch and fade time.
class IBlackout {
public:
    virtual bool SetBlackoutOnOff(bool on) = 0;
    virtual bool GetBlackoutOnOff() = 0;
    virtual bool SetBlackoutFadeTime(double seconds) = 0;
    virtual double GetBlackoutFadeTime() = 0;

protected:
    ~IBlackout() = default;
};
