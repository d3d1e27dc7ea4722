#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/frameWrapper.h"
#include "frames/output/CompositeFrame.h"

class CBaseOutputThread;

using OutputWrapperList = std::vector<std::shared_ptr<_stFrameWrapper>>;

// Unit of the output queues: one or more envelopes, sent through an output
// thread, with the composite record of the operation it belongs to.
class COutputBaseFrame {
public:
    COutputBaseFrame();
    virtual ~COutputBaseFrame() = default;
    COutputBaseFrame(const COutputBaseFrame&) = delete;
    COutputBaseFrame& operator=(const COutputBaseFrame&) = delete;

    virtual void send(CBaseOutputThread* thread) = 0;
    // Every envelope the frame carries, in sending order.
    virtual OutputWrapperList getFrameWrappers() = 0;
    // The envelope that answers for the frame.
    virtual std::shared_ptr<_stFrameWrapper> getFrameWrapper() = 0;
    virtual std::string getDebugString() const { return {}; }
    virtual bool isValid() { return true; }
    virtual std::string toString() const = 0;
    virtual int channelType() const = 0;
    virtual int interval() const = 0;
    virtual int ctlType() const = 0;
    virtual int priority() const = 0;
    virtual int slot() const = 0;
    // Low 32 bits of the output sequence number.
    virtual int32_t timeStamp() const = 0;
    virtual int boardType() const = 0;
    virtual std::string frameKey() const = 0;
    virtual bool IsNeedCalProgress() const = 0;
    virtual void calProgress(float fraction) const = 0;
    virtual unsigned int getSendProgress() const = 0;
    virtual std::shared_ptr<CCompostieBaseFrame> getCpFrame() const = 0;

    // The name of the frame's class.
    virtual const std::string& getName() const { return m_baseName; }

    void setCpFrame(const std::shared_ptr<CCompostieBaseFrame>& record);
    void setCpFrameType(_eFrameCompositeType type);
    _eFrameCompositeType getCpFrameType() const;
    bool IsFilterType() const;
    bool IsCpTypeInCompatibleWithCDAutoCard() const;
    tagSNetportAreaAndLayoutParam GetNetportAreaAndLayoutParam() const;
    void FitledWay(OutputFrameList& frames, OutputSlotQueues& queues) const;
    // A frame tunnelled to the receiving cards.
    bool IsCtlTypeInCompatibleWithCDAutoCard() const { return ctlType() == FrameControlType_TRANSPARENT_RCV; }
    bool IsFrameInCompatibleWithCDAutoCard() const { return IsCtlTypeInCompatibleWithCDAutoCard(); }
    // Older submitted first.
    static bool spValueCmp(const OutputFramePtr& a, const OutputFramePtr& b);

protected:
    // The bodies the subclasses answer with: the frame's own record.
    bool recordNeedsProgress() const;
    void recordProgress(float fraction) const;
    unsigned int recordSendProgress() const;

private:
    std::string m_baseName = "COutputBaseFrame";
    std::shared_ptr<CCompostieBaseFrame> m_cpFrame;
};

// One envelope.
class COutputRawFrame : public COutputBaseFrame {
public:
    COutputRawFrame();
    explicit COutputRawFrame(const std::shared_ptr<_stFrameWrapper>& wrapper);

    void send(CBaseOutputThread* thread) override;
    OutputWrapperList getFrameWrappers() override { return {m_wrapper}; }
    std::shared_ptr<_stFrameWrapper> getFrameWrapper() override { return m_wrapper; }
    std::string toString() const override;
    int channelType() const override { return m_wrapper ? m_wrapper->channelType : FrameChannelType_UNKNOW; }
    int interval() const override { return m_wrapper ? static_cast<int>(m_wrapper->interval) : 0; }
    int ctlType() const override { return m_wrapper ? m_wrapper->controlType : FrameControlType_UNKNOWN; }
    int priority() const override { return m_wrapper ? m_wrapper->priority : 1; }
    int slot() const override { return m_wrapper ? m_wrapper->slot : 0; }
    int32_t timeStamp() const override { return m_wrapper ? static_cast<int32_t>(m_wrapper->tm) : 0; }
    int boardType() const override { return m_wrapper ? m_wrapper->boardType : 0; }
    std::string frameKey() const override { return m_wrapper ? m_wrapper->info : std::string(); }
    bool IsNeedCalProgress() const override { return recordNeedsProgress(); }
    void calProgress(float fraction) const override { recordProgress(fraction); }
    unsigned int getSendProgress() const override { return recordSendProgress(); }
    std::shared_ptr<CCompostieBaseFrame> getCpFrame() const override;
    const std::string& getName() const override { return m_name; }

private:
    std::shared_ptr<_stFrameWrapper> m_wrapper;
    std::string m_name = "COutputRawFrame";
};

// A frame of frames: the accessors answer for its front frame, the first
// frame it was built with, which stays after the frames have left.
class COutputBatchFrame : public COutputBaseFrame {
public:
    std::shared_ptr<_stFrameWrapper> getFrameWrapper() override
    {
        return m_front ? m_front->getFrameWrapper() : nullptr;
    }
    int channelType() const override { return m_front ? m_front->channelType() : FrameChannelType_UNKNOW; }
    int interval() const override { return m_front ? m_front->interval() : 0; }
    int ctlType() const override { return m_front ? m_front->ctlType() : FrameControlType_UNKNOWN; }
    int priority() const override { return m_front ? m_front->priority() : 1; }
    int slot() const override { return m_front ? m_front->slot() : 0; }
    int32_t timeStamp() const override { return m_front ? m_front->timeStamp() : 0; }
    int boardType() const override { return m_front ? m_front->boardType() : 0; }
    std::string frameKey() const override { return m_front ? m_front->frameKey() : std::string(); }

protected:
    OutputFramePtr m_front;
};

// Frames sent strictly one after another; the accessors answer for the
// first frame it was built with.
class COutputSerialFrame : public COutputBatchFrame {
public:
    explicit COutputSerialFrame(const std::vector<OutputFramePtr>& frames);
    explicit COutputSerialFrame(const OutputFrameList& frames);
    // Each envelope in a new raw frame; empty envelopes are left out.
    explicit COutputSerialFrame(const OutputWrapperList& wrappers);

    void send(CBaseOutputThread* thread) override;
    OutputWrapperList getFrameWrappers() override;
    std::string getDebugString() const override;
    std::string toString() const override;
    bool IsNeedCalProgress() const override { return recordNeedsProgress(); }
    void calProgress(float fraction) const override { recordProgress(fraction); }
    unsigned int getSendProgress() const override { return recordSendProgress(); }
    std::shared_ptr<CCompostieBaseFrame> getCpFrame() const override;
    const std::string& getName() const override { return m_name; }

    // Appends a frame; the front frame stays.
    void addOutputFrame(const OutputFramePtr& frame);
    // Frames not sent yet.
    size_t frameCount() const { return m_frames.size(); }

private:
    OutputFrameList m_frames;
    std::string m_name = "COutputSerialFrame";
};

// The oldest frame of every board slot side by side, pass after pass.
class COutputParallelFrame : public COutputBatchFrame {
public:
    explicit COutputParallelFrame(const OutputSlotQueues& queues);
    // Each envelope in a new raw frame, under its board type and slot.
    explicit COutputParallelFrame(const OutputWrapperList& wrappers);

    void send(CBaseOutputThread* thread) override;
    OutputWrapperList getFrameWrappers() override;
    std::string getDebugString() const override;
    std::string toString() const override;
    // Progress is the front frame's.
    bool IsNeedCalProgress() const override { return m_front && m_front->IsNeedCalProgress(); }
    void calProgress(float fraction) const override
    {
        if (m_front) {
            m_front->calProgress(fraction);
        }
    }
    unsigned int getSendProgress() const override { return m_front ? m_front->getSendProgress() : 0; }
    std::shared_ptr<CCompostieBaseFrame> getCpFrame() const override;
    const std::string& getName() const override { return m_name; }

    // The frames of one pass: per board type, the slot fronts oldest first,
    // up to the first one for all slots (0xFFFF), which goes only alone.
    OutputFrameList getSlotFront() const;
    static OutputFrameList getTimeFiltered(CBaseOutputThread* thread, const OutputFrameList& frames);
    void removeSent(const OutputFrameList& done);
    bool isEmpty() const;

private:
    OutputSlotQueues m_queues;
    std::string m_name = "COutputParallelFrame";
};
