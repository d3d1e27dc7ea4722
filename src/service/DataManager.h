#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/FrameRoute.h"
#include "core/frameWrapper.h"

class CAbstractParser;
class COutputBaseFrame;
class COutputManager;
class CDeviceSimulator;

// The one entry of frames in both directions.
class CDataManager : public IFrameRoute {
public:
    CDataManager();
    ~CDataManager() override;
    CDataManager(const CDataManager&) = delete;
    CDataManager& operator=(const CDataManager&) = delete;

    void setInputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override;
    CAbstractParser* getParser(const std::shared_ptr<_stFrameWrapper>& wrapper);
    void setOutputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override;
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) override;
    // Without an output manager the frame is dropped with a debug line.
    bool queueOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) override;
    // Where output frames go; null takes it away, after any send in
    // progress has left it.
    void setOutputManager(COutputManager* manager);
    uint64_t getTimeStamp() const override;
    CDeviceSimulator* getSimulator(int kind);
    void lockOtherIOForSomeTime() {}
    void releaseParser();

private:
    std::mutex m_mutex;
    COutputManager* m_outputManager = nullptr;
    std::chrono::steady_clock::time_point m_created;
};
