// Video network, sync and failover settings of the current project, and the
// application's view of the canvas. They change the device model only; the
// genlock source also sets two run-time values and reports their changes.
#include <cmath>

#include "device/CDeviceBase.h"
#include "device/CFailover.h"
#include "device/CViewParam.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CmiravoOptLog.h"
#include "miravo/miravoToHost.h"

namespace {

// The vsync rate the processor runs at for a source rate: taken in single
// precision, and 60 Hz for anything below 10 Hz (or not a number).
double vsyncRate(double rate)
{
    const float narrowed = static_cast<float>(rate);
    if (!std::isfinite(narrowed) || narrowed < 10.0f) {
        return 60.0;
    }
    return static_cast<double>(narrowed);
}

// A scaled request value divided in single precision, widened again.
double singlePrecisionQuotient(int value, float divisor)
{
    return static_cast<double>(static_cast<float>(value) / divisor);
}

// Fibres without a primary name this mask.
const SOutputMask kNoFiber{0, 0, 0, -1};

}  // namespace

bool CMiravoHelper::SetVideoNetworkBitDepth(int depth)
{
    m_optLog->operation(m_className, "SetVideoNetworkBitDepth");
    m_pDeviceBase->SetVideoNetworkBitDepth(static_cast<ENetworkBitDepth>(depth));
    return true;
}

bool CMiravoHelper::SetAdditionalVideoDelay(int delay)
{
    m_optLog->operation(m_className, "SetAdditionalVideoDelay");
    m_pDeviceBase->SetAdditionalVideoDelay(delay);
    return true;
}

bool CMiravoHelper::SetGenlockSource(int source, int slot, int boardType, int sameBoardIndex, int signalIndex,
                                     int signalType, int internalFrameRate)
{
    m_optLog->operation(m_className, "SetGenlockSource");
    SGenlockSource genlock;
    genlock.source = source;
    genlock.signal = SSignalMask{slot, boardType, sameBoardIndex, signalIndex, signalType};
    genlock.frameRate = internalFrameRate / 1000.0;
    m_pDeviceBase->SetGenlockSource(genlock);
    if (m_pDeviceBase->SetCurGenlockSource(genlock)) {
        pushToHost(miravoToHost::getPrcCurGenlockSource(genlock));
    }
    // An input the device model does not hold reads as a 60 Hz input.
    const double rate =
        source == 2 ? m_pDeviceBase->GetInputSignal(genlock.signal).status.dFrameRate : genlock.frameRate;
    const double vsync = vsyncRate(rate);
    if (m_pDeviceBase->SetProcessorVsyncFrameRate(vsync)) {
        pushToHost(miravoToHost::getPrcVsyncInfo(vsync));
    }
    return true;
}

bool CMiravoHelper::SetPhaseOffset(int offset, int degree, int percent, int rows, int pixels)
{
    m_optLog->operation(m_className, "SetPhaseOffset");
    SPhaseOffset phase;
    phase.offset = offset;
    phase.angleDegree = singlePrecisionQuotient(degree, 1000000.0f);
    phase.fractionPercent = singlePrecisionQuotient(percent, 100000.0f);
    phase.absoluteRows = rows;
    phase.absolutePixels = pixels;
    m_pDeviceBase->SetPhaseOffset(phase);
    return true;
}

bool CMiravoHelper::SetFramerateMulti(int mode, int frequencyMulti, int framerateMulti)
{
    m_optLog->operation(m_className, "SetFramerateMulti");
    m_pDeviceBase->SetFramerateMultiplication(SFrameMultiInfo{mode, frequencyMulti, framerateMulti});
    return true;
}

bool CMiravoHelper::SetFrameMultiplexing(const std::vector<SRkFrameMultiplexing>& entries)
{
    m_optLog->operation(m_className, "SetFrameMultiplexing");
    SFrameMultiplexing frames;
    if (entries.size() > frames.items.size()) {
        return false;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const SRkFrameMultiplexing& entry = entries[i];
        frames.items[i] = SFrameMultiplexingItem{entry.frameType, entry.offsetX, entry.offsetY,
                                                 SColor{entry.red, entry.green, entry.blue, 255}};
    }
    m_pDeviceBase->SetFrameMultiplexing(frames);
    return true;
}

bool CMiravoHelper::SetShuttersync(int mode, int position, bool prioritiseRefreshRate, int shutterSpeed,
                                   int shutterAngle, int cameraFrameRate, int customFrameRate, int sensorType,
                                   int readoutTime)
{
    m_optLog->operation(m_className, "SetShuttersync");
    SShuttersync sync;
    sync.eMode = mode;
    sync.eShutterPos = position;
    sync.bPrioritiseRefreshRate = prioritiseRefreshRate;
    sync.dShutterSpeed = shutterSpeed / 1000.0;
    sync.dShutterAngle = shutterAngle / 1000.0;
    sync.bCameraFrameRateMatchGenlock = cameraFrameRate != 0;
    sync.dCameraFrameRateCustom = customFrameRate / 1000.0;
    sync.SensorType = sensorType;
    sync.ReadoutTime = readoutTime;
    m_pDeviceBase->SetShuttersync(sync);
    return true;
}

bool CMiravoHelper::SetGenLockFrameMulti(int multi)
{
    m_optLog->operation(m_className, "SetGenLockFrameMulti");
    m_pDeviceBase->SetGenLockFrameMulti(multi);
    return true;
}

bool CMiravoHelper::SetLowLatency(bool on)
{
    m_optLog->operation(m_className, "SetLowLatency");
    m_pDeviceBase->SetLowLatency(on);
    return true;
}

bool CMiravoHelper::SetVirtualPixels(int mode, int routing, int rowOffset, int colOffset)
{
    m_optLog->operation(m_className, "SetVirtualPixels");
    m_pDeviceBase->SetVirtualPixels(SVirtualPixels{mode, routing, rowOffset, colOffset});
    return true;
}

bool CMiravoHelper::Set3DInfo(int type, SSigle3D single, SDouble3D twoInput)
{
    m_optLog->operation(m_className, "Set3DInfo");
    S3DInfo info;
    info.eType = type;
    info.Single = std::move(single);
    info.Double = twoInput;
    m_pDeviceBase->Set3DInfo(std::move(info));
    return true;
}

bool CMiravoHelper::SetFrameMultiplexingImage(int index, const char* data, int length)
{
    m_optLog->operation(m_className, "SetFrameMultiplexingImage");
    if (length >= 0 && (data != nullptr || length == 0)) {
        m_pDeviceBase->SetFrameMultiplexingImage(index, data, static_cast<unsigned long long>(length));
    }
    return true;
}

bool CMiravoHelper::SetFailOverRole(int role)
{
    m_optLog->operation(m_className, "SetFailOverRole");
    m_pDeviceBase->SetFailOverRole(static_cast<EFailoverRole>(role));
    return true;
}

bool CMiravoHelper::SetFailOverBehavior(int behavior)
{
    m_optLog->operation(m_className, "SetFailOverBehavior");
    m_pDeviceBase->SetFailOverBehavior(static_cast<EFailoverBehavior>(behavior));
    return true;
}

bool CMiravoHelper::SetNetportBackup(const std::vector<SRkPortBackup>& entries)
{
    m_optLog->operation(m_className, "SetNetportBackup");
    for (size_t i = 0; i < entries.size(); ++i) {
        const SRkPortBackup& entry = entries[i];
        const SOutputMask port = m_pDeviceBase->GetOutputPortMask(entry.globalIndex);
        const SOutputMask primary = m_pDeviceBase->GetOutputPortMask(entry.primaryIndex);
        m_pDeviceBase->SetNetworkPortBackup(port, entry.isBackup, primary);
    }
    return true;
}

bool CMiravoHelper::SetForbiddenVSyncSwitch(bool forbidden)
{
    m_optLog->operation(m_className, "SetForbiddenVSyncSwitch");
    m_pDeviceBase->SetForbiddenVSyncSwitch(forbidden);
    return true;
}

bool CMiravoHelper::SetFiberBackup(const std::vector<SRkPortBackup>& entries)
{
    m_optLog->operation(m_className, "SetFiberBackup");
    for (size_t i = 0; i < entries.size(); ++i) {
        const SRkPortBackup& entry = entries[i];
        const SOutputMask fiber = m_pDeviceBase->GetOutputFiberMask(entry.globalIndex);
        const SOutputMask primary =
            entry.isBackup ? m_pDeviceBase->GetOutputFiberMask(entry.primaryIndex) : kNoFiber;
        m_pDeviceBase->SetFiberBackup(fiber, entry.isBackup, primary);
    }
    return true;
}

bool CMiravoHelper::SetCanvasSize(int selectItem, int width, int height)
{
    m_optLog->operation(m_className, "SetCanvasSize");
    m_pDeviceBase->SetCanvasSelectItem(selectItem);
    m_pDeviceBase->SetCanvasSize(SSize{width, height});
    return true;
}

bool CMiravoHelper::SetBackgroundConfig(bool visible, int zoomRatio, int offsetX, int offsetY)
{
    m_optLog->operation(m_className, "SetBackgroundConfig");
    SBackgroundData background;
    background.bShow = visible;
    background.bExistFile = false;
    background.dZoomRatio = zoomRatio / 10.0;
    background.offsetX = offsetX;
    background.offsetY = offsetY;
    m_pDeviceBase->SetBackgroundInfo(background);
    return true;
}

bool CMiravoHelper::ImportBackground(const char* data, int length)
{
    m_optLog->operation(m_className, "ImportBackground");
    if (length >= 0 && (data != nullptr || length == 0)) {
        m_pDeviceBase->SetBackgroundPicInfo(data, static_cast<unsigned long long>(length));
    }
    return true;
}

bool CMiravoHelper::ClearBackground()
{
    m_optLog->operation(m_className, "ClearBackground");
    m_pDeviceBase->SetBackgroundPicInfo(nullptr, 0);
    return true;
}

bool CMiravoHelper::SetGridInfo(int red, int green, int blue, int spacing, int alpha)
{
    m_optLog->operation(m_className, "SetGridInfo");
    SGridData grid;
    grid.drawColorR = static_cast<uint32_t>(red);
    grid.drawColorG = static_cast<uint32_t>(green);
    grid.drawColorB = static_cast<uint32_t>(blue);
    grid.drawColorA = static_cast<uint32_t>(alpha);
    grid.iSpacing = static_cast<uint32_t>(spacing);
    m_pDeviceBase->SetGridInfo(grid);
    return true;
}

bool CMiravoHelper::SetHDREnable(bool on)
{
    m_optLog->operation(m_className, "SetHDREnable");
    m_pDeviceBase->SetHDREnable(on);
    return true;
}

bool CMiravoHelper::SetCanvasEditEnable(bool on)
{
    m_optLog->operation(m_className, "SetCanvasEditEnable");
    m_pDeviceBase->SetCanvasEditEnable(on);
    return true;
}

bool CMiravoHelper::SetShowGroupName(bool on)
{
    m_optLog->operation(m_className, "SetShowGroupName");
    m_pDeviceBase->SetShowGroupName(on);
    return true;
}

bool CMiravoHelper::SetViewScalingOffset(int scaling, int offsetX, int offsetY)
{
    m_optLog->operation(m_className, "SetViewScalingOffset");
    // The device model takes a scale below 0.0001 as 0.5.
    m_pDeviceBase->SetViewScaling(scaling / 1000.0);
    m_pDeviceBase->SetViewStartPos(SPoint{offsetX, offsetY});
    return true;
}
