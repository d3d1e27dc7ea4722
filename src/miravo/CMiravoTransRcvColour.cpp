// Receiving-card colour resends, colour-space coefficients of backup ports,
// the screen chromaticity and target colour space of the output group in
// use, the cabinets' chromaticity lists and the cards' PQ gains.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "calc/CCT2ColorCoord.h"
#include "core/configure.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/TransPortPairs.h"
#include "storage/CTempDriftDataManager.h"

using namespace transpairs;

namespace {

constexpr uint16_t kAnySlot = 0xFFFF;
constexpr uint16_t kAnyPort = 0xFFFF;
// The reference luminance of the PQ gain is capped here; a reference of 0 counts as this.
constexpr uint32_t kPQReference = 1000;

// A luminance in nits truncated toward zero; 0 below 1.
uint32_t wholeNits(double luminance)
{
    return luminance >= 1.0 && luminance < 4294967296.0 ? static_cast<uint32_t>(luminance) : 0;
}

void sendColourSpace()
{
    CArmToFpgaFrame::setGamutConversionCoefficient();
    CArmToFpgaFrame::setRcvCardsRealTimeColorSpace(kAnySlot, 0, kAnyPort, false);
}

bool dynamicColourTemperature(CDeviceBase& device)
{
    return device.GetDynaOnOff() && device.IsDynaColorTempAdjust();
}

// The k-th of m coefficient records of the source becomes card m-1-k of the target.
void copyCoefficients(CRcvCardSimulator& cards, uint32_t source, uint32_t target)
{
    const CRcvCardSimulator::CardCoeffMap map = cards.GetNetPortRcvCardColorSpaceConversionCoeff(source);
    const size_t m = map.size();
    size_t k = 0;
    for (const auto& [card, coeff] : map) {
        cards.SetRcvCardColorSpaceConversionCoeff(target, static_cast<uint32_t>(m - 1 - k), coeff);
        ++k;
    }
}

// The output group in use and the first cabinet parameter in use, when both exist.
struct SGroupAndParam {
    std::shared_ptr<COutputGroup> group;
    SCabinetParam param;
};

std::optional<SGroupAndParam> groupAndFirstParam(CDeviceBase* device)
{
    std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    if (device == nullptr || group == nullptr) {
        return std::nullopt;
    }
    std::vector<SCabinetParam> params;
    device->GetUsedParamInfo(params);
    if (params.empty()) {
        return std::nullopt;
    }
    return SGroupAndParam{group, params.front()};
}

}  // namespace

void CMiravoTrans::DealAllNetportRcvColorInfo(int bright, int colourSpace)
{
    if (m_pDeviceBase == nullptr || (bright == 0 && colourSpace == 0)) {
        return;
    }
    if (bright == 0) {
        sendColourSpace();
        return;
    }
    uint8_t removed = 0;
    CalcNetportRcvBrightness("", removed, 1);
    if (colourSpace != 0 || dynamicColourTemperature(*m_pDeviceBase)) {
        sendColourSpace();
    }
    CArmToFpgaFrame::setRcvCardsRealTimeColor(kAnySlot, 0, kAnyPort);
}

void CMiravoTrans::DealNetportRcvColorInfo(int bright, int colourSpace, const std::string& groupId,
                                           uint8_t& groupRemoved)
{
    if (m_pDeviceBase == nullptr || (bright == 0 && colourSpace == 0)) {
        return;
    }
    if (bright == 0) {
        sendColourSpace();
        return;
    }
    const std::vector<uint16_t> ports = CalcNetportRcvBrightness(groupId, groupRemoved, 0);
    if (colourSpace != 0 || dynamicColourTemperature(*m_pDeviceBase)) {
        sendColourSpace();
    }
    for (uint16_t d : ports) {
        if (d > 0xFF) {
            continue;
        }
        const std::shared_ptr<COutputBoardSimulator> board = model()->getOutputBoardSimulator(static_cast<uint8_t>(d), 1);
        NetPort port = presentPort(d);
        if (board == nullptr || port == nullptr) {
            continue;
        }
        CArmToFpgaFrame::setRcvCardsRealTimeColor(board->GetSlot(), board->GetBoardType(), port->GetPortIdxToFPGA());
    }
}

std::vector<uint16_t> CMiravoTrans::CalcBackupNetportRcvColorSpace()
{
    std::vector<uint16_t> result;
    if (m_pDeviceBase == nullptr) {
        return result;
    }
    CDeviceBase& device = *m_pDeviceBase;
    CRcvCardSimulator& cards = *CDeviceSimulator::m_helper.getRcvCardSimulator();
    const int role = static_cast<int>(device.GetFailOverRole());
    const std::vector<int> flats = modelPortNumbers(device);
    for (int flat : flats) {
        const auto p = static_cast<uint16_t>(flat);
        appendOnce(result, TransFlatPortIdx(p));
        std::optional<SNetPort> own = netPortOf(p);
        if (!own) {
            continue;
        }
        const bool backupBit = own->port->GetBackup() != 0;
        if (own->board->GetBoardType() == kFixedPairBoard) {
            const auto partner = static_cast<uint8_t>(backupBit ? own->index - kFixedPairOffset
                                                                : own->index + kFixedPairOffset);
            copyCoefficients(cards, backupBit ? partner : own->index, backupBit ? own->index : partner);
            appendOnce(result, partner);
            continue;
        }
        if (role != 0) {
            continue;
        }
        uint16_t other = 0;
        if (markedBackup(device, p)) {
            if (GetMainPort(p, other) == 0 || !backupBit) {
                continue;
            }
            const uint16_t main = TransFlatPortIdx(other);
            copyCoefficients(cards, main, own->index);
            appendOnce(result, main);
            continue;
        }
        if (GetBackupPort(p, other) == 0) {
            continue;
        }
        std::optional<SNetPort> backup = netPortOf(other);
        if (!backup || backup->port->GetBackup() == 0) {
            continue;
        }
        copyCoefficients(cards, own->index, backup->index);
        appendOnce(result, backup->index);
    }
    if (role != 0) {
        return result;
    }

    // Ports that carry no cabinet get the reset record on every card.
    const tagSDeviceColorSpaceConversionCoeff reset;
    for (const SIndexedPort& bare : cabinetlessPorts(device)) {
        for (uint16_t card = 0; card < bare.port->GetAvailabRcvSize(); ++card) {
            cards.SetRcvCardColorSpaceConversionCoeff(bare.index, card, reset);
        }
        appendOnce(result, bare.index);
    }
    return result;
}

void CMiravoTrans::setScreenLxy()
{
    const std::optional<SGroupAndParam> in = groupAndFirstParam(m_pDeviceBase);
    if (!in) {
        return;
    }
    const SCabinetParam* param = &in->param;
    COutputGroup* group = in->group.get();
    tagSOGAfterCaliScreenCustomLxy lxy;
    if (m_pDeviceBase->IsUseCustomColorGamut(param->param_id)) {
        const SDColorGamutInfo g = m_pDeviceBase->GetCustomColorGamut();
        lxy = {g.rb, g.rx, g.ry, g.gb, g.gx, g.gy, g.bb, g.bx, g.by, g.wb, g.wx, g.wy};
    } else {
        const SCabinetColorSpace& c = param->color_space;
        lxy = {static_cast<float>(c.red_luminance),   static_cast<float>(c.red_x),
               static_cast<float>(c.red_y),           static_cast<float>(c.green_luminance),
               static_cast<float>(c.green_x),         static_cast<float>(c.green_y),
               static_cast<float>(c.blue_luminance),  static_cast<float>(c.blue_x),
               static_cast<float>(c.blue_y),          static_cast<float>(c.white_luminance),
               static_cast<float>(c.white_x),         static_cast<float>(c.white_y)};
    }
    group->SetOGAfterCaliScreenLxyMode(1);
    group->SetOGAfterCaliScreenCustomLxy(lxy);
}

void CMiravoTrans::setOGCustomTargetColorSpace()
{
    const std::optional<SGroupAndParam> in = groupAndFirstParam(m_pDeviceBase);
    if (!in) {
        return;
    }
    const SCabinetParam* param = &in->param;
    COutputGroup* group = in->group.get();
    const SCabinetColorSpace& c = param->color_space;
    const bool custom = m_pDeviceBase->IsUseCustomColorGamut(param->param_id);
    const SDColorGamutInfo gamut = m_pDeviceBase->GetCustomColorGamut();
    // Achievable (or custom gamut) point, else the parameter's custom point.
    auto point = [&](bool fromGamut, float gx, float gy, double ax, double ay, double cx, double cy) {
        if (!fromGamut) {
            return SPointF{static_cast<float>(cx), static_cast<float>(cy)};
        }
        return custom ? SPointF{gx, gy} : SPointF{static_cast<float>(ax), static_cast<float>(ay)};
    };
    const bool all = c.selected_space == 1;
    const SPointF red = point(all || c.red_space == 1, gamut.rx, gamut.ry, c.red_x, c.red_y, c.red_custom_x,
                              c.red_custom_y);
    const SPointF green = point(all || c.green_space == 1, gamut.gx, gamut.gy, c.green_x, c.green_y,
                                c.green_custom_x, c.green_custom_y);
    const SPointF blue = point(all || c.blue_space == 1, gamut.bx, gamut.by, c.blue_x, c.blue_y, c.blue_custom_x,
                               c.blue_custom_y);
    SPointF white;
    if (all) {
        white = custom ? SPointF{gamut.wx, gamut.wy}
                       : SPointF{static_cast<float>(c.white_x), static_cast<float>(c.white_y)};
    } else if (custom) {
        white = {gamut.wx, gamut.wy};
    } else {
        const SInputColorSpace dyna = m_pDeviceBase->GetDynaColorSpace();
        if (dyna.bHDMInfoframe) {
            white = {0.3127F, 0.3290F};
        } else {
            white = {static_cast<float>(dyna.whiteTargetX), static_cast<float>(dyna.whiteTargetY)};
            if (dyna.enWhitePointType == 2) {
                SPointF fromTemperature;
                CCCT2ColorCoord().CCTtoColorCoord(static_cast<float>(dyna.colorTemperature), &fromTemperature,
                                                  false);
                white = fromTemperature;
            }
        }
    }
    const tagSOGCustomOutputColorSpace target{red.x, red.y, green.x, green.y, blue.x, blue.y, white.x, white.y};
    group->SetOGTargetColorSpace(
        static_cast<uint8_t>(CMiravoTransDataConverter().TransOutputColorSpace(c.selected_space)));
    group->SetOGCustomTargetColorSpace(target);
}

void CMiravoTrans::LoadUsedCabinetLxy()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    CRcvCardSimulator& cards = *CDeviceSimulator::m_helper.getRcvCardSimulator();
    std::vector<SCabinetParam> params;
    m_pDeviceBase->GetUsedParamInfo(params);
    for (const SCabinetParam& param : params) {
        if (cards.IsCabinetScreenListExist(param.param_id)) {
            continue;
        }
        const std::string path =
            CConfigure().GetCabLxyListPath(param.pack_id.ToString(), fmt::format("{:08x}", param.param_id));
        std::vector<STemperatureDriftData> entries;
        if (CTempDriftDataManager().LoadDataFromFile(path, entries)) {
            cards.SetCabinetScreenLxyList(param.param_id, std::move(entries));
        }
    }
}

void CMiravoTrans::SetRcvsPQGain(const int& restore)
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    CDeviceBase& device = *m_pDeviceBase;
    const SGlobalHDRInfo hdr = device.GetGlobalHDRInfo();
    std::vector<SCabinetInfo> cabinets;
    device.GetAllCabinetInfo(cabinets);
    std::vector<SSignalLayer> layers;
    device.GetAllSignalLayerInfos(layers);
    CRcvCardSimulator& cards = *CDeviceSimulator::m_helper.getRcvCardSimulator();

    // The MaxCLL of the first layer's input; 0 when there is none.
    uint32_t maxCLL = 0;
    if (!layers.empty()) {
        const SSignalMask& mask = layers.front().mask;
        const std::shared_ptr<CInputPortSimulator> input = model()->getInputPortSimulator(
            static_cast<uint16_t>(mask.slotNum), static_cast<uint8_t>(mask.boardType),
            static_cast<uint8_t>(mask.sourceIndex), 1);
        if (input != nullptr && input->getVideoSource() != nullptr) {
            maxCLL = input->getVideoSource()->GetHdrInfo().maxCLL;
        }
    }

    for (const SCabinetInfo& cabinet : cabinets) {
        const std::optional<uint8_t> d = deviceIndex(static_cast<uint16_t>(cabinet.iPortIndex));
        NetPort port = d ? presentPort(*d) : nullptr;
        const auto card = static_cast<uint16_t>(device.GetRcvIndexByCabinet(cabinet.iPortIndex, cabinet.iStringIndex));
        if (restore != 0) {
            if (port != nullptr) {
                port->SetRcvCardPQGain(card, cards.GetRcvCabinetPQGain(cabinet.uParamType));
            }
            continue;
        }
        uint32_t reference = 0;
        if (hdr.bPQMaxCLLOverrideOnOff) {
            reference = static_cast<uint32_t>(hdr.iPQMaxCLLOverrideValue);
        } else if (hdr.bPQAutoBrighten) {
            reference = wholeNits(device.IsUseCustomColorGamut(cabinet.uParamType)
                                      ? static_cast<double>(device.GetCustomColorGamut().wb)
                                      : device.GetCabinetParamById(cabinet.uParamType).color_space.white_luminance);
        } else {
            reference = maxCLL;
        }
        if (reference == 0) {
            reference = kPQReference;
        }
        const float gain =
            hdr.eHDRFormat == 2
                ? static_cast<float>(hdr.dPQGain * 1000.0 / static_cast<double>(std::min(reference, kPQReference)))
                : 1.0F;
        cards.SetRcvCardPQGain(TransFlatPortIdx(static_cast<uint16_t>(cabinet.iPortIndex)), card, gain);
        cards.SetRcvCabinetPQGain(cabinet.uParamType, gain);
        if (port != nullptr) {
            port->SetRcvCardPQGain(card, gain);
        }
    }
}
