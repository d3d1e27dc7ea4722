// The output gamut matrix (0x5C), the receiving cards' real-time colour
// (0x44) and colour space (0x4B) with their switches, and the hand-over of
// the cards when another control program connects.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "calc/ColorSpaceTransForm.h"
#include "calc/SaturatedCast.h"
#include "core/FrameRoute.h"
#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/PayloadBytes.h"
#include "frames/output/OutputFrames.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/COutputGroup.h"
#include "hardware/COutputPortSimulator.h"
#include "hardware/CVideoSource.h"
#include "hardware/ColorTemperature.h"
#include "hardware/HardwareConversions.h"
#include "hardware/HardwareHooks.h"
#include "hardware/PreciseColorManagement.h"
#include "storage/CSaveParam.h"
#include "frames/fpga/ModelAccess.h"

using payloadbytes::putU16;

namespace {
using fpgamodel::groupInUse;
// Goes to payload[23] and tells a switch frame, with one data byte, from a frame that carries card
// values.
constexpr uint8_t kKindSwitch = 1;
constexpr uint8_t kKindData = 2;
// 24 bytes of head and one data byte, the on/off value at offset 24.
constexpr uint16_t kSwitchLength = 25;
// The card records start at offset 33: 33 + 128 cards * 8 bytes = 1057. The card limit below and
// this length have to change together.
constexpr uint16_t kColorLength = 1057;
// The same offset with larger records: 33 + 64 cards * 20 bytes = 1313.
constexpr uint16_t kColorSpaceLength = 1313;
constexpr uint16_t kGamutLength = 51;
constexpr size_t kCardsPerColorFrame = 128;
constexpr size_t kCardsPerSpaceFrame = 64;

// A record of the receiving-card colour commands: slot, board type, chip,
// net port, data length and kind.
tagSA2FCmdDeal rcvColourCmd(uint16_t slot, uint8_t boardType, uint8_t chip, uint8_t code, uint16_t length,
                            uint16_t port, uint16_t dataLength, uint8_t kind)
{
    tagSA2FCmdDeal cmd = CArmToFpgaFrame::newCmd(slot, boardType, chip, code, length);
    // Bytes 19 and 20 between the port and the data length are not set here. The colour-space
    // frames put their sub-frame number in 19, the gamut frame its HDR flag in 20.
    putU16(&cmd.payload[17], port);
    putU16(&cmd.payload[21], dataLength);
    cmd.payload[23] = kind;
    return cmd;
}

// Every net port the board lists for each of its chip entries, in order.
template <typename Visit>
void forEachChipNetport(const COutputBoardSimulator& board, Visit visit)
{
    for (const tagSBoardAndSlotChip& chip : board.getChips()) {
        uint8_t chipIdx = chip.chipIdx;
        for (const COutputPortSimulator* port : board.getNetportSimulators(chipIdx)) {
            if (port != nullptr) {
                visit(chip.chipIdx, *port);
            }
        }
    }
}

// Fixed bytes 24-32 of the colour data frames.
void putDataHead(tagSA2FCmdDeal& cmd, uint8_t tag)
{
    static const uint8_t kTail[8] = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
    cmd.payload[24] = tag;
    // The eight bytes fill 25 to 32, so the card records can begin at 33.
    std::memcpy(&cmd.payload[25], kTail, sizeof(kTail));
}

// The matrix's fixed-point block (c0, c4, c8, c1, c2, c3, c5, c6, c7, signs).
tagSRGBComplement fixedPoint(const float* coeff)
{
    // The conversion gets a copy, because it takes a pointer to non-const floats while this
    // function promises to leave the caller's matrix unchanged.
    float copy[9];
    std::copy(coeff, coeff + 9, copy);
    tagSRGBComplement out;
    CPreciseColorManagement().TransFormRGBCoefComplementForFpga(&out, copy);
    return out;
}

// HDR applies: mode 2 or more, or 1 with an HDR input.
uint8_t hdrEnabled(uint8_t hdrMode, const CVideoSource& source)
{
    return (hdrMode >= 2 || (hdrMode == 1 && source.GetHdrInfo().hdrFlag != 0)) ? 1 : 0;
}

// The video source of layer 0's input; null (logged as the caller names
// it) when layer 0, its port or its source is missing.
CVideoSource* layerZeroSource(const COutputGroup& group, const char* who)
{
    tagSOGLayerInfoData layer;
    // A return value of 0 means that the group has no layer 0.
    if (group.GetOGLayerInfo(0, layer) == 0) {
        spdlog::error("GetOGLayerInfo find layer 0 fail!");
        return nullptr;
    }
    auto port = CDeviceSimulator::getInstance()->getInputPortSimulator(layer.video.slot, layer.video.boardType,
                                                                      layer.video.videoIdx, 1);
    if (port == nullptr) {
        spdlog::error("{} find input port fail!", who);
        return nullptr;
    }
    if (port->getVideoSource() == nullptr) {
        spdlog::error("{} find video source fail!", who);
        return nullptr;
    }
    return port->getVideoSource();
}

void logCoeff(const float* c)
{
    spdlog::info("coeff {}, {}, {}, {}, {}, {}, {}, {}, {}", c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
}

// One parallel group of each non-empty list, in order, as one serial frame
// of that composite type; nothing when every list is empty.
void sendGroups(const std::vector<CArmToFpgaFrame::Wrappers>& lists, _eFrameCompositeType type)
{
    std::vector<std::shared_ptr<COutputBaseFrame>> groups;
    for (const auto& list : lists) {
        if (!list.empty()) {
            // Frames of one list stand side by side, while the lists follow one another. Callers
            // rely on this to have a switch-off precede the data and the switch-on come after it.
            groups.push_back(std::make_shared<COutputParallelFrame>(list));
        }
    }
    if (groups.empty()) {
        return;
    }
    auto serial = std::make_shared<COutputSerialFrame>(groups);
    // The composite type is set on the outer serial frame, so one type covers all the groups
    // inside it.
    serial->setCpFrameType(type);
    CArmToFpgaFrame::sendOutputFrame(serial);
}

void append(CArmToFpgaFrame::Wrappers& to, const CArmToFpgaFrame::Wrappers& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// One card's value: v = gain x (factor x F x PQ x 4095 x brightness gain),
// rounded half up and saturated to 0..65535.
uint16_t cardValue(float factor, float f, const tagSRcvCardRGB& source, float gain)
{
    // The product is built up step by step in float, and a different order could round
    // differently. With brightness 0.5 and all other factors 1, it is 2047.5, which the rounding
    // below turns into 2048.
    float t = factor * f;
    t = t * source.pqGain;
    t = t * 4095.0f;
    t = t * source.brightGain;
    const float v = gain * t;
    const double rounded = std::trunc(static_cast<double>(v) + 0.5);
    // The clamp must come before the cast, because converting a floating value outside the
    // target's range is undefined. Gains above 1 can take the value past 4095, up to 65535.
    return static_cast<uint16_t>(std::clamp(rounded, 0.0, 65535.0));
}

// The 0x44 data frame of one net port: 128 card slots of red, green, blue.
std::shared_ptr<_stFrameWrapper> rcvColourFrame(const COutputBoardSimulator& board, uint8_t chip,
                                                const COutputPortSimulator& port, CDeviceBase* device, int role,
                                                bool dynamic)
{
    // The data length counts from offset 24 on, hence the total minus 24, here 1033.
    tagSA2FCmdDeal cmd = rcvColourCmd(board.GetSlotToFPGA(), board.GetBoardType(), chip, A2FCmd_RcvCardsRealTimeColor,
                                      kColorLength, port.GetPortIdxToFPGA(), kColorLength - 24, kKindData);
    putDataHead(cmd, 0x29);
    const std::vector<tagSRcvCardRGB> records = port.getRcvCardsColor();
    const uint16_t portIndex = port.GetPortIdx();
    std::vector<SCabinetInfo> cabinets;
    // Without a device the cabinet list stays empty, and then each card counts as being past the
    // cabinets in the choice below.
    if (device != nullptr) {
        device->GetCabinetInfoByPort(TransPortIdx(portIndex), cabinets);
    }
    CColorTemperature calculator;
    // Records beyond 128 are left out. With fewer records, the remaining slots keep what newCmd
    // put there.
    const size_t count = std::min(records.size(), kCardsPerColorFrame);
    for (size_t i = 0; i < count; ++i) {
        // Past the cabinets, a main port of a processor not in role 2 takes card 0's values.
        const bool own = i < cabinets.size() || port.GetBackup() != 0 || role == 2;
        // records[0] exists here because the loop body is not entered for an empty list.
        const tagSRcvCardRGB& source = own ? records[i] : records[0];
        float factor[3] = {1.0f, 1.0f, 1.0f};
        calculator.GetColorTempPrecise(portIndex, static_cast<uint16_t>(i), source.colorTemperature,
                                       static_cast<int>(records[i].colorTempEnable), factor[0], factor[1], factor[2]);
        if (i < cabinets.size()) {
            spdlog::info("portIdx = {},rcvCardIdx = {},rBright = {},gBright = {},bBright = {}", portIndex, i,
                         factor[0], factor[1], factor[2]);
        }
        // In dynamic mode the card's stored brightness is left out. It enters the target
        // brightness of the colour-space matrix in calRcvCardGamutConversionCoefficient instead,
        // so it is not applied twice.
        const float f = dynamic ? 1.0f : static_cast<float>(source.bright) / 10000.0f;
        const float gains[3] = {source.r, source.g, source.b};
        for (size_t c = 0; c < 3; ++c) {
            // A card takes 8 bytes, of which the three colour words fill six; the last two are not
            // written here. Red of card 2 is at 33 + 16 = 49.
            putU16(&cmd.payload[33 + 8 * i + 2 * c], cardValue(factor[c], f, source, gains[c]));
        }
    }
    return CArmToFpgaFrame::sendSFrameWrapper_ex(cmd, "setRcvCardsRealTimeColor");
}

// Writes the high byte first whatever the processor's byte order: 0x1234 becomes 0x12, 0x34. Used
// for the matrix words of the colour-space frames.
void putBigEndian(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value & 0xFF);
}
} // namespace

// ---- Switches ----

CArmToFpgaFrame::Wrappers CArmToFpgaFrame::enableRcvCardsRealTimeColor_ex(uint16_t slot, uint8_t boardType,
                                                                          bool enable)
{
    Wrappers out;
    if (groupInUse() == nullptr) {
        return out;
    }
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(slot, boardType, 1)) {
        forEachChipNetport(*board, [&](uint8_t chip, const COutputPortSimulator& port) {
            tagSA2FCmdDeal cmd = rcvColourCmd(board->GetSlotToFPGA(), board->GetBoardType(), chip,
                                              A2FCmd_RcvCardsRealTimeColor, kSwitchLength, port.GetPortIdxToFPGA(),
                                              1, kKindSwitch);
            cmd.payload[24] = enable ? 1 : 0;
            out.push_back(sendSFrameWrapper_ex(cmd, "enableRcvCardsRealTimeColor_ex"));
        });
    }
    return out;
}

void CArmToFpgaFrame::enableRcvCardsRealTimeColor(uint16_t slot, uint8_t boardType, bool enable)
{
    for (auto& wrapper : enableRcvCardsRealTimeColor_ex(slot, boardType, enable)) {
        // The frames come from the _ex variant with its name on them, so the label is changed to
        // this method's before sending.
        wrapper->debug = "enableRcvCardsRealTimeColor";
        frameroute::sendFrame(wrapper);
    }
}

namespace {
// The colour-space switch of the board type at (slot, type); toAll: the
// frame goes to every board of that type.
std::shared_ptr<_stFrameWrapper> colourSpaceSwitch(uint16_t slot, uint8_t boardType, bool enable, bool toAll,
                                                   const std::string& name)
{
    if (groupInUse() == nullptr) {
        return nullptr;
    }
    auto board = CDeviceSimulator::getInstance()->getSubBoardSimulator(slot, boardType, 1);
    if (board == nullptr) {
        return nullptr;
    }
    // With toAll the board found at the slot supplies just its type, and the slot is widened to
    // 0xFFFF. Otherwise the frame is addressed to that one board.
    const uint16_t target = toAll ? 0xFFFF : board->GetSlotToFPGA();
    // Unlike the colour switch, which makes a frame per net port, this one covers a board with a
    // single frame: chip 0 and 0xFFFF as the port.
    tagSA2FCmdDeal cmd = rcvColourCmd(target, board->GetBoardType(), 0, A2FCmd_RcvCardsRealTimeColorSpace,
                                      kSwitchLength, 0xFFFF, 1, kKindSwitch);
    cmd.payload[24] = enable ? 1 : 0;
    return CArmToFpgaFrame::sendSFrameWrapper_ex(cmd, name);
}
} // namespace

void CArmToFpgaFrame::enableRcvCardsRealTimeColorSpace(uint16_t slot, uint8_t boardType, bool enable)
{
    // The wrapper is null when no group is in use or no board is found, and then nothing is sent.
    if (auto wrapper = colourSpaceSwitch(slot, boardType, enable, true, "enableRcvCardsRealTimeColorSpace")) {
        frameroute::sendFrame(wrapper);
    }
}

CArmToFpgaFrame::Wrappers CArmToFpgaFrame::enableRcvCardsRealTimeColorSpace_ex(uint16_t slot, uint8_t boardType,
                                                                               bool enable)
{
    auto wrapper = colourSpaceSwitch(slot, boardType, enable, false, "enableRcvCardsRealTimeColorSpace_ex");
    // A null wrapper becomes an empty list, so callers can append the result without a check of
    // their own.
    return wrapper ? Wrappers{wrapper} : Wrappers{};
}

// Switches card colour, colour space, shutter sync and layout on or off together. Passing true
// means that this program drives the cards; false hands them over.
void CArmToFpgaFrame::WhenOtherSoftWareConnect(const bool& enable)
{
    // The flag is the inverse of the parameter, and it is stored before any of the frames below is
    // built.
    m_bOtherSoftWareConnect.exchange(!enable);
    Wrappers colour;
    Wrappers space;
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        append(colour, enableRcvCardsRealTimeColor_ex(board->GetSlot(), board->GetBoardType(), enable));
        append(space, enableRcvCardsRealTimeColorSpace_ex(board->GetSlot(), board->GetBoardType(), enable));
    }
    const Wrappers shutter = setShutterSyncEnable_ex(0xFFFF, enable ? 1 : 0);
    const Wrappers layout = enableLayout_ex(enable ? 1 : 0);
    // The four lists go out in this order within one serial frame, so the hand-over is sent as a
    // unit. An empty list is skipped.
    sendGroups({colour, space, shutter, layout}, FrameCompositeType_RcvCardRealTimeColor);
}

// ---- Output gamut conversion ----

void CArmToFpgaFrame::setGamutConversionCoefficient()
{
    const std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr) {
        return;
    }
    const uint16_t hdr = group->GetOGHdr();
    // One word holds two settings: 0x0102 means HDR mode 2 in the low byte and calibration flag 1
    // in the high byte.
    const uint8_t hdrMode = static_cast<uint8_t>(hdr & 0xFF);
    const uint8_t hdrCali = static_cast<uint8_t>(hdr >> 8);
    const tagSOGPreciseColorManagement precise = group->GetOGpreciseColorManagement();
    const tagSOGRealTimeParam realTime = group->GetOGRealTimeParam();
    tagSOGLayerInfoData layer;
    // This check stands before the measuring branch, so layer 0 has to exist even when the unit
    // matrix is sent.
    if (group->GetOGLayerInfo(0, layer) == 0) {
        spdlog::error("GetOGLayerInfo find layer 0 fail!");
        return;
    }
    uint8_t bHDREnable = 0;
    uint8_t eotfRange = 0;
    uint8_t screenBrightListIndex = 0;
    uint8_t hdrColorSpace = 0;
    float coeff[9] = {};
    if (realTime.measuringColorSpace != 0) {
        // Indices 0, 4 and 8 are the diagonal, so this is the unit matrix and colours pass
        // unchanged for measuring. It is sent but not stored in the basic data, which keeps the
        // last matrix of normal operation.
        coeff[0] = coeff[4] = coeff[8] = 1.0f;
        spdlog::info("measuringColorSpace coeff == 1");
    } else {
        CVideoSource* source = layerZeroSource(*group, "setGamutConversionCoefficient");
        if (source == nullptr) {
            return;
        }
        bHDREnable = hdrEnabled(hdrMode, *source);
        if (precise.enable == 0) {
            // With colour management off, the matrix stays all zero and the index 0xFF goes with
            // it. Both are still stored and sent.
            screenBrightListIndex = 0xFF;
        } else {
            CPreciseColorManagement pcm;
            tagSSenderTargetCordinate target{};
            tagSSenderColorCordinate screen{};
            tagSSenderColorCordinate before{};
            const bool ok1 = pcm.confirmTargetCordinateAndGamma(bHDREnable, &target, &eotfRange, &hdrColorSpace);
            // Must follow the target call, which fills in the HDR colour space that this one takes
            // as input.
            const bool ok2 = pcm.confirmScreenColorCordinate(bHDREnable, &screen, hdrColorSpace);
            const uint8_t useBefore = (bHDREnable != 0 && hdrCali != 0) ? 1 : 0;
            // Starts at 1 because the coordinates from before calibration are fetched only with
            // HDR and its calibration flag on. If they are not needed, their absence must not
            // count as a failure.
            uint8_t beforeOk = 1;
            if (useBefore != 0) {
                beforeOk = pcm.getScreenColorCordinateBeforeCali(&before) ? 1 : 0;
            }
            // Failed lookups do not end the method. They are passed on as flags, and the frames
            // below are sent with whatever matrix the calculation yields.
            CColorSpaceTransForm().calcColorTransformCoef(&target, &screen, &before, useBefore, (ok1 && ok2) ? 1 : 0,
                                                          beforeOk, coeff, 1, 0);
            // Needs the finished matrix and the EOTF range, so it has to come after the
            // calculation.
            pcm.confirmScreenBriListIndex(eotfRange, &screenBrightListIndex, coeff);
        }
        CDeviceSimulator::m_helper.getBasicData()->SetConvertCoefficient(coeff, sizeof(coeff));
    }
    spdlog::info("setGamutConversionCoefficient EOTFRange = {},bHDREnable = {},screenBrightListIndex= {},HDRColorSpace "
                 "= {}",
                 eotfRange, bHDREnable, screenBrightListIndex, hdrColorSpace);
    logCoeff(coeff);
    const tagSRGBComplement block = fixedPoint(coeff);
    for (const auto& board : CDeviceSimulator::m_helper.getOutputBoardTypesSimulators()) {
        for (const tagSBoardAndSlotChip& chip : board->getChips()) {
            // The zeros for port, data length and kind are placeholders: this command has a layout
            // of its own, and the writes below cover bytes 20 to 23 again. Slot 0xFFFF reaches all
            // boards of the type.
            tagSA2FCmdDeal cmd = rcvColourCmd(0xFFFF, board->GetBoardType(), chip.chipIdx, A2FCmd_GamutConversion,
                                              kGamutLength, 0, 0, 0);
            cmd.payload[20] = bHDREnable;
            cmd.payload[21] = eotfRange;
            // Bytes 22 to 40 leave 19 for the block, nine 16-bit words and the sign byte. The
            // brightness index follows at 41.
            std::memcpy(&cmd.payload[22], &block, sizeof(block));
            cmd.payload[41] = screenBrightListIndex;
            sendSFrameWrapper(cmd, "setGamutConversionCoefficient");
        }
    }
}

// ---- Receiving-card real-time colour ----

void CArmToFpgaFrame::setRcvCardsRealTimeColor(uint16_t slot, uint8_t boardType, uint16_t /*unused*/)
{
    CDeviceBase* device = currentDevice();
    // Without a device the role counts as 0, so the rule for cards past the cabinets in
    // rcvColourFrame treats it as not being role 2.
    const int role = device != nullptr ? static_cast<int>(device->GetFailOverRole()) : 0;
    if (groupInUse() == nullptr) {
        return;
    }
    // Both device switches are needed; dynamic mode without its colour temperature adjustment
    // still applies the stored card brightness.
    const bool dynamic = device != nullptr && device->GetDynaOnOff() && device->IsDynaColorTempAdjust();
    Wrappers off;
    Wrappers data;
    Wrappers on;
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(slot, boardType, 1)) {
        append(off, enableRcvCardsRealTimeColor_ex(board->GetSlot(), board->GetBoardType(), false));
        forEachChipNetport(*board, [&](uint8_t chip, const COutputPortSimulator& port) {
            data.push_back(rcvColourFrame(*board, chip, port, device, role, dynamic));
        });
        append(on, enableRcvCardsRealTimeColor_ex(board->GetSlot(), board->GetBoardType(), true));
    }
    // Real-time colour is switched off on the selected boards, the new values are loaded, and then
    // it is switched on again. The three lists span all boards, so the switch-on waits for the
    // data of each of them.
    sendGroups({off, data, on}, FrameCompositeType_RcvCardRealTimeColor);
}

// ---- Receiving-card real-time colour space ----

void CArmToFpgaFrame::calRcvCardGamutConversionCoefficient()
{
    const std::shared_ptr<COutputGroup> group = groupInUse();
    CDeviceBase* device = currentDevice();
    if (group == nullptr || device == nullptr) {
        return;
    }
    const uint16_t hdr = group->GetOGHdr();
    CVideoSource* source = layerZeroSource(*group, "calRcvCardGamutConversionCoefficient");
    if (source == nullptr) {
        return;
    }
    const uint8_t bHDREnable = hdrEnabled(static_cast<uint8_t>(hdr & 0xFF), *source);
    const uint8_t useBefore = (bHDREnable != 0 && (hdr >> 8) != 0) ? 1 : 0;
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    CRcvCardSimulator* cards = helper.getRcvCardSimulator();
    // Cleared before the loop refills it, so a card that has left the layout does not keep its old
    // matrix. The missing-source return above comes earlier and leaves the old values in place.
    cards->ClearRcvCardCoeffInfo();
    const bool dynAdjust = device->IsDynaColorTempAdjust();
    std::map<tagSRcvCardKey, float> temperatures;
    // Temperatures are fetched only when the dynamic adjustment is on. Otherwise the map stays
    // empty and bDynaValid is 0 for all cards.
    if (dynAdjust) {
        temperatures = helper.GetRcvCardsTemperature();
        hardware_hooks::loadUsedCabinetLxy();
    }
    std::map<SOutputMask, std::map<int, SReceiverStatus>> receivers;
    device->GetAllReceiversInfo(receivers);
    const bool dynaOn = device->GetDynaOnOff();
    uint8_t beforeOk = 0;
    for (auto& [mask, portCards] : receivers) {
        // The receiver list counts ports globally, whereas the temperature map and the card model
        // use this translated index. A lookup with the untranslated number could hit another port.
        const uint16_t port = TransFlatPortIdx(static_cast<uint16_t>(mask.global_port_index));
        for (auto& [index, receiver] : portCards) {
            const auto card = static_cast<uint8_t>(index);
            int bDynaValid = 0;
            float temperature = 0.0f;
            const uint32_t paramId = receiver.GetCabinetParamId();
            const SCabinetParam cabinet = device->GetUsedCabinetParamByID(paramId);
            const auto found = temperatures.find(tagSRcvCardKey{port, card});
            // A measured temperature counts only if the adjustment is on, the card has a reading
            // and its cabinet type supports temperature drift. Otherwise the calculation runs with
            // bDynaValid 0 and temperature 0.
            if (dynAdjust && found != temperatures.end() && cabinet.support_temperature_drift) {
                bDynaValid = 1;
                temperature = found->second;
            }
            spdlog::info("{}:bDynaValid = {},temperture = {},portIndex = {},layoutIndex = {}",
                         "calRcvCardGamutConversionCoefficient", bDynaValid, temperature, port, card);
            CPreciseColorManagement pcm;
            tagSDeviceColorSpaceConversionCoeff coeff;
            // Worked on aligned: the record's matrix is a packed field.
            float matrix[9] = {};
            tagSSenderColorCordinate screen{};
            uint32_t actualMax = 0;
            // With the dynamic switch off, no matrix is calculated: it stays zero, and 0xFF stands
            // for no brightness index. Screen coordinates and maximum brightness are still
            // determined and stored for the card.
            if (!dynaOn) {
                coeff.brightListIdx = 0xFF;
                pcm.confirmScreenColorCordinateNew(bDynaValid, temperature, cabinet, &screen);
                actualMax = pcm.confirmActualTargetBri(matrix, &screen);
            } else {
                tagSSenderTargetCordinate target{};
                tagSSenderColorCordinate before{};
                const bool ok1 = pcm.confirmTargetCordinateAndGammaNew(bDynaValid, temperature, cabinet, bHDREnable,
                                                                       &target, &coeff.eotfRange);
                const bool ok2 = pcm.confirmScreenColorCordinateNew(bDynaValid, temperature, cabinet, &screen);
                if (useBefore != 0) {
                    beforeOk = pcm.getScreenColorCordinateBeforeCaliNew(receiver, &before) ? 1 : 0;
                }
                uint32_t targetBright = 1;
                if (dynAdjust) {
                    auto portModel = CDeviceSimulator::getInstance()->getOutputPortSimulator(static_cast<uint8_t>(port), 1);
                    // A missing port model counts as full brightness, 10000.
                    const double bright = portModel != nullptr ? portModel->getRcvCardColor(card).bright : 10000;
                    // The target is the cabinet's maximum luminance scaled by the card's
                    // brightness: 1000 at brightness 8000 gives 800. Without the dynamic
                    // adjustment it stays 1.
                    targetBright = SaturatedUnsigned<uint32_t>(static_cast<double>(cabinet.max_luminance) * (bright / 10000.0));
                    spdlog::info("calRcvCardGamutConversionCoefficient targetBright = {}", targetBright);
                }
                CColorSpaceTransForm().calcColorTransformCoef(&target, &screen, &before, useBefore,
                                                              (ok1 && ok2) ? 1 : 0, beforeOk, matrix,
                                                              targetBright, (dynaOn && dynAdjust) ? 1 : 0);
                // Reads the finished matrix, and its result selects the brightness index on the
                // next line, so these three calls cannot change places.
                actualMax = pcm.confirmActualTargetBri(matrix, &screen);
                pcm.confirmScreenBriListIndexNew(coeff.eotfRange, &coeff.brightListIdx, actualMax);
                coeff.valid = 1;
            }
            spdlog::info("calRcvCardGamutConversionCoefficient EOTFRange = {},bHDREnable = {},screenBrightListIndex= {}",
                         coeff.eotfRange, bHDREnable, coeff.brightListIdx);
            std::memcpy(coeff.coeff, matrix, sizeof(matrix));
            logCoeff(matrix);
            cards->SetRcvCardColorSpaceConversionCoeff(port, card, coeff);
            cards->SetRcvCabinetScreenLxy(tagSRcvCardKey{port, card}, screen);
            // Stored under the cabinet parameter id, while the two calls above use port and card
            // as the key.
            cards->setCabinetScreenActMaxBri(paramId, actualMax);
        }
    }
    // Called once after the loop, so the listener gets the list with all cards worked in.
    hardware_hooks::cabinetRealMaxBrightNotice(cards->getCabinetScreenActMaxList());
}

// The slot, board type and port are ignored: the frames are built for all output boards. The
// colour space is switched off, the matrices are sent per net port, and then it is switched on
// again.
void CArmToFpgaFrame::setRcvCardsRealTimeColorSpace(uint16_t /*slot*/, uint8_t /*boardType*/, uint16_t /*port*/,
                                                    bool noRecalc)
{
    // The recalculation precedes the group check, so the coefficients are refreshed and saved even
    // if nothing can be sent. Saving comes last, after the backup net ports have been worked out
    // too.
    if (!noRecalc) {
        calRcvCardGamutConversionCoefficient();
        hardware_hooks::calcBackupNetportRcvColorSpace();
        CSaveColorSpaceConversionCoeff::getInstance()->SaveParam();
    }
    if (groupInUse() == nullptr) {
        return;
    }
    CRcvCardSimulator* cards = CDeviceSimulator::m_helper.getRcvCardSimulator();
    Wrappers off;
    Wrappers data;
    Wrappers on;
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        for (const tagSBoardAndSlotChip& chip : board->getChips()) {
            append(off, enableRcvCardsRealTimeColorSpace_ex(board->GetSlotToFPGA(), board->GetBoardType(), false));
            uint8_t chipIdx = chip.chipIdx;
            for (const COutputPortSimulator* port : board->getNetportSimulators(chipIdx)) {
                if (port == nullptr) {
                    continue;
                }
                const CRcvCardSimulator::CardCoeffMap map = cards->GetNetPortRcvCardColorSpaceConversionCoeff(port->GetPortIdx());
                // Rounds up to whole frames: 130 cards give 193 / 64 = 3 frames of 64, 64 and 2
                // cards. A port without coefficients gets no data frame.
                const size_t frames = (map.size() + kCardsPerSpaceFrame - 1) / kCardsPerSpaceFrame;
                // Declared outside the frame loop, so each sub-frame goes on with the card at
                // which the previous one stopped.
                auto next = map.begin();
                for (size_t s = 0; s < frames; ++s) {
                    spdlog::info("setRcvCardsRealTimeColorSpace subFrameIdx = {}", s);
                    tagSA2FCmdDeal cmd = rcvColourCmd(board->GetSlot(), board->GetBoardType(), chip.chipIdx,
                                                      A2FCmd_RcvCardsRealTimeColorSpace, kColorSpaceLength,
                                                      port->GetPortIdxToFPGA(), kColorSpaceLength - 24, kKindData);
                    // The sub-frame number goes into byte 19, which rcvColourCmd leaves free.
                    cmd.payload[19] = static_cast<uint8_t>(s);
                    putDataHead(cmd, 0x28);
                    for (size_t k = 0; k < kCardsPerSpaceFrame && next != map.end(); ++k, ++next) {
                        const tagSDeviceColorSpaceConversionCoeff& c = next->second;
                        // A record has 20 bytes: flags in byte 0, nine words in 1 to 18, signs in
                        // 19. The last one, k = 63, ends at 33 + 64 * 20 = 1313, the frame length.
                        uint8_t* entry = &cmd.payload[33 + 20 * k];
                        entry[0] = static_cast<uint8_t>(c.valid & 1);
                        // 0xFF means that no index was chosen, and masking it would send 31, so
                        // bits 1 to 5 stay 0. A valid card with index 3 gives 1 | 3 << 1 = 7.
                        if (c.brightListIdx != 0xFF) {
                            entry[0] |= static_cast<uint8_t>((c.brightListIdx & 0x1F) << 1);
                        }
                        float matrix[9];
                        // Copied to an aligned array first, because the matrix in the record is a
                        // packed field that should not be read through a float pointer.
                        std::memcpy(matrix, c.coeff, sizeof(matrix));
                        const tagSRGBComplement block = fixedPoint(matrix);
                        for (int w = 0; w < 9; ++w) {
                            // The gamut frame copies the block as it lies in memory, but here each
                            // word is written high byte first, so the two layouts are not
                            // interchangeable.
                            putBigEndian(&entry[1 + 2 * w], block.word(w));
                        }
                        entry[19] = block.signFlags;
                    }
                    data.push_back(sendSFrameWrapper_ex(cmd, "setRcvCardsRealTimeColorSpace"));
                }
            }
            append(on, enableRcvCardsRealTimeColorSpace_ex(board->GetSlotToFPGA(), board->GetBoardType(), true));
        }
    }
    // The switch-off of all boards goes first and the switch-on last, so the cards do not use a
    // matrix set that is only partly loaded.
    sendGroups({off, data, on}, FrameCompositeType_RcvCardRealTimeColorSpace);
}
