// Picture adjustment of the inputs (0x8c) and brightness (0x80) of the
// inputs, the net ports and the device, merged with the output group in use.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/PayloadBytes.h"
#include "frames/fpga/InputPortWalk.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/ColorTemperature.h"

namespace {
using payloadbytes::putU16;
using payloadbytes::putU32;
// Sub-command in payload[17] that tells the three users of the brightness command apart: 0xFF for
// the device, 1 for net ports, 2 for inputs.
constexpr uint8_t kSubDevice = 0xFF;
constexpr uint8_t kSubNetport = 1;
constexpr uint8_t kSubInput = 2;
// Upper bound of the 8-byte net port entries in one frame, which makes the longest one 22 + 8 * 40
// = 342 bytes.
constexpr size_t kNetportTable = 40;
// The value departs from pi in the seventh decimal, so sines and cosines that should be 0 or 1
// come out slightly off. The truncation in trigCode hides this; see also the half-turn case in
// pictureAdjustCmds.
constexpr double kPi = 3.141592502593994;

// Stores the low 16 bits through putU16 and bits 16 to 18 in a third byte: 0x60000 becomes the
// word 0x0000 and the byte 0x06.
void put19(uint8_t* at, uint32_t code)
{
    putU16(at, static_cast<uint16_t>(code & 0xFFFF));
    at[2] = static_cast<uint8_t>((code >> 16) & 0x07);
}

// The 19-bit code of a sine or cosine; negative gives sign bit 18.
uint32_t trigCode(double value, bool negativeAllowed)
{
    const double magnitude = std::fabs(value);
    // 1.0 times 262144 is 0x40000, which the 18-bit mask would turn into 0, so an exact 1 is
    // mapped to the largest magnitude 0x3FFFF.
    const uint32_t m = magnitude == 1.0 ? 0x3FFFFU : static_cast<uint32_t>(magnitude * 262144.0) & 0x3FFFFU;
    if (value < 0.0 && negativeAllowed) {
        // Two's complement in 19 bits: for -0.5 the magnitude is 0x20000, its negation within 18
        // bits is 0x20000 again, and the sign bit makes it 0x60000.
        return ((0U - m) & 0x3FFFFU) | 0x40000U;
    }
    return m;
}

// Copy of the group settings that the builders below need, taken in one go so that a whole command
// set works from the same values. Brightness is in ten-thousandths, 10000 being full.
struct SGroupState {
    tagSOGColorAdjust adjust;
    tagSOGColorTemperature temperature;
    uint16_t bright = 10000;
    bool testPattern = false;
    bool betterGray = false;
};

std::optional<SGroupState> groupStateInUse()
{
    std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    // Without a group in use the callers send nothing, which is why this returns an empty optional
    // and not a state with defaults.
    if (group == nullptr) {
        return std::nullopt;
    }
    SGroupState state;
    state.adjust = group->GetOGColorAdjust();
    state.temperature = group->GetOGColorTemperature();
    state.bright = static_cast<uint16_t>(group->GetOGBright() & 0xFFFF);
    state.testPattern = group->GetOGRealTimeParam().measuringColorSpace != 0;
    // Bit 1 of the temperature flags selects the better-gray codes; bit 0 of the same flags is the
    // enable that groupGains passes on.
    state.betterGray = (state.temperature.flags & 0x02) != 0;
    return state;
}

std::array<float, 3> colourTemperatureGains(uint16_t temperature, int enable)
{
    CColorTemperature ct;
    // The gains start at 1, so a channel the calculation leaves alone keeps its stored colour
    // unscaled.
    std::array<float, 3> gains{1.0f, 1.0f, 1.0f};
    ct.GetColorTempPrecise(temperature, enable, gains[0], gains[1], gains[2]);
    return gains;
}

std::array<float, 3> groupGains(const tagSOGColorTemperature& t)
{
    return colourTemperatureGains(t.temperature, t.flags & 0x01);
}

// Builds the picture commands for both setVideoPictureAdjust and its _ex form, one for each input
// port of the selected boards that can be served.
std::vector<tagSA2FCmdDeal> pictureAdjustCmds(uint16_t slot, uint8_t boardType, uint8_t port)
{
    std::vector<tagSA2FCmdDeal> cmds;
    // A single slot needs a board type and a port of at most 5, while the all-slots value skips
    // the check. The port number is used just here; the loops below cover all ports of the boards
    // found.
    if (slot != inputport::kAllSlots && (boardType == 0 || port > 5)) {
        return cmds;
    }
    const std::optional<SGroupState> group = groupStateInUse();
    if (!group) {
        return cmds;
    }
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(slot, boardType, 1)) {
        for (CInputPortSimulator* input : board->getInputPortSimulators()) {
            if (input == nullptr) {
                continue;
            }
            tagSA2FVideoPictureAdjustMergeTemp merged;
            merged.enable = 0;
            // With the measuring pattern on, the adjustment goes out disabled and the video source
            // is not consulted, so a port without a source still gets a command. Otherwise such a
            // port is skipped.
            if (!group->testPattern) {
                if (input->getVideoSource() == nullptr) {
                    continue;
                }
                const tagSVibVideoColorAdjust video = input->getVideoSource()->getVideoColorAdjust();
                CArmToFpgaFrame::CombineDeviceAndVideoPictureAdjust(&group->adjust, &video, &merged);
            }
            tagSA2FCmdDeal cmd = CArmToFpgaFrame::inputPortCmd(*board, *input, A2FCmd_VideoPictureAdjust, 33);
            cmd.payload[17] = 1;
            cmd.payload[18] = input->GetPortIdxToFPGA();
            cmd.payload[21] = merged.enable;
            // The hue is sent as sign and magnitude, with 1024 steps per degree and the sign in
            // bit 15. For -10 degrees: 10 * 16 * 64 = 0x2800, and with the sign 0xA800.
            const uint32_t hueMagnitude = static_cast<uint32_t>(std::abs(merged.hue) * 16) * 64;
            putU16(&cmd.payload[22], static_cast<uint16_t>((hueMagnitude | (merged.hue < 0 ? 0x8000U : 0U)) & 0xFFFF));
            // Factor 1.0 becomes 128. The merge caps the factor at 1.992, which gives 254 and
            // still fits the byte.
            cmd.payload[24] = static_cast<uint8_t>(static_cast<int>(merged.saturation * 128.0f));
            // Quarter steps in two's complement: -5 becomes -20 and goes out as 0xEC.
            cmd.payload[25] = static_cast<uint8_t>((merged.brightCompensation * 4) & 0xFF);
            cmd.payload[26] = static_cast<uint8_t>(static_cast<int>(merged.contrast * 128.0f));
            const double angle = merged.hue * kPi / 180.0;
            // At -180 degrees the sine is a tiny negative number whose magnitude truncates to 0.
            // With the sign allowed it would be coded as 0x40000, a sign bit over a zero
            // magnitude, so both half turns drop the sign.
            const bool halfTurn = merged.hue == 180 || merged.hue == -180;
            put19(&cmd.payload[27], trigCode(std::cos(angle), merged.hue != 0));
            put19(&cmd.payload[30], trigCode(std::sin(angle), !halfTurn));
            cmds.push_back(cmd);
        }
    }
    return cmds;
}
}  // namespace

// Codes a share x of full scale with the exponent 0.4 and rounds it: 1.0 gives 255 and 0.5 gives
// 193. The result is masked and not clamped, so x has to stay within 0 to 1.
uint8_t CArmToFpgaFrame::gammaCode(double x)
{
    return static_cast<uint8_t>(static_cast<int64_t>(std::pow(x, 0.4) * 255.0 + 0.5) & 0xFF);
}

// Takes ten-thousandths, unlike gammaCode, which takes a share of 1. 10000 gives 254.97 + 0.5,
// hence 255, and 5000 gives 127.
uint8_t CArmToFpgaFrame::linearCode(double x)
{
    return static_cast<uint8_t>(static_cast<int64_t>(x / 39.22 + 0.5) & 0xFF);
}

// Merges the group's adjustment with that of one video source into the values the picture command
// carries. It returns 0 and leaves the result untouched when a pointer is null, otherwise 1.
int CArmToFpgaFrame::CombineDeviceAndVideoPictureAdjust(const tagSOGColorAdjust* group,
                                                        const tagSVibVideoColorAdjust* video,
                                                        tagSA2FVideoPictureAdjustMergeTemp* merged)
{
    if (group == nullptr || video == nullptr || merged == nullptr) {
        return 0;
    }
    const bool groupDefault =
        group->hue == 0 && group->saturation == 10000 && group->brightCompensation == 0 && group->contrast == 10000;
    const bool videoDefault =
        video->hue == 0 && video->saturation == 10000 && video->brightCompensation == 0 && video->contrast == 10000;
    // The adjustment is disabled only if both sides are at their defaults. The other fields are
    // filled in either way.
    merged->enable = groupDefault && videoDefault ? 0 : 1;
    // Hues are held in 1/1024 degree: the limits are 30 degrees for the group and 180 for the
    // video, so the sum can reach 210 either way.
    const int32_t hue = std::clamp<int32_t>(group->hue, -30720, 30720) +
                        std::clamp<int32_t>(int32_t{video->hue}, -184320, 184320);
    // The sign is reversed and the division drops the part below one degree: a sum of 10752, or
    // 10.5 degrees, becomes -10.
    merged->hue = -hue / 1024;
    // The two deviations from 10000 are added, not multiplied: 15000 and 12000 give 5000 + 2000
    // and so a factor of 1.7. The limit of 0.992 keeps 128 times the factor within a byte.
    auto factor = [](uint16_t a, uint16_t b) {
        const int sum = (std::min<int>(a, 19920) - 10000) + (std::min<int>(b, 19920) - 10000);
        return 1.0f + static_cast<float>(std::clamp(sum / 10000.0, -1.0, 0.992));
    };
    merged->saturation = factor(video->saturation, group->saturation);
    // Both sides are clamped to 30 either way before they are added, so the merged value lies
    // between -60 and 60.
    merged->brightCompensation = static_cast<int16_t>(std::clamp<int>(group->brightCompensation, -30, 30) +
                                                      std::clamp<int>(video->brightCompensation, -30, 30));
    merged->contrast = factor(video->contrast, group->contrast);
    return 1;
}

void CArmToFpgaFrame::setVideoPictureAdjust(uint16_t slot, uint8_t boardType, uint8_t /*unused*/, uint8_t port)
{
    for (const tagSA2FCmdDeal& cmd : pictureAdjustCmds(slot, boardType, port)) {
        sendSFrameWrapper(cmd, "setVideoPictureAdjust");
    }
}

CArmToFpgaFrame::Wrappers CArmToFpgaFrame::setVideoPictureAdjust_ex(uint16_t slot, uint8_t boardType,
                                                                    uint8_t /*unused*/, uint8_t port)
{
    Wrappers out;
    for (const tagSA2FCmdDeal& cmd : pictureAdjustCmds(slot, boardType, port)) {
        // The commands are wrapped and handed back for the caller to place in a larger frame, in
        // the same order the plain version sends them.
        out.push_back(sendSFrameWrapper_ex(cmd, "setVideoPictureAdjust_ex"));
    }
    return out;
}

// Gathers one 8-byte entry per input port and sends a chip's entries as one command. An entry
// starts with the brightness code, followed by the codes of red, green and blue.
void CArmToFpgaFrame::setVideoBright(uint16_t slot, uint8_t boardType, uint8_t /*unused*/, uint8_t /*unused2*/)
{
    const std::optional<SGroupState> group = groupStateInUse();
    if (!group) {
        return;
    }
    float factorB = 1.0f;
    std::array<float, 3> factorC{1.0f, 1.0f, 1.0f};
    // If bit 0 of the output type is set, the group's brightness and colour are folded into the
    // input codes. Otherwise the factors stay 1 and the inputs carry their own values alone.
    if ((CDeviceSimulator::m_helper.GetOutputType() & 0x01) != 0) {
        factorB = group->bright / 10000.0f;
        const std::array<float, 3> gains = groupGains(group->temperature);
        const uint16_t stored[3] = {group->temperature.r, group->temperature.g, group->temperature.b};
        for (int c = 0; c < 3; ++c) {
            factorC[c] = stored[c] / 10000.0f * gains[c];
        }
    }
    // Six entries of 8 bytes from offset 22 end exactly at 70, which is also the length of the
    // command.
    uint8_t data[70] = {};
    size_t taken = 0;
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(slot, boardType, 1)) {
        for (CInputPortSimulator* input : board->getInputPortSimulators()) {
            if (input == nullptr) {
                continue;
            }
            // From the seventh port on, k stays at 6 and nothing is stored, but the port is still
            // counted and can still trigger the sending.
            const size_t k = std::min<size_t>(taken, 6);
            if (group->testPattern) {
                if (k < 6) {
                    // The measuring pattern must not be dimmed, so brightness and all three
                    // colours are set to full.
                    std::memset(&data[22 + 8 * k], 0xFF, 4);
                    data[26 + 8 * k] = group->betterGray ? 1 : 0;
                }
            } else {
                const CVideoSource* source = input->getVideoSource();
                if (source == nullptr) {
                    continue;
                }
                if (k < 6) {
                    const tagSVibVideoColorTemp temp = source->getVideoColorTemp();
                    const std::array<float, 3> gains = colourTemperatureGains(temp.temperature, temp.enable);
                    const uint16_t stored[3] = {temp.r, temp.g, temp.b};
                    // The video's share and the group's are multiplied before the gamma code is
                    // taken. Brightness 5000 with a group factor of 1 gives gammaCode(0.5) = 193.
                    data[22 + 8 * k] = gammaCode(source->getVideoBright().bright / 10000.0 * factorB);
                    for (int c = 0; c < 3; ++c) {
                        data[23 + 8 * k + c] = gammaCode(stored[c] / 10000.0 * gains[c] * factorC[c]);
                    }
                }
            }
            ++taken;
            // The board decides at which port a chip's entries are complete. The header then comes
            // from that port, and the count restarts for the next chip.
            if (board->isToSendOneChip(input->GetChipTypeToFpga(), input->GetChipIdxToFPGA(), input->GetPortIdx())) {
                tagSA2FCmdDeal cmd = inputPortCmd(*board, *input, A2FCmd_Bright, 70);
                std::memcpy(&cmd.payload[22], &data[22], 70 - 22);
                cmd.payload[17] = kSubInput;
                sendSFrameWrapper(cmd, "setVideoBright");
                taken = 0;
            }
        }
    }
}

void CArmToFpgaFrame::setNetportBright()
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    // Placed ahead of the group check, so this calculation runs even when no command is sent. The
    // loop below reads the brightness of the ports after it.
    CDeviceSimulator::m_helper.CalcOutputNetportBright();
    const std::optional<SGroupState> group = groupStateInUse();
    if (!group) {
        return;
    }
    const std::array<float, 3> gains = groupGains(group->temperature);
    const uint16_t stored[3] = {group->temperature.r, group->temperature.g, group->temperature.b};
    uint8_t brightCode = 0;
    uint8_t colourCodes[3] = {};
    // The two codes expect different scales: linearCode takes the stored ten-thousandths as they
    // are, gammaCode needs them divided by 10000.
    if (group->betterGray) {
        brightCode = linearCode(group->bright);
        for (int c = 0; c < 3; ++c) {
            colourCodes[c] = linearCode(stored[c] * gains[c]);
        }
    } else {
        brightCode = gammaCode(group->bright / 10000.0);
        for (int c = 0; c < 3; ++c) {
            colourCodes[c] = gammaCode(stored[c] / 10000.0 * gains[c]);
        }
    }
    for (const auto& board : model->getOutputBoardSimulators(1)) {
        for (const tagSBoardAndSlotChip& chip : board->getChips()) {
            uint8_t entry = chip.chipIdx;
            const std::vector<COutputPortSimulator*> netports = board->getNetportSimulators(entry);
            // The length follows the number of net ports the board lists, 40 at most: 16 ports
            // make 22 + 8 * 16 = 150 bytes.
            const size_t count = std::min(netports.size(), kNetportTable);
            // Cleared for every command: no entry carries another chip entry's value.
            uint8_t table[kNetportTable][8] = {};
            for (const COutputPortSimulator* port : netports) {
                if (port == nullptr || port->GetPortIdxToFPGA() >= kNetportTable) {
                    continue;
                }
                // An entry's place comes from the port's FPGA index, not from its position in the
                // list.
                uint8_t* at = table[port->GetPortIdxToFPGA()];
                if (group->testPattern) {
                    std::memset(at, 0xFF, 4);
                } else {
                    // The port's brightness scales the group's code after coding: 5000 with a code
                    // of 255 gives 127. The colour codes are the same for all ports.
                    at[0] = static_cast<uint8_t>(static_cast<int>(port->GetBright() / 10000.0 * brightCode));
                    std::memcpy(at + 1, colourCodes, 3);
                }
                at[4] = group->betterGray ? 1 : 0;
            }
            tagSA2FCmdDeal cmd = newCmd(board->GetSlotToFPGA(), board->GetBoardType(), chip.chipIdx, A2FCmd_Bright,
                                        static_cast<uint16_t>(22 + 8 * count));
            cmd.payload[17] = kSubNetport;
            std::memcpy(&cmd.payload[22], table, 8 * count);
            sendSFrameWrapper(cmd, "setNetportBright");
        }
    }
}

void CArmToFpgaFrame::setDeviceBright()
{
    const std::optional<SGroupState> group = groupStateInUse();
    if (!group) {
        return;
    }
    tagSA2FCmdDeal cmd = newCmd(kAllSlot, kAllBoardType, 0, A2FCmd_Bright, 30);
    cmd.payload[17] = kSubDevice;
    // The brightness byte is fixed at full. The group's brightness is multiplied into the three
    // colour bytes below instead.
    cmd.payload[22] = 0xFF;
    cmd.payload[26] = group->betterGray ? 1 : 0;
    const std::array<float, 3> gains = groupGains(group->temperature);
    const uint16_t stored[3] = {group->temperature.r, group->temperature.g, group->temperature.b};
    const double b = group->bright / 10000.0;
    for (int c = 0; c < 3; ++c) {
        // This start value is what the measuring pattern sends: full colour, whatever brightness
        // and temperature are stored.
        uint8_t code = 0xFF;
        if (!group->testPattern) {
            // In gamma mode the brightness gets the exponent 0.4 too, since the product of two
            // such powers equals the power of the product. With brightness 0.5 and a full colour,
            // better gray gives 0.5 * 255 = 127 and gamma gives 193.
            code = group->betterGray
                       ? static_cast<uint8_t>(static_cast<int>(b * linearCode(stored[c] * gains[c])))
                       : static_cast<uint8_t>(static_cast<int>(std::pow(static_cast<float>(b), 0.4f) *
                                                               gammaCode(stored[c] / 10000.0 * gains[c])));
        }
        cmd.payload[23 + c] = code;
    }
    sendSFrameWrapper(cmd, "setDeviceBright");
}

// Picks the light level that CalcPQGain divides by. A device override wins, then the value
// reported by the input of the first signal layer. With no device, layer, port or source the
// answer is 1000.
uint32_t CArmToFpgaFrame::CalcMaxCLL()
{
    CDeviceBase* device = currentDevice();
    if (device == nullptr) {
        return 1000;
    }
    const SGlobalHDRInfo hdr = device->GetGlobalHDRInfo();
    if (hdr.bPQMaxCLLOverrideOnOff) {
        return static_cast<uint32_t>(hdr.iPQMaxCLLOverrideValue);
    }
    std::vector<SSignalLayer> layers;
    device->GetAllSignalLayerInfos(layers);
    if (layers.empty()) {
        return 1000;
    }
    // Just the first layer in the device's list counts; the layers after it have no influence.
    const SSignalMask& mask = layers.front().mask;
    std::shared_ptr<CInputPortSimulator> port = CDeviceSimulator::getInstance()->getInputPortSimulator(
        static_cast<uint16_t>(mask.slotNum), static_cast<uint8_t>(mask.boardType),
        static_cast<uint8_t>(mask.sourceIndex), 1);
    if (port == nullptr || port->getVideoSource() == nullptr) {
        return 1000;
    }
    const uint16_t maxCLL = port->getVideoSource()->GetHdrInfo().maxCLL;
    // A source value of 0 carries no usable level and is replaced by 1000, which also keeps it out
    // of the division in CalcPQGain.
    return maxCLL == 0 ? 1000 : maxCLL;
}

float CArmToFpgaFrame::CalcPQGain()
{
    float gain = 1.0f;
    CDeviceBase* device = currentDevice();
    if (device != nullptr) {
        const SGlobalHDRInfo hdr = device->GetGlobalHDRInfo();
        // The device's PQ gain applies to HDR format 2 alone. In other formats, or without a
        // device, the gain stays 1.
        if (hdr.eHDRFormat == 2) {
            gain = static_cast<float>(hdr.dPQGain);
            if (hdr.bPQAutoBrighten) {
                const uint32_t maxCLL = CalcMaxCLL();
                // Darker content is raised in proportion: gain 1.2 with a level of 500 gives 1.2 *
                // 1000 / 500 = 2.4. Levels above 1000 count as 1000, so bright content keeps the
                // plain gain and is not turned down.
                gain = static_cast<float>(hdr.dPQGain * 1000.0 / std::min<uint32_t>(maxCLL, 1000));
                spdlog::info("PQGain{} maxCLL{}", hdr.dPQGain, maxCLL);
            }
        }
    }
    spdlog::info("CalcPQGain PQGain = {}", gain);
    return gain;
}
