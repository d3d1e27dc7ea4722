#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class COutputBaseFrame;

// Kind of long operation a batch of output frames belongs to.
enum _eFrameCompositeType : int32_t {
    FrameCompositeType_None = 0,
    FrameCompositeType_LayerScale = 1,
    FrameCompositeType_RcvCardRealTimeColor = 2,
    FrameCompositeType_NetportAreaAndLayout = 3,
    FrameCompositeType_SaveRcvCardParam = 4,
    FrameCompositeType_SaveRcvCardCabinetAndModuleParam = 5,
    FrameCompositeType_RcvCardTrimmingDelta = 6,
    FrameCompositeType_RcvCardRealTimeColorSpace = 7,
    FrameCompositeType_RcvCardUpgrade = 8,
};

// What one batched net-port area and layout send covers: the sender's flag
// word and its port list (the single entry 0xFFFF for all ports). Equal when
// both words and both lists (in order) are equal.
struct tagSNetportAreaAndLayoutParam {
    uint32_t word = 0;
    std::vector<uint16_t> ports;

    bool operator==(const tagSNetportAreaAndLayoutParam& other) const = default;
};

using OutputFramePtr = std::shared_ptr<COutputBaseFrame>;
using OutputFrameList = std::list<OutputFramePtr>;
// Frames waiting per board type (low 8 bits) and slot, each list in sending order.
using OutputSlotQueues = std::map<uint8_t, std::map<uint16_t, OutputFrameList>>;

// Whether any list holds a frame: an entry with an empty list counts as none.
inline bool holdsFrames(const OutputSlotQueues& queues)
{
    for (const auto& [type, slots] : queues) {
        for (const auto& [slot, frames] : slots) {
            if (!frames.empty()) {
                return true;
            }
        }
    }
    return false;
}

// The record that ties the frames of one long operation together: its
// kind, how newer batches supersede queued ones, whether it disturbs the
// receiving cards' automatic detection and its send progress.
class CCompostieBaseFrame {
public:
    explicit CCompostieBaseFrame(_eFrameCompositeType type = FrameCompositeType_None);
    virtual ~CCompostieBaseFrame() = default;
    CCompostieBaseFrame(const CCompostieBaseFrame&) = delete;
    CCompostieBaseFrame& operator=(const CCompostieBaseFrame&) = delete;

    virtual bool IsFilterType();
    virtual bool IsCompositeTypeInCompatibleWithCDAutoCard();
    virtual tagSNetportAreaAndLayoutParam GetNetportAreaAndLayoutParam();
    // Drops from the slot queues the frames of the list that the newest one
    // supersedes, and leaves the list with the frames still tracked.
    virtual void FitledWay(OutputFrameList& frames, OutputSlotQueues& queues);
    virtual bool IsNeedCalProgress();
    // Stores min(100, fraction x 100), truncated.
    virtual void calProgress(float fraction);
    virtual unsigned int getSendProgress();
    virtual void timeToSendProgress() {}

    void SetFrameCompositeType(_eFrameCompositeType type);
    _eFrameCompositeType GetFrameCompositeType();
    bool GetAutoSendProgressThreadStart() const { return m_autoProgress.load(); }
    void SetAutoSendProgressThreadStart() { m_autoProgress.store(true); }
    static void autoToSendProgress(const std::shared_ptr<CCompostieBaseFrame>& record);

protected:
    // Removes from the list the first frame whose key equals the frame's.
    static void removeByKey(OutputFrameList& list, const OutputFramePtr& frame);

private:
    _eFrameCompositeType m_type;
    uint16_t m_sendProgress = 0;
    std::atomic<bool> m_autoProgress{false};
    std::mutex m_mutex;
};

class CLayerScaleCPFrame : public CCompostieBaseFrame {
public:
    CLayerScaleCPFrame();
    bool IsNeedCalProgress() override { return true; }
};

class CNetPortAreaAndLayoutCPFrame : public CCompostieBaseFrame {
public:
    CNetPortAreaAndLayoutCPFrame();
    bool IsCompositeTypeInCompatibleWithCDAutoCard() override { return true; }
    tagSNetportAreaAndLayoutParam GetNetportAreaAndLayoutParam() override;
    // The newest frame of equal parameters supersedes the older ones.
    void FitledWay(OutputFrameList& frames, OutputSlotQueues& queues) override;
    bool IsNeedCalProgress() override { return true; }
    void SetNetportAreaAndLayoutParam(const tagSNetportAreaAndLayoutParam& param);

private:
    tagSNetportAreaAndLayoutParam m_param;
    std::mutex m_paramMutex;
};

// Records whose progress is also logged, once per change of percentage.
class CLoggedProgressCPFrame : public CCompostieBaseFrame {
public:
    void calProgress(float fraction) override;

protected:
    CLoggedProgressCPFrame(_eFrameCompositeType type, const char* name, int taskType, int16_t& lastLogged);

private:
    const char* m_name;
    int m_taskType;
    int16_t& m_lastLogged;
};

class CSaveRcvCardParamCPFrame : public CLoggedProgressCPFrame {
public:
    CSaveRcvCardParamCPFrame();
    bool IsCompositeTypeInCompatibleWithCDAutoCard() override { return true; }
    bool IsNeedCalProgress() override { return true; }
};

class CSaveRcvCardCabinetAndMuduleParamCPFrame : public CLoggedProgressCPFrame {
public:
    CSaveRcvCardCabinetAndMuduleParamCPFrame();
    bool IsCompositeTypeInCompatibleWithCDAutoCard() override { return true; }
    bool IsNeedCalProgress() override { return true; }
};

class CRcvCardTrimmingDeltaCPFrame : public CCompostieBaseFrame {
public:
    CRcvCardTrimmingDeltaCPFrame();
    bool IsCompositeTypeInCompatibleWithCDAutoCard() override { return true; }
};

class CRcvCardUpgradeCPFrame : public CLoggedProgressCPFrame {
public:
    CRcvCardUpgradeCPFrame();
    bool IsCompositeTypeInCompatibleWithCDAutoCard() override { return true; }
    bool IsNeedCalProgress() override { return true; }
};
