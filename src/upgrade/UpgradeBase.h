#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "core/BaseEvent.h"

// One upgrade job, run on a pool thread by the upgrade worker; the interface
// the pool and the upgrade manager use. It holds no data of its own.
class CUpgradeBase : public CBaseEvent {
public:
    CUpgradeBase(_tagAppEventType type, CEventCreator* creator) : CBaseEvent(type, creator) {}
    ~CUpgradeBase() override = default;

    // The job's work.
    virtual void upgrade() = 0;
    // Whether the job writes to the front panel now.
    virtual bool isFrontPanelUpgrading() = 0;
    // Progress in hundredths of a percent (0 to 10000).
    virtual bool setUpgradePercent(unsigned int percent) = 0;
    virtual bool setUpgradeResult(unsigned char result) = 0;
    // Reports the job's progress and result to the desktop application.
    virtual void sendStatusMiravo() = 0;
    // The time budget for length bytes of program data.
    virtual void updateUpgradeTime(unsigned int length) = 0;
    // Locks or unlocks the unit the job writes to.
    virtual void lockIO(bool lock) = 0;
};

// Root of the package readers; their owners reach a reader's operations
// through a checked cast.
class CFwUnpackBase {
public:
    virtual ~CFwUnpackBase() = default;
};

// The one sleep through which every wait of a job goes; tests replace it.
class CJobSleep {
public:
    using Sleep = std::function<void(std::chrono::microseconds)>;

    void setSleep(Sleep sleep) { m_sleep = std::move(sleep); }

protected:
    void sleepFor(std::chrono::microseconds duration) const
    {
        if (m_sleep) {
            m_sleep(duration);
        } else {
            std::this_thread::sleep_for(duration);
        }
    }

private:
    Sleep m_sleep;
};
