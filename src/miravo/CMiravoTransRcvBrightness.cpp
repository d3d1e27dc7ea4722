// Receiving-card brightness, gains and colour temperature from the project
// and the output group in use, mirrored onto backup ports.
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/TransPortPairs.h"
#include "miravo/CMiravoTransShared.h"

using namespace transpairs;

namespace {
using transshared::kConvert;

// What one card is given.
struct SCardValues {
    // Gains are fractions, 1.0 being full. The sources differ in scale: the output group counts in
    // 1/10000, the overrides in percent.
    float r = 1.0F;
    float g = 1.0F;
    float b = 1.0F;
    float gain = 1.0F;
    uint16_t bright = 10000;
    uint16_t temperature = 6504;
    int temperatureEnable = 0;
};

// The output group's part of a card's values, before any override.
struct SGroupValues {
    tagSOGColorTemperature colour;
    uint16_t brightGain = 10000;
    uint16_t nits = 0;
};

// Read once per run, so that all cards written in it share the same group values.
SGroupValues groupValues(const COutputGroup& group)
{
    return {group.GetOGColorTemperature(), group.GetOGBrightGain(), group.GetOGBrightNits()};
}

// A gain of 50 percent becomes 0.5. Brightness and temperature stay as they were.
void percentGains(SCardValues& v, double intensity, double red, double green, double blue)
{
    v.r = static_cast<float>(red / 100.0);
    v.g = static_cast<float>(green / 100.0);
    v.b = static_cast<float>(blue / 100.0);
    v.gain = static_cast<float>(intensity / 100.0);
}

SCardValues fromOutputGroup(const SGroupValues& og, int maximum, const SBrightAdjustType& adjust)
{
    SCardValues v;
    v.r = static_cast<float>(og.colour.r) / 10000.0F;
    v.g = static_cast<float>(og.colour.g) / 10000.0F;
    v.b = static_cast<float>(og.colour.b) / 10000.0F;
    v.gain = static_cast<float>(og.brightGain) / 10000.0F;
    // The group's nits are converted against the given maximum luminance, so cabinets of different
    // types can get different values from one group.
    v.bright = kConvert.TransGlobalBrightness(og.nits, maximum, adjust);
    v.temperature = og.colour.temperature;
    // Bit 0 of the flags is the enable; the other bits are dropped.
    v.temperatureEnable = og.colour.flags & 0x01;
    return v;
}

// The first enabled source wins per field group: the cabinet's group (when
// counted), the cabinet's own override gain, the output group.
SCardValues cardValues(const SGroupValues& og, int maximum, const SBrightAdjustType& adjust,
                       const SOverrideGain& own, const SGroupInfo* group)
{
    // Overrides replace these values, they do not multiply them: a group gain of 8000 (0.8) with
    // an override of 50 percent gives 0.5, not 0.4.
    SCardValues v = fromOutputGroup(og, maximum, adjust);
    if (group != nullptr && group->overrideGain.bEnable) {
        const SOverrideGain& g = group->overrideGain;
        percentGains(v, g.dIntensityGain, g.dRedGain, g.dGreenGain, g.dBlueGain);
    } else if (own.bEnable) {
        percentGains(v, own.dIntensityGain, own.dRedGain, own.dGreenGain, own.dBlueGain);
    }
    // Chosen apart from the gains: a cabinet group with only its colour override enabled sets
    // brightness and temperature, while the gains can still come from the cabinet's own override.
    if (group != nullptr && group->overrideColor.bEnable) {
        v.bright = kConvert.TransGlobalBrightness(group->overrideColor.iBrightness, maximum, adjust);
        v.temperature = static_cast<uint16_t>(group->overrideColor.iColorTemperature & 0xFFFF);
        // The override's temperature takes effect even if the output group has its own switched
        // off.
        v.temperatureEnable = 1;
    }
    return v;
}

void writeCard(COutputPortSimulator& port, uint16_t card, const SCardValues& v)
{
    port.SetRcvCardColor(card, v.r, v.g, v.b);
    port.SetRcvCardBrightGain(card, v.gain);
    port.SetRcvCardBright(card, v.bright);
    port.SetRcvCardColorTemperature(card, v.temperature);
    port.SetRcvCardColorTemperatureEnable(card, v.temperatureEnable);
}

// Gives nullptr when the index maps to no device port or that port is not present; callers then
// skip the cabinet.
NetPort cabinetPort(const SCabinetInfo& cabinet)
{
    const std::optional<uint8_t> d = deviceIndex(static_cast<uint16_t>(cabinet.iPortIndex));
    return d ? presentPort(*d) : nullptr;
}

uint16_t cardIndex(CDeviceBase& device, const SCabinetInfo& cabinet)
{
    return static_cast<uint16_t>(device.GetRcvIndexByCabinet(cabinet.iPortIndex, cabinet.iStringIndex));
}

// Card k of n of the source becomes card n-1-k of the target.
void mirrorCards(const COutputPortSimulator& source, COutputPortSimulator& target)
{
    const uint16_t n = source.GetAvailabRcvSize();
    for (uint16_t k = 0; k < n; ++k) {
        target.SetRcvCardColor(static_cast<uint16_t>(n - 1 - k), source.getRcvCardColor(k));
    }
}

}  // namespace

// The main ports must be written first, since the backup step copies the cards they then hold.
std::vector<uint16_t> CMiravoTrans::CalcNetportRcvBrightness(const std::string& groupId, uint8_t& groupRemoved,
                                                             uint8_t allCabinets)
{
    return CalcBackupNetportRcvBrightness(CalcMainNetportRcvBrightness(groupId, groupRemoved, allCabinets));
}

// Writes the cards of one group's cabinets, or of all cabinets when allCabinets is nonzero.
// Returns the flat indices of the cabinet ports written, each once; an unknown group or no device
// gives an empty list.
std::vector<uint16_t> CMiravoTrans::CalcMainNetportRcvBrightness(const std::string& groupId, uint8_t& groupRemoved,
                                                                 uint8_t allCabinets)
{
    std::vector<uint16_t> written;
    if (m_pDeviceBase == nullptr) {
        return written;
    }
    CDeviceBase& device = *m_pDeviceBase;
    const std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    // Without an output group there are no base values, so no card is written below.
    if (group != nullptr) {
        group->SetOGMaxBright(static_cast<uint16_t>(CalcUsedCabinetMaxBrightness() & 0xFFFF));
    }

    std::vector<SCabinetInfo> cabinets;
    if (allCabinets == 0) {
        if (!device.GetCabinetInfoByGroup(SUUID(groupId), cabinets)) {
            spdlog::error("GetCabinetInfoByGroup id={} failed", groupId);
            return written;
        }
    } else {
        device.GetAllCabinetInfo(cabinets);
    }
    const SBrightAdjustType adjust = device.GetBrightnessAdjustType();
    // When a group is being removed its overrides no longer count, and its cabinets fall back to
    // their own gain or the output group. With all cabinets, groups count whatever groupRemoved
    // says.
    const bool groupsCount = allCabinets != 0 || groupRemoved == 0;
    if (group != nullptr) {
        const SGroupValues og = groupValues(*group);
        for (const SCabinetInfo& cabinet : cabinets) {
            NetPort port = cabinetPort(cabinet);
            if (port == nullptr) {
                continue;
            }
            // The maximum belongs to the cabinet type, so it is looked up for each cabinet.
            const int maximum = device.GetCabinetParamById(cabinet.uParamType).max_luminance;
            std::optional<SGroupInfo> owner;
            // Stays empty for a cabinet without a group, and cardValues then gets nullptr.
            if (groupsCount && cabinet.groupId != GetNULL_UUID()) {
                owner = device.GetGroupInfo(cabinet.groupId);
            }
            const SCardValues v = cardValues(og, maximum, adjust, device.GetCabinetOverrideGain(cabinet.id),
                                             owner ? &*owner : nullptr);
            writeCard(*port, cardIndex(device, cabinet), v);
            appendOnce(written, static_cast<uint16_t>(cabinet.iPortIndex));
        }
    }
    // The rest concerns ports outside any group, so a run for a single group stops here.
    if (allCabinets == 0 || group == nullptr) {
        return written;
    }

    // Cards on ports without a cabinet take the output group's values.
    const SGroupValues og = groupValues(*group);
    std::vector<SOutputMask> masks;
    device.GetOutputPortMasks(masks);
    for (const SOutputMask& mask : masks) {
        const int flat = mask.global_port_index;
        std::vector<SCabinetInfo> onPort;
        device.GetCabinetInfoByPort(flat, onPort);
        // Ports with cabinets were handled above, overrides included; writing them here would undo
        // those overrides.
        if (!onPort.empty()) {
            continue;
        }
        std::map<int, SReceiverStatus> cards;
        device.GetPortReceiversInfo(device.GetOutputPortMask(flat), cards);
        const std::optional<uint8_t> d = deviceIndex(static_cast<uint16_t>(flat));
        NetPort port = d ? presentPort(*d) : nullptr;
        if (cards.empty() || port == nullptr) {
            continue;
        }
        for (const auto& [card, status] : cards) {
            // With no cabinet type to ask, the maximum comes from the status the card itself
            // reports.
            writeCard(*port, static_cast<uint16_t>(card), fromOutputGroup(og, status.max_brightness, adjust));
        }
    }
    return written;
}

// Takes flat indices and returns translated ones, each once: the given ports, their partners and,
// in role 0, the ports without cabinets.
std::vector<uint16_t> CMiravoTrans::CalcBackupNetportRcvBrightness(const std::vector<uint16_t>& ports)
{
    std::vector<uint16_t> result;
    if (m_pDeviceBase == nullptr) {
        return result;
    }
    CDeviceBase& device = *m_pDeviceBase;
    const int role = static_cast<int>(device.GetFailOverRole());
    for (uint16_t flat : ports) {
        // Listed before the lookup, so a port is reported even when no port object is found for
        // it.
        appendOnce(result, TransFlatPortIdx(flat));
        std::optional<SNetPort> own = netPortOf(flat);
        if (!own) {
            continue;
        }
        std::optional<SPartner> partner = partnerOf(*this, device, flat, *own, role, false);
        if (!partner) {
            continue;
        }
        // fromPartner gives the direction of the copy: true fills this port from its partner,
        // false fills the partner from this port.
        if (partner->fromPartner) {
            mirrorCards(*partner->port, *own->port);
        } else {
            mirrorCards(*own->port, *partner->port);
        }
        appendOnce(result, partner->index);
    }
    // Only role 0 goes on to the ports without cabinets.
    if (role != 0) {
        return result;
    }

    // Ports that carry no cabinet get the default record on every card.
    const tagSRcvCardRGB reset;
    for (const SIndexedPort& bare : cabinetlessPorts(device)) {
        for (uint16_t card = 0; card < bare.port->GetAvailabRcvSize(); ++card) {
            bare.port->SetRcvCardColor(card, reset);
        }
        appendOnce(result, bare.index);
    }
    return result;
}

// Writes the gains of the named cabinets only, then mirrors their ports. Brightness and colour
// temperature keep what the cards already hold.
std::vector<uint16_t> CMiravoTrans::CalcNetportRcvCabinetOverride(const std::vector<std::string>& cabinetIds)
{
    std::vector<uint16_t> written;
    if (m_pDeviceBase == nullptr) {
        return written;
    }
    CDeviceBase& device = *m_pDeviceBase;
    const std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    if (group == nullptr) {
        // The list is still empty here, so nothing is mirrored, but in role 0 the ports without
        // cabinets are still reset.
        return CalcBackupNetportRcvBrightness(written);
    }
    const SGroupValues og = groupValues(*group);
    const SBrightAdjustType adjust = device.GetBrightnessAdjustType();
    for (const std::string& text : cabinetIds) {
        const SUUID id(text);
        const SCabinetInfo cabinet = device.GetCabinetInfo(id);
        NetPort port = cabinet.id == id ? cabinetPort(cabinet) : nullptr;  // an unknown id names no card
        if (port == nullptr) {
            continue;
        }
        std::optional<SGroupInfo> owner;
        if (cabinet.groupId != GetNULL_UUID()) {
            owner = device.GetGroupInfo(cabinet.groupId);
            // Changes the local copy only; the device's group keeps its colour override.
            owner->overrideColor.bEnable = false;  // only the gains are written here
        }
        // Maximum 0 is enough because the brightness worked out from it is not written.
        const SCardValues v = cardValues(og, 0, adjust, device.GetCabinetOverrideGain(id), owner ? &*owner : nullptr);
        const uint16_t card = cardIndex(device, cabinet);
        // Not writeCard, which would also overwrite brightness and temperature with values not
        // meant for use here.
        port->SetRcvCardColor(card, v.r, v.g, v.b);
        port->SetRcvCardBrightGain(card, v.gain);
        appendOnce(written, static_cast<uint16_t>(cabinet.iPortIndex));
    }
    return CalcBackupNetportRcvBrightness(written);
}
