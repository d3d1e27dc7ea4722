// Projects, canvas-layout import and cabinet packs as the hardware model
// sees them: the current project id, the areas and layouts of an imported
// layout's ports, and the receiving-card model when packs go away.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransShared.h"
#include "miravo/TransPortPairs.h"

namespace {
using transpairs::appendOnce;
using transshared::kAreaBit;
using transshared::kLayoutBit;
using transshared::helper;

// Card index given to setRealRcvParam to address all cards of a port.
constexpr uint16_t kAllCards = 0xFFFF;

void setCurrentProject(const SUUID& id) { helper().getBasicData()->SetCurrentProjectUUID(id); }

void clearRcvCards() { helper().getRcvCardSimulator()->ClearRcvCardSimulator(); }

}  // namespace

// The reset gets 1, the value SetPrcRestoreFactory passes when the address is kept. The id is set
// after it.
bool CMiravoTrans::OpenProject(const std::string& id)
{
    helper().ModifyParamResetFactory(1);
    setCurrentProject(SUUID(id));
    return true;
}

bool CMiravoTrans::CloseCurProject()
{
    // The null id stands for no open project.
    setCurrentProject(GetNULL_UUID());
    return true;
}

// Unlike OpenProject, takes the new id without resetting the model's parameters.
bool CMiravoTrans::AddNewProject(const std::string& id)
{
    setCurrentProject(SUUID(id));
    return true;
}

// The project calls that return true at once leave the hardware model as it is.
bool CMiravoTrans::DeleteProject(const std::string&) { return true; }
bool CMiravoTrans::ImportProject(const char*, int32_t) { return true; }
bool CMiravoTrans::ExportProject(const std::string&) { return true; }
bool CMiravoTrans::RenameProject(const std::string&, const std::string&) { return true; }
bool CMiravoTrans::SaveAsCurProject(const std::string&) { return true; }

// Recomputes areas and layouts for the ports that carry cabinets, sends what changed, then
// refreshes the cards on those ports. Needs a device, as m_pDeviceBase is used unchecked.
void CMiravoTrans::ImportCanvasLayout()
{
    std::vector<SCabinetInfo> cabinets;
    m_pDeviceBase->GetAllCabinetInfo(cabinets);
    std::vector<uint16_t> flatPorts;
    std::vector<uint16_t> devicePorts;
    for (const SCabinetInfo& cabinet : cabinets) {
        const auto flat = static_cast<uint16_t>(cabinet.iPortIndex);
        appendOnce(flatPorts, flat);
        // Two numberings are kept: the calculations take flat indices, while the shutter and card
        // frames take the translated ones.
        appendOnce(devicePorts, TransFlatPortIdx(flat));
    }
    uint64_t mask = 0;
    std::vector<uint16_t> layoutPorts;
    for (uint16_t flat : flatPorts) {
        // One changed port is enough to set the area bit. This loop covers all ports before the
        // first layout is calculated.
        mask |= CalcNetportArea(flat) ? kAreaBit : 0;
    }
    for (uint16_t flat : flatPorts) {
        const std::vector<uint16_t> changed = CalcCabinetLayout(flat);
        layoutPorts.insert(layoutPorts.end(), changed.begin(), changed.end());
    }
    // Several flat ports can report the same changed port, and std::unique drops only neighbouring
    // duplicates, hence the sort.
    std::sort(layoutPorts.begin(), layoutPorts.end());
    layoutPorts.erase(std::unique(layoutPorts.begin(), layoutPorts.end()), layoutPorts.end());
    mask |= layoutPorts.empty() ? 0 : kLayoutBit;
    // Called even when nothing changed, then with mask 0 and an empty port list.
    CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(mask, 0, layoutPorts, 0xFF);
    CArmToFpgaFrame::setShutterSync(0, devicePorts, 1);
    for (uint16_t port : devicePorts) {
        CArmToRcvCardFrame::setRealRcvParam(port, kAllCards);
    }
    DealAllNetportRcvColorInfo(1, 1);
}

bool CMiravoTrans::ImportCabinetParamPack(const char*, int32_t) { return true; }
bool CMiravoTrans::ExportCabinetParamPack(const std::string&) { return true; }

bool CMiravoTrans::DeleteCabinetParamPack(const std::string&)
{
    // The clear takes no pack id, so it is the same whichever pack is named.
    clearRcvCards();
    return true;
}

bool CMiravoTrans::SetCabinetParamPackZOrder(const std::string&, int32_t) { return true; }

bool CMiravoTrans::RestoreDefaultParamPack()
{
    clearRcvCards();
    return true;
}
