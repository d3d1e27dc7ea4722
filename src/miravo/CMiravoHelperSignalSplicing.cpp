// Signal-layer operations of the current project: the layers that place
// input signals on the canvas, and each input's cut area, zoom mode and crop
// switch. They change only the device model and always succeed; a layer past
// the processor's signal layer count is logged and not stored.
#include <algorithm>
#include <string>
#include <vector>

#include "device/CDeviceBase.h"
#include "device/SignalLayer.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CmiravoOptLog.h"

namespace {

// Builds the key under which the device model finds an input. The five values are placed by
// position, so their order must stay that of SSignalMask's members; swapping two ints would still
// compile and address another input.
SSignalMask signalMask(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType)
{
    return SSignalMask{slot, boardType, sameBoardIndex, signalIndex, signalType};
}

}  // namespace

// The layer is built in full before the room check, because the check asks by its id whether the
// device model already holds it. A new layer starts unlocked, and LockSignalLayer changes that
// later.
bool CMiravoHelper::AddNewSignalLayer(const std::string& layerId, int slot, int boardType, int sameBoardIndex,
                                      int signalIndex, int signalType, int zOrder, int x, int y, int width,
                                      int height, int zoomMode)
{
    m_optLog->operation(m_className, "AddNewSignalLayer");
    SSignalLayer layer;
    layer.id = SUUID(layerId);
    layer.mask = signalMask(slot, boardType, sameBoardIndex, signalIndex, signalType);
    layer.zValue = zOrder;
    layer.rect = SDRect{x, y, width, height};
    layer.eAspectRatio = zoomMode;
    layer.bLock = false;
    // A negative limit is raised to 0 before the cast to size_t; cast directly, -1 would turn into
    // the largest size_t and act as no limit.
    const int most = std::max(m_pDeviceBase->GetSupportInfos().iMaxSignalLayerCount, 0);
    if (!RoomForKey("CMiravoHelper/AddNewSignalLayer signal layers", m_pDeviceBase->HoldsSignalLayer(layer.id),
                    static_cast<size_t>(m_pDeviceBase->GetSignalLayerCount()), static_cast<size_t>(most))) {
        // True as well when there is no room: the caller cannot tell from the result that the
        // layer was not stored.
        return true;
    }
    // A layer on an input the device model does not hold is refused there.
    m_pDeviceBase->AddSignalLayer(layer.id, layer);
    return true;
}

// With deleteAll set the layerId is ignored, so it may be empty then.
bool CMiravoHelper::DeleteSignalLayer(const std::string& layerId, bool deleteAll)
{
    m_optLog->operation(m_className, "DeleteSignalLayer");
    if (deleteAll) {
        m_pDeviceBase->ClearAllSignalLayer();
    } else {
        m_pDeviceBase->RemoveSignalLayer(SUUID(layerId));
    }
    return true;
}

bool CMiravoHelper::LockSignalLayer(const std::string& layerId, bool locked)
{
    m_optLog->operation(m_className, "LockSignalLayer");
    m_pDeviceBase->SetSignalLayerLock(SUUID(layerId), locked);
    return true;
}

// Position and zoom mode are two separate changes in the device model, made one after the other
// under the same id. Between the two calls the layer has its new rectangle with its former zoom
// mode.
bool CMiravoHelper::SetSignalLayerScaler(const std::string& layerId, int x, int y, int width, int height,
                                         int zoomMode)
{
    m_optLog->operation(m_className, "SetSignalLayerScaler");
    const SUUID id(layerId);
    m_pDeviceBase->SetSignalLayerRect(id, SDRect{x, y, width, height});
    m_pDeviceBase->SetSignalLayerAspectRatio(id, zoomMode);
    return true;
}

bool CMiravoHelper::SetSignalLayerZOrder(const std::vector<SRkSignalLayerZOrder>& orders)
{
    m_optLog->operation(m_className, "SetSignalLayerZOrder");
    // In list order, nothing renumbered: the last entry for a layer stays.
    for (const SRkSignalLayerZOrder& order : orders) {
        m_pDeviceBase->SetSignalLayerZValue(SUUID(order.layerId), order.zOrder);
    }
    return true;
}

// The cut area is stored under the input's mask and not under a layer id, so it belongs to the
// input itself, whichever layers show it. The mask is built once to make sure that both calls
// address the same input.
bool CMiravoHelper::SetSignalCutInfo(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                                     int x, int y, int width, int height, int zoomMode)
{
    m_optLog->operation(m_className, "SetSignalCutInfo");
    const SSignalMask mask = signalMask(slot, boardType, sameBoardIndex, signalIndex, signalType);
    m_pDeviceBase->SetViewportRt(mask, SDRect{x, y, width, height});
    m_pDeviceBase->SetViewportType(mask, zoomMode);
    return true;
}

bool CMiravoHelper::SetLayerLayoutInfo(int layoutType)
{
    m_optLog->operation(m_className, "SetLayerLayoutInfo");
    m_pDeviceBase->SetSignalLayerLayoutType(layoutType);
    return true;
}

// Changes just the switch; the rectangle set by SetSignalCutInfo is not passed here and needs no
// resending when cropping is turned on or off.
bool CMiravoHelper::SetSignalCropSwith(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                                       bool enable)
{
    m_optLog->operation(m_className, "SetSignalCropSwith");
    m_pDeviceBase->SetViewportCropEnable(signalMask(slot, boardType, sameBoardIndex, signalIndex, signalType), enable);
    return true;
}

// Only the mask of the layer is replaced. Its rectangle, z value, zoom mode and lock are not part
// of this call.
bool CMiravoHelper::SetLayerInputSource(const std::string& layerId, int slot, int boardType, int sameBoardIndex,
                                        int signalIndex, int signalType)
{
    m_optLog->operation(m_className, "SetLayerInputSource");
    m_pDeviceBase->SetSignalLayerSignalMask(SUUID(layerId),
                                            signalMask(slot, boardType, sameBoardIndex, signalIndex, signalType));
    return true;
}
