/*
 * Holds two settings behind one lock; a fresh object starts with the same values that SetDefault
 * restores: off, 0.2.
 */
#pragma once

#include "core/ReadWriteLock.h"

// Blackout switch and its fade time (seconds).
class CBlackout {
public:
    CBlackout() = default;

    void SetDefault();
    bool SetBlackoutOnOff(bool on);
    bool GetBlackoutOnOff();
    bool SetBlackoutFadeTime(double seconds);
    double GetBlackoutFadeTime();

private:
    CReadWriteLock m_lock;
    bool m_bBlackoutOnOff = false;
    double m_dFadeTime = 0.2;
};
