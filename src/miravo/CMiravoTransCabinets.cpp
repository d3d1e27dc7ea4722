// Cabinets on the wall: the net-port areas and card layouts of the ports
// they hang on, pushed in one batch with the cards' colour resent; the gain
// overrides on the cards; the target gamut of the cabinet parameters in use.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/MiravoTypes.h"
#include "miravo/CMiravoTransShared.h"
#include "miravo/TransPortPairs.h"

namespace {
using transpairs::appendOnce;
using transshared::kAreaBit;
using transshared::kLayoutBit;
using transshared::kAll;

constexpr double kChromaUnit = 100000.0;
// Output colour spaces of the precise colour management with their own white.
constexpr uint8_t kDciWhiteSpace = 4;
constexpr uint8_t kCustomSpace = 15;

// What the area and layout steps of a port list found.
struct SRefresh {
    bool areaChanged = false;
    std::vector<uint16_t> layouts;

    uint64_t mask() const { return (areaChanged ? kAreaBit : 0) | (layouts.empty() ? 0 : kLayoutBit); }
    bool changed() const { return areaChanged || !layouts.empty(); }
};

bool calcAreas(CMiravoTrans& trans, const std::vector<uint16_t>& ports)
{
    bool changed = false;
    for (uint16_t port : ports) {
        changed = trans.CalcNetportArea(port) || changed;
    }
    return changed;
}

SRefresh refresh(CMiravoTrans& trans, const std::vector<uint16_t>& ports)
{
    SRefresh r;
    r.areaChanged = calcAreas(trans, ports);
    for (uint16_t port : ports) {
        const std::vector<uint16_t> changed = trans.CalcCabinetLayout(port);
        r.layouts.insert(r.layouts.end(), changed.begin(), changed.end());
    }
    return r;
}

void sortUnique(std::vector<uint16_t>& list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// Made also with mask 0: it then sends nothing.
void push(uint64_t mask, const std::vector<uint16_t>& layouts)
{
    CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(mask, 0, layouts, 0xFF);
}

float chroma(int32_t value) { return static_cast<float>(value / kChromaUnit); }

tagSOGCustomOutputColorSpace targetGamut(const SRkUsedParamColorSpace& e, const COutputGroup& group)
{
    tagSOGCustomOutputColorSpace t;
    const bool red = e.redSpace == 1;
    const bool green = e.greenSpace == 1;
    const bool blue = e.blueSpace == 1;
    t.redX = chroma(red ? e.achievableRedX : e.customRedX);
    t.redY = chroma(red ? e.achievableRedY : e.customRedY);
    t.greenX = chroma(green ? e.achievableGreenX : e.customGreenX);
    t.greenY = chroma(green ? e.achievableGreenY : e.customGreenY);
    t.blueX = chroma(blue ? e.achievableBlueX : e.customBlueX);
    t.blueY = chroma(blue ? e.achievableBlueY : e.customBlueY);
    const tagSOGPreciseColorManagement precise = group.GetOGpreciseColorManagement();
    if (precise.outputColorSpace == kDciWhiteSpace) {
        t.whiteX = 0.31F;
        t.whiteY = 0.316F;
    } else if (precise.outputColorSpace == kCustomSpace) {
        t.whiteX = precise.customOutputColorSpace.whiteX;
        t.whiteY = precise.customOutputColorSpace.whiteY;
    } else {
        t.whiteX = 0.3127F;
        t.whiteY = 0.329F;
    }
    return t;
}

tagSOGAfterCaliScreenCustomLxy achievableLxy(const SRkUsedParamColorSpace& e)
{
    tagSOGAfterCaliScreenCustomLxy l;
    l.redL = chroma(e.achievableRedL);
    l.redX = chroma(e.achievableRedX);
    l.redY = chroma(e.achievableRedY);
    l.greenL = chroma(e.achievableGreenL);
    l.greenX = chroma(e.achievableGreenX);
    l.greenY = chroma(e.achievableGreenY);
    l.blueL = chroma(e.achievableBlueL);
    l.blueX = chroma(e.achievableBlueX);
    l.blueY = chroma(e.achievableBlueY);
    l.whiteL = chroma(e.achievableWhiteL);
    l.whiteX = chroma(e.achievableWhiteX);
    l.whiteY = chroma(e.achievableWhiteY);
    return l;
}

}  // namespace

bool CMiravoTrans::AddNewCabinet(const std::vector<uint16_t>& ports)
{
    spdlog::info("AddNewCabinet");
    SRefresh r = refresh(*this, ports);
    sortUnique(r.layouts);
    push(r.mask(), r.layouts);
    CArmToFpgaFrame::setShutterSync(0, std::vector<uint16_t>(r.layouts), 1);
    for (uint16_t port : r.layouts) {
        CArmToRcvCardFrame::setRealRcvParam(port, kAll);
    }
    DealAllNetportRcvColorInfo(1, 1);
    return r.changed();
}

bool CMiravoTrans::DeleteCabinet(const std::vector<uint16_t>& ports)
{
    SRefresh r = refresh(*this, ports);
    sortUnique(r.layouts);
    push(r.mask(), r.layouts);
    DealAllNetportRcvColorInfo(1, 1);
    return r.changed();
}

bool CMiravoTrans::DelteCabinetAndSetLayout(const std::vector<uint16_t>& ports)
{
    (void)DeleteCabinet(ports);
    return true;
}

bool CMiravoTrans::SetCabinetPosition(const std::vector<SRkCabinetPosition>& positions)
{
    std::vector<uint16_t> ports;
    std::vector<uint16_t> layouts;
    for (const SRkCabinetPosition& p : positions) {
        const auto flat = static_cast<uint16_t>(m_pDeviceBase->GetCabinetPortIndex(SUUID(p.cabinetId)));
        if (std::find(ports.begin(), ports.end(), flat) == ports.end()) {
            ports.push_back(flat);
            appendOnce(layouts, TransFlatPortIdx(flat));
        }
    }
    const bool areaChanged = calcAreas(*this, ports);
    for (uint16_t port : ports) {
        for (uint16_t changed : CalcCabinetLayout(port)) {
            appendOnce(layouts, changed);
        }
    }
    // The moved cabinets' own ports are always in the list.
    const uint64_t mask = positions.empty() ? 0 : kLayoutBit | (areaChanged ? kAreaBit : 0);
    push(mask, layouts);
    DealAllNetportRcvColorInfo(1, 1);
    return areaChanged;
}

bool CMiravoTrans::SetCabinetStringIndex(const std::vector<SRkCabinetStringIndex>& entries)
{
    std::vector<uint16_t> ports;
    for (const SRkCabinetStringIndex& e : entries) {
        const auto port = static_cast<uint8_t>(m_pDeviceBase->GetCabinetPortIndex(SUUID(e.cabinetId)) & 0xFF);
        spdlog::debug("SetCabinetStringIndex portIndex: {},cabinetid {}", port, e.cabinetId);
        appendOnce(ports, port);
    }
    // The layout list keeps what the calculation returns, repeats included.
    const SRefresh r = refresh(*this, ports);
    push(r.mask(), r.layouts);
    DealAllNetportRcvColorInfo(1, 1);
    return r.changed();
}

bool CMiravoTrans::SetCabinetOverrideGain(const std::vector<std::string>& cabinetIds, bool /*enable*/,
                                          int /*intensity*/, int /*red*/, int /*green*/, int /*blue*/)
{
    CDeviceSimulator* hardware = CDeviceSimulator::getInstance();
    for (uint16_t index : CalcNetportRcvCabinetOverride(std::vector<std::string>(cabinetIds))) {
        if (index > 0xFF) {
            continue;
        }
        const auto d = static_cast<uint8_t>(index);
        const auto port = hardware->getOutputPortSimulator(d, 1);
        const auto board = hardware->getOutputBoardSimulator(d, 1);
        if (port == nullptr || board == nullptr) {
            continue;
        }
        CArmToFpgaFrame::setRcvCardsRealTimeColor(board->GetSlot(), board->GetBoardType(), port->GetPortIdxToFPGA());
    }
    return true;
}

bool CMiravoTrans::SetUsedParamColorSpace(const std::vector<SRkUsedParamColorSpace>& entries)
{
    if (entries.empty()) {
        return true;
    }
    const SRkUsedParamColorSpace& e = entries.front();
    spdlog::debug("colorSpace={}, achivable:redl={},redx={},redy={}, greenl={},greenx={},greeny={}; bluel={}, "
                  "bluex={},\t\t\tbluey={}; whitel={}, whitex={},whitey={}",
                  e.colorSpace, e.achievableRedL, e.achievableRedX, e.achievableRedY, e.achievableGreenL,
                  e.achievableGreenX, e.achievableGreenY, e.achievableBlueL, e.achievableBlueX, e.achievableBlueY,
                  e.achievableWhiteL, e.achievableWhiteX, e.achievableWhiteY);
    spdlog::debug("custome:redx={},redy={}, greenx={},greeny={}; bluex={}, bluey={}", e.customRedX, e.customRedY,
                  e.customGreenX, e.customGreenY, e.customBlueX, e.customBlueY);
    const std::shared_ptr<COutputGroup> group = firstOutputGroup();
    if (group == nullptr) {
        spdlog::warn("SetUsedParamColorSpace: no output group");
        return false;
    }
    const auto target = static_cast<uint8_t>(CMiravoTransDataConverter().TransOutputColorSpace(e.colorSpace));
    bool changed = group->SetOGTargetColorSpace(target) != 0;
    changed = group->SetOGCustomTargetColorSpace(targetGamut(e, *group)) != 0 || changed;
    (void)group->SetOGAfterCaliScreenLxyMode(1);
    (void)group->SetOGAfterCaliScreenCustomLxy(achievableLxy(e));
    if (changed) {
        CArmToFpgaFrame::setGamutConversionCoefficient();
        CArmToFpgaFrame::setRcvCardsRealTimeColorSpace(kAll, 0, kAll, false);
        CArmToFpgaFrame::setRcvCardsRealTimeColor(kAll, 0, 0);
    }
    return true;
}

bool CMiravoTrans::SetCabinetZOrder(const std::string& /*cabinetId*/) { return true; }
bool CMiravoTrans::SetCabinetBelongLayer(const std::vector<std::string>&, const std::string&) { return true; }
bool CMiravoTrans::SetCabinetBelongGroup(const std::vector<std::string>&, const std::string&) { return true; }
bool CMiravoTrans::SetCabinetParamType(const std::vector<std::string>&, int, int, int) { return true; }
bool CMiravoTrans::SetCabinetLocked(const std::vector<std::string>&, bool) { return true; }
bool CMiravoTrans::SetNetworkPortColor(int, int, int, int, int) { return true; }
