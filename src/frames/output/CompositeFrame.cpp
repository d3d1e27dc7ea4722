#include "frames/output/CompositeFrame.h"

#include <algorithm>
#include <map>

#include <spdlog/spdlog.h>

#include "frames/output/OutputFrames.h"

namespace {

// The slot-queue list of a frame's board type and slot, made when missing.
OutputFrameList& slotListOf(OutputSlotQueues& queues, const OutputFramePtr& frame)
{
    return queues[static_cast<uint8_t>(frame->boardType())][static_cast<uint16_t>(frame->slot())];
}

int16_t g_lastSaveParamLogged = 0;
int16_t g_lastSaveCabinetLogged = 0;
int16_t g_lastUpgradeLogged = 0;

} // namespace

CCompostieBaseFrame::CCompostieBaseFrame(_eFrameCompositeType type) : m_type(type) {}

bool CCompostieBaseFrame::IsFilterType() { return GetFrameCompositeType() != FrameCompositeType_None; }

bool CCompostieBaseFrame::IsCompositeTypeInCompatibleWithCDAutoCard() { return false; }

tagSNetportAreaAndLayoutParam CCompostieBaseFrame::GetNetportAreaAndLayoutParam() { return {}; }

void CCompostieBaseFrame::removeByKey(OutputFrameList& list, const OutputFramePtr& frame)
{
    const std::string key = frame->frameKey();
    auto it = std::find_if(list.begin(), list.end(), [&key](const OutputFramePtr& f) { return f->frameKey() == key; });
    if (it != list.end()) {
        list.erase(it);
    }
}

void CCompostieBaseFrame::FitledWay(OutputFrameList& frames, OutputSlotQueues& queues)
{
    if (frames.empty()) {
        return;
    }
    const OutputFramePtr newest = frames.back();
    frames.pop_back();
    // Only frames for the newest frame's board and slot are superseded: a
    // batch for another board still has to reach it, and stays tracked.
    const auto type = static_cast<uint8_t>(newest->boardType());
    const auto slot = static_cast<uint16_t>(newest->slot());
    OutputFrameList& queue = queues[type][slot];
    OutputFrameList kept;
    for (const auto& frame : frames) {
        if (static_cast<uint8_t>(frame->boardType()) == type && static_cast<uint16_t>(frame->slot()) == slot) {
            removeByKey(queue, frame);
        } else {
            kept.push_back(frame);
        }
    }
    frames = std::move(kept);
    frames.push_back(newest);
}

bool CCompostieBaseFrame::IsNeedCalProgress() { return false; }

void CCompostieBaseFrame::calProgress(float fraction)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const float percent = std::min(100.0f, fraction * 100.0f);
    m_sendProgress = percent > 0.0f ? static_cast<uint16_t>(percent) : 0;
}

unsigned int CCompostieBaseFrame::getSendProgress()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sendProgress;
}

void CCompostieBaseFrame::SetFrameCompositeType(_eFrameCompositeType type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_type = type;
}

_eFrameCompositeType CCompostieBaseFrame::GetFrameCompositeType()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_type;
}

void CCompostieBaseFrame::autoToSendProgress(const std::shared_ptr<CCompostieBaseFrame>& record)
{
    if (record) {
        record->timeToSendProgress();
    }
}

CLayerScaleCPFrame::CLayerScaleCPFrame() { SetFrameCompositeType(FrameCompositeType_LayerScale); }

CNetPortAreaAndLayoutCPFrame::CNetPortAreaAndLayoutCPFrame()
{
    SetFrameCompositeType(FrameCompositeType_NetportAreaAndLayout);
}

tagSNetportAreaAndLayoutParam CNetPortAreaAndLayoutCPFrame::GetNetportAreaAndLayoutParam()
{
    std::lock_guard<std::mutex> lock(m_paramMutex);
    return m_param;
}

void CNetPortAreaAndLayoutCPFrame::SetNetportAreaAndLayoutParam(const tagSNetportAreaAndLayoutParam& param)
{
    std::lock_guard<std::mutex> lock(m_paramMutex);
    m_param = param;
}

void CNetPortAreaAndLayoutCPFrame::FitledWay(OutputFrameList& frames, OutputSlotQueues& queues)
{
    std::map<const COutputBaseFrame*, std::pair<OutputFramePtr, tagSNetportAreaAndLayoutParam>> seen;
    OutputFrameList superseded;
    for (const auto& frame : frames) {
        tagSNetportAreaAndLayoutParam param = frame->GetNetportAreaAndLayoutParam();
        for (auto it = seen.begin(); it != seen.end(); ++it) {
            if (it->second.second == param) {
                superseded.push_back(it->second.first);
                seen.erase(it);
                break;
            }
        }
        seen[frame.get()] = {frame, std::move(param)};
    }
    if (superseded.empty()) {
        return;
    }
    OutputFrameList& queue = slotListOf(queues, superseded.front());
    for (const auto& frame : superseded) {
        removeByKey(queue, frame);
    }
    for (const auto& frame : superseded) {
        removeByKey(frames, frame);
    }
}

CLoggedProgressCPFrame::CLoggedProgressCPFrame(_eFrameCompositeType type, const char* name, int taskType,
                                               int16_t& lastLogged)
    : m_name(name), m_taskType(taskType), m_lastLogged(lastLogged)
{
    SetFrameCompositeType(type);
}

void CLoggedProgressCPFrame::calProgress(float fraction)
{
    const auto percent = static_cast<int16_t>(fraction * 100.0f);
    if (percent != m_lastLogged) {
        spdlog::info("{}/{}: progressInfo.eType = {},progressInfo.eStatus = {},progressInfo.iValue = {}", m_name,
                     "calProgress", m_taskType, 0, percent);
        m_lastLogged = percent;
    }
    CCompostieBaseFrame::calProgress(fraction);
}

CSaveRcvCardParamCPFrame::CSaveRcvCardParamCPFrame()
    : CLoggedProgressCPFrame(FrameCompositeType_SaveRcvCardParam, "CSaveRcvCardParamCPFrame", 2, g_lastSaveParamLogged)
{
}

CSaveRcvCardCabinetAndMuduleParamCPFrame::CSaveRcvCardCabinetAndMuduleParamCPFrame()
    : CLoggedProgressCPFrame(FrameCompositeType_SaveRcvCardCabinetAndModuleParam,
                             "CSaveRcvCardCabinetAndMuduleParamCPFrame", 2, g_lastSaveCabinetLogged)
{
}

CRcvCardTrimmingDeltaCPFrame::CRcvCardTrimmingDeltaCPFrame()
{
    SetFrameCompositeType(FrameCompositeType_RcvCardTrimmingDelta);
}

CRcvCardUpgradeCPFrame::CRcvCardUpgradeCPFrame()
    : CLoggedProgressCPFrame(FrameCompositeType_RcvCardUpgrade, "CRcvCardUpgradeCPFrame", 4, g_lastUpgradeLogged)
{
}
