#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frames/output/OutputThread.h"

// The one scheduler of outgoing frames: picks the output thread by channel
// type, stamps every envelope with the output sequence number and the time,
// completes the transport's fields and queues the frame.
class COutputManager {
public:
    COutputManager();
    virtual ~COutputManager();
    COutputManager(const COutputManager&) = delete;
    COutputManager& operator=(const COutputManager&) = delete;

    // False when the frame was dropped: no thread for its channel, refused
    // during a front-panel upgrade, or past its queue's byte bound.
    bool setOutputBaseFrame(const OutputFramePtr& frame);
    // Null, with a critical line, for a channel type without a thread.
    CBaseOutputThread* getOutputThread(int channelType);
    CBaseOutputThread* getOutputThread(const OutputFramePtr& frame);
    bool isOutputFrameThrough(const OutputFramePtr& frame);
    void updateOutputFrameTimeStamp(const std::shared_ptr<_stFrameWrapper>& wrapper);
    void updateOutputFrameInterface(const std::shared_ptr<_stFrameWrapper>& wrapper);
    void updateOutputFrameControlType(const std::shared_ptr<_stFrameWrapper>& wrapper);
    int getOthToRcvMode();
    // Ends every output thread; frames queued afterwards are not sent.
    void releaseThreads();

    // Bytes each output queue holds (queued or in the pass being sent):
    // "host", "fpga_lan", "fpga_spi". Any thread.
    std::vector<std::pair<std::string, uint64_t>> queueDepths() const;

    // The next sequence number to stamp; process-wide.
    static uint64_t nextSequence();

private:
    std::vector<std::unique_ptr<CBaseOutputThread>> m_threads;
    std::map<int, CBaseOutputThread*> m_channelMap;
    std::string m_name = "COutputManager";
};
