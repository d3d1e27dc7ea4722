// Receiving-card colour and brightness changes: the cards' PQ gains and
// colour data re-applied, and the colour settings pushed again when the set
// of cards changed or a card's temperature moved.
#include <cmath>
#include <map>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareConversions.h"
#include "hardware/HardwareHooks.h"

namespace {

constexpr const char* kClassName = "CDeviceSimulatorHelper";
// Gamut (bit 25) and receiving-card colour space (bit 55).
constexpr uint64_t kRcvColourMask = 0x0080000002000000ULL;
// Stored temperatures are indexed by receiver index; larger indexes name no card.
constexpr int kMaxRcvIdx = 0xFFFF;
// A temperature move of this much or more counts as a change.
constexpr double kTemperatureStep = 0.2;

tagSBoardKey boardKeyOf(const SOutputMask& mask)
{
    return {static_cast<uint16_t>(mask.slot_number), static_cast<uint8_t>(mask.board_type & 0xFF)};
}

uint16_t devicePortOf(const SOutputMask& mask)
{
    return TransFlatPortIdx(static_cast<uint16_t>(mask.global_port_index));
}

bool indexUsable(int rcvIdx) { return rcvIdx >= 0 && rcvIdx <= kMaxRcvIdx; }

using Receivers = std::map<SOutputMask, std::map<int, SReceiverStatus>>;

// 1 when a receiver present now has no stored temperature, another valid
// flag, or a temperature 0.2 degrees or more away.
int temperaturesChanged(const Receivers& receivers, const CRcvCardSimulator::BoardTemperatures& stored)
{
    for (const auto& [mask, cards] : receivers) {
        if (cards.empty()) {
            continue;
        }
        auto board = stored.find(boardKeyOf(mask));
        if (board == stored.end()) {
            return 1;
        }
        const uint16_t portIdx = devicePortOf(mask);
        auto port = board->second.find(portIdx);
        if (port == board->second.end()) {
            return 1;
        }
        const std::vector<SRcvCardTemperature>& temps = port->second;
        for (const auto& [rcvIdx, status] : cards) {
            if (!indexUsable(rcvIdx)) {
                continue;
            }
            const auto r = static_cast<size_t>(rcvIdx);
            if (temps.size() <= r) {
                return 1;
            }
            const int32_t valid = status.temperature_valid ? 1 : 0;
            const auto temperature = static_cast<float>(status.temperature);
            if (temps[r].bValid != valid) {
                spdlog::info("portIdx = {},rcvIdx = {},bValid = {},bTemperatureValid= {}", portIdx, rcvIdx,
                             temps[r].bValid, valid);
                return 1;
            }
            if (static_cast<double>(std::fabs(temps[r].temperature - temperature)) >= kTemperatureStep) {
                spdlog::info("portIdx = {},rcvIdx = {},portTemps[portIdx][rcvIdx].temperature = {},temperature= {}",
                             portIdx, rcvIdx, temps[r].temperature, temperature);
                return 1;
            }
        }
    }
    return 0;
}

// Every receiver's flag and temperature at its index; gaps hold zero records.
CRcvCardSimulator::BoardTemperatures temperaturesOf(const Receivers& receivers)
{
    CRcvCardSimulator::BoardTemperatures out;
    for (const auto& [mask, cards] : receivers) {
        for (const auto& [rcvIdx, status] : cards) {
            if (!indexUsable(rcvIdx)) {
                spdlog::info("{}/DealRcvRealColorChange: receiver index {} of port {} skipped", kClassName, rcvIdx,
                             mask.global_port_index);
                continue;
            }
            std::vector<SRcvCardTemperature>& temps = out[boardKeyOf(mask)][devicePortOf(mask)];
            const auto r = static_cast<size_t>(rcvIdx);
            if (temps.size() <= r) {
                temps.resize(r + 1);
            }
            temps[r] = {status.temperature_valid ? 1 : 0, static_cast<float>(status.temperature)};
        }
    }
    return out;
}

} // namespace

void CDeviceSimulatorHelper::DealRcvBrightnessChange(int flag)
{
    if (flag == 0) {
        return;
    }
    if (!hardware_hooks::rcvBrightnessFollowUp()) {
        spdlog::info("{}/DealRcvBrightnessChange: no translator", kClassName);
    }
}

void CDeviceSimulatorHelper::DealParamRcvCardChange(int bRcvCardCntChanged)
{
    if (bRcvCardCntChanged != 0) {
        DealRcvBrightnessChange(1);
    }
    DealRcvRealColorChange(bRcvCardCntChanged);
}

void CDeviceSimulatorHelper::DealRcvRealColorChange(int bRcvCardCntChanged)
{
    CDeviceBase* device = currentDevice();
    if (device == nullptr) {
        spdlog::info("{}/DealRcvRealColorChange: no device model", kClassName);
        return;
    }
    // Nothing to compare: the cards are not copied.
    if (bRcvCardCntChanged == 0 && !device->IsDynaColorTempAdjust()) {
        return;
    }
    Receivers receivers;
    device->GetAllReceiversInfo(receivers);
    int changed = 0;
    if (bRcvCardCntChanged == 0) {
        changed = temperaturesChanged(receivers, m_rcvCardSimulator.GetRcvCardsTemperature());
    }
    if (bRcvCardCntChanged == 0 && changed == 0) {
        return;
    }
    spdlog::info("bRcvCardCntChanged = {},temperature change = {}", bRcvCardCntChanged, changed);
    m_rcvCardSimulator.SetRcvCardsTemperature(temperaturesOf(receivers));
    hardware_hooks::rcvColourFollowUp();
    hardware_hooks::setParamToFpga(kRcvColourMask, false);
}
