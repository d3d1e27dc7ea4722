#pragma once

class CMiscUtils {
public:
    // FIFO real-time policy at the priority for the calling thread.
    static void setThreadPriority(int priority);
};
