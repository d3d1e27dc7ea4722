/*
 * Copies the settings kept in the device model into the simulated processor, translating each
 * value into the processor's own codes on the way. SetParamInfoToProcessor drives it: input
 * signals first, then the output group in use, the device-wide data, and last the presets, ports
 * and receiving cards. The steps write into objects reached through CDeviceSimulator::m_helper, so
 * the simulator instance is requested before that member is used. The small builders in
 * transshared turn device structures into processor records, so that one input or 3D setting is
 * encoded the same way wherever it is needed.
 */
#include "miravo/CMiravoTrans.h"

#include <algorithm>
#include <vector>

#include <cstring>
#include <map>
#include <string>

#include <spdlog/spdlog.h>

#include "calc/CCT2ColorCoord.h"
#include "calc/SaturatedCast.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/CMiravoTransShared.h"
#include "miravo/CTrans2Miravo.h"

namespace {

// Added to the genlock frame rate before it is stored.
constexpr float kFrameIntervalOffset = 0.000009f;
// Preset ids run from 0 to 127; each is asked for and the invalid ones are skipped.
constexpr int kPresetIds = 128;
// White of a colour temperature outside what the conversion accepts.
constexpr float kD65X = 0.3127F;
constexpr float kD65Y = 0.3290F;
}  // namespace

namespace transshared {

const CMiravoTransDataConverter kConvert;

// The instance is requested for its effect alone: the static helper is handed out only after the
// simulator has been asked for.
CDeviceSimulatorHelper& helper()
{
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper;
}

std::shared_ptr<COutputGroup> groupInUse()
{
    return helper().currentOutputGroup();
}

CBasicData* basicData()
{
    return helper().getBasicData();
}

// Gives a bare pointer that owns nothing and is good only while the group stays in the helper's
// list. An index past the end gives null, as does an empty list: with two groups, index 2 has
// none.
COutputGroup* outputGroupInUse()
{
    CDeviceSimulator::getInstance();
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    if (helper.m_curOutputGroupIdx >= helper.m_outputGroups.size()) {
        return nullptr;
    }
    return helper.m_outputGroups[helper.m_curOutputGroupIdx].get();
}

std::shared_ptr<CInputPortSimulator> presentInputPort(int slot, int boardType, int portIndex)
{
    // Checked before the casts, which would otherwise wrap: slot 65536 would become 0 and find the
    // port of another slot. Board type 0xFF is refused, so 0xFE is the highest accepted, while a
    // port index may be 0xFF.
    if (slot < 0 || slot > 0xFFFF || boardType < 0 || boardType >= 0xFF || portIndex < 0 || portIndex > 0xFF) {
        return nullptr;
    }
    return CDeviceSimulator::getInstance()->getInputPortSimulator(
        static_cast<uint16_t>(slot), static_cast<uint8_t>(boardType), static_cast<uint8_t>(portIndex), 1);
}

// Encodes an input for the layer list and the 3D records alike. The board index is fixed at 0, so
// sameBoardIndex has no influence on the key.
tagSOG3DEachRightEyeInput videoKey(const SSignalMask& mask)
{
    tagSOG3DEachRightEyeInput key;
    key.slot = static_cast<uint16_t>(mask.slotNum);
    key.boardType = static_cast<uint8_t>(mask.boardType);
    key.boardIdx = 0;
    // Needs key.boardType from the line above, because the code of a signal type is looked up
    // together with its board type.
    key.videoType = kConvert.TransSignalType(key.boardType, mask.eSignalType);
    key.videoIdx = static_cast<uint8_t>(mask.sourceIndex);
    key.clipId = 0;
    return key;
}

tagSOG3DMode modeOf(int32_t sourceFormat)
{
    tagSOG3DMode mode;
    mode.mode = static_cast<uint8_t>(kConvert.Trans3DSourceFormat(sourceFormat));
    return mode;
}

SSignalMask signalMask(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType)
{
    SSignalMask mask;
    mask.slotNum = slot;
    mask.boardType = boardType;
    mask.sameBoardIndex = sameBoardIndex;
    mask.sourceIndex = signalIndex;
    mask.eSignalType = signalType;
    return mask;
}

// Gains are stored in hundredths: 1.5 becomes 150. SaturatedUnsigned does the narrowing to 16 bits
// in place of a plain cast.
uint16_t gainCode(double gain) { return SaturatedUnsigned<uint16_t>(gain * 100.0); }

uint32_t delayValue(int32_t ms, int32_t us, int32_t ns)
{
    return static_cast<uint32_t>(kConvert.Trans3DDelay(ms, us, ns));
}

tagSOG3DOutputOrder singleOrderOf(const SSigle3D& single)
{
    tagSOG3DOutputOrder order;
    // The flag is turned round: left eye first is 0, right eye first is 1.
    order.left = single.bLeftPriority ? 0 : 1;
    order.delayTime = delayValue(single.iMsDelay, single.iUsDelay, single.iNsDelay);
    return order;
}

// The four eye priorities keep their order, P0 in place 0 up to P3 in place 3, and are narrowed to
// a byte each without translation.
tagSOGDouble3DOutputOrder doubleOrderOf(const SDouble3D& d)
{
    tagSOGDouble3DOutputOrder order;
    order.order[0] = static_cast<uint8_t>(d.EyePriority.P0);
    order.order[1] = static_cast<uint8_t>(d.EyePriority.P1);
    order.order[2] = static_cast<uint8_t>(d.EyePriority.P2);
    order.order[3] = static_cast<uint8_t>(d.EyePriority.P3);
    order.delayTime = delayValue(d.iMsDelay, d.iUsDelay, d.iNsDelay);
    return order;
}

// Packs five records one behind the other into the byte array: first mode, right eye 1, second
// mode, left eye 2, right eye 2. The order is the record's layout, so moving one put call shifts
// the records behind it.
tagSOGEachDouble3DInputInfo double3DInputs(const SDouble3D& d)
{
    tagSOGEachDouble3DInputInfo info;
    uint8_t* at = info.bytes;
    // Takes the write position by reference, so each call continues where the last one ended.
    // Nothing here checks the end of the array; the static_assert below the function does that at
    // build time.
    auto put = [&at](const auto& record) {
        std::memcpy(at, &record, sizeof(record));
        at += sizeof(record);
    };
    put(modeOf(d.iSourceFormat1));
    put(videoKey(d.RightEye1));
    put(modeOf(d.iSourceFormat2));
    put(videoKey(d.LeftEye2));
    put(videoKey(d.RightEye2));
    return info;
}
// Two modes and three inputs must fill the array exactly. If one of the types grows, the build
// stops here instead of the copies running past the array or leaving a gap.
static_assert(sizeof(tagSOG3DMode) * 2 + sizeof(tagSOG3DEachRightEyeInput) * 3 ==
                  sizeof(tagSOGEachDouble3DInputInfo),
              "a double-3D input record holds two modes and three inputs");

}  // namespace transshared

using namespace transshared;

// Gives the highest max_luminance among the cabinet parameters in use, or 0 when there is no
// device model or no parameter. With 600, 1000 and 800 the result is 1000.
uint32_t CMiravoTrans::CalcUsedCabinetMaxBrightness()
{
    if (m_pDeviceBase == nullptr) {
        return 0;
    }
    std::vector<SCabinetParam> params;
    m_pDeviceBase->GetUsedParamInfo(params);
    uint32_t maximum = 0;
    for (const auto& param : params) {
        maximum = std::max(maximum, static_cast<uint32_t>(param.max_luminance));
    }
    return maximum;
}

// Without a device model nothing is sent. Without an output group in use the input signals and the
// device-wide data still go out, and only the two steps that write into a group are left out.
void CMiravoTrans::SetParamInfoToProcessor()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    pushInputSignals();
    COutputGroup* group = outputGroupInUse();
    if (group != nullptr) {
        pushOutputGroup(*group);
    }
    pushDeviceWide();
    const uint8_t inUse = CDeviceSimulator::m_helper.m_curOutputGroupIdx;
    // Presets and cards are sent only when group 0 or 1 is in use; with a higher index this step
    // is left out.
    if (group != nullptr && inUse <= 1) {
        pushPresetsAndCards(*group);
    }
}

void CMiravoTrans::pushInputSignals()
{
    std::vector<SInputSignal> inputs;
    m_pDeviceBase->GetInputSignalInfos(inputs);
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    for (const SInputSignal& input : inputs) {
        const std::shared_ptr<CInputPortSimulator> port = model->getInputPortSimulator(
            static_cast<uint16_t>(input.mask.slotNum), static_cast<uint8_t>(input.mask.boardType),
            static_cast<uint8_t>(input.mask.sourceIndex), 1);
        CVideoSource* source = port != nullptr ? port->getVideoSource() : nullptr;
        // An input that the device model knows but the simulator has no port or video source for
        // is skipped, and the following inputs are still sent.
        if (source == nullptr) {
            continue;
        }
        tagSVibVideoEDID edid{};
        edid.rate = kConvert.TransEDIDFrameRates(static_cast<float>(input.edid.frameRate));
        edid.width = static_cast<uint16_t>(input.edid.width);
        edid.height = static_cast<uint16_t>(input.edid.height);
        // Bit 8 is always set and the low two bits hold the bit depth code: code 2 gives 0x102.
        edid.mode = static_cast<uint16_t>(0x100 | (kConvert.TransEDIDBitWidth(input.edid.bitDepth) & 0x3));
        source->setVideoEDID(edid);

        const SSignalColorAdjustWords words =
            kConvert.TransSignalColorAdjust(input.colorAdjust.iBlackLevel, input.colorAdjust.iContrast,
                                            input.colorAdjust.iHue, input.colorAdjust.iSaturation);
        tagSVibVideoColorAdjust adjust;
        // The converted adjustment comes as three words. Hue fills the first; the others hold two
        // 16-bit values each, low half first. A word[2] of 0x00400080 gives contrast 0x80 and
        // black level 0x40, and a word[1] of 0xFFFF0064 gives saturation 100 and bright
        // compensation -1, as that half is signed.
        adjust.hue = static_cast<int32_t>(words.word[0]);
        adjust.saturation = static_cast<uint16_t>(words.word[1] & 0xFFFF);
        adjust.brightCompensation = static_cast<int16_t>(words.word[1] >> 16);
        adjust.contrast = static_cast<uint16_t>(words.word[2] & 0xFFFF);
        adjust.blackLevel = static_cast<uint16_t>(words.word[2] >> 16);
        source->setVideoColorAdjust(adjust);

        source->EnableVibVideoClip(input.bCropEnable ? 1 : 0);
        // The rectangle is sent with the crop switched off as well, so the source holds the
        // current one whatever the switch says.
        tagSVibVideoMultiClip clip;
        clip.x = static_cast<uint16_t>(input.viewportRect.x);
        clip.y = static_cast<uint16_t>(input.viewportRect.y);
        clip.width = static_cast<uint16_t>(input.viewportRect.width);
        clip.height = static_cast<uint16_t>(input.viewportRect.height);
        source->SetVibVideoMultiClipInfo(clip);

        source->setColorFormat(static_cast<uint8_t>(input.colorFormat.eColorFormat));
        source->setVideoGrayRangeExtend(static_cast<uint8_t>(input.colorFormat.eQuanRange));
        tagSVibVideoBalance balance;
        // Only the balance comes from the device model; the two values after it are the same for
        // each input.
        balance.balance = static_cast<uint8_t>(input.balance.iBalance);
        balance.deEmphasis = 3;
        balance.outputSwing = 3;
        source->SetVideoBalance(balance);
    }
}

void CMiravoTrans::pushLayers(COutputGroup& group)
{
    // Emptied first, since the loop below only adds or replaces: a layer deleted in the device
    // model would otherwise stay in the group.
    group.ClearLayerInfoVector();
    std::vector<SSignalLayer> layers;
    m_pDeviceBase->GetAllSignalLayerInfos(layers);
    // Sorted by z, so the layers go out from the lowest to the highest whatever order the device
    // model lists them in. Of two layers with the same z, the later in the list stays: with A and
    // then B at 3, only B is sent.
    std::map<uint8_t, SSignalLayer> byZ;
    for (size_t idx = 0; idx < layers.size(); ++idx) {
        const SSignalLayer& layer = layers[idx];
        spdlog::info("layerVects idx = {},slotNum = {},boardType = {},signalIndex = {},signalType = {},"
                     "sameBoardIndex = {},zValue = {}",
                     idx, layer.mask.slotNum, layer.mask.boardType, layer.mask.sourceIndex, layer.mask.eSignalType,
                     layer.mask.sameBoardIndex, layer.zValue);
        byZ[static_cast<uint8_t>(layer.zValue)] = layer;
    }
    for (auto& [z, layer] : byZ) {
        const tagSOG3DEachRightEyeInput key = videoKey(layer.mask);
        tagSOGLayerVideo video;
        video.slot = key.slot;
        video.boardType = key.boardType;
        video.boardIdx = key.boardIdx;
        video.videoType = key.videoType;
        video.videoIdx = key.videoIdx;
        video.clipId = 0;
        group.SetOGLayerVideo(z, video);
        // Called once the group holds the layer's video. It gets the layer's id as well as its
        // input, because several layers may show the same input.
        CalcInputClipAndLayerInfo(layer.mask, layer.id);
    }
}

// Sends the single and the double 3D settings in every case; the type given to Enable3D says which
// kind is on. Each part of the group therefore matches the device model even while it is not in
// use.
void CMiravoTrans::push3D(COutputGroup& group)
{
    const S3DInfo info = m_pDeviceBase->Get3DInfo();
    group.Enable3D(static_cast<uint8_t>(kConvert.Trans3DType(info.eType)));
    group.Set3DOutputOrder(singleOrderOf(info.Single));
    tagSOG3DModeList modes;
    tagSOG3DRightEyeInput rightEyes;
    for (const S3DInput& input : info.Single.Inputs) {
        // Both lists grow together, so entry n of the modes and entry n of the right eyes belong
        // to the same 3D input. Skipping an input in only one of them would shift all that follow.
        modes.modes.push_back(modeOf(input.eSourceFormat));
        rightEyes.input.push_back(videoKey(input.signal));
    }
    group.Set3DModeList(modes);
    group.Set3DRightEyeInput(rightEyes);

    const SDouble3D& d = info.Double;
    group.SetDouble3DOutputOrder(doubleOrderOf(d));
    tagSOGDouble3DInputInfo doubleInputs;
    // Double 3D has one input record, which already holds both of its inputs, so this list has
    // exactly one entry.
    doubleInputs.inputs.push_back(double3DInputs(d));
    group.SetDouble3DEyesInputInfo(doubleInputs);
}

// Replaces the group's layers, canvas, 3D, test pattern, brightness, colour and screen state in
// one pass, reading each value from the device model again. It relies on its caller for
// m_pDeviceBase not being null.
void CMiravoTrans::pushOutputGroup(COutputGroup& group)
{
    pushLayers(group);

    const SSize canvas = m_pDeviceBase->GetCanvasSize();
    group.SetOGCanvasSize({static_cast<uint32_t>(canvas.width), static_cast<uint32_t>(canvas.height)});
    group.SetOGCanvasCalculationMethod(tagUOGCanvasCalculation{});

    push3D(group);

    // Test pattern.
    if (m_pDeviceBase->GetTestPatternOnOff()) {
        group.SetTestMode(static_cast<uint8_t>(kConvert.TransTestMode(m_pDeviceBase->GetTestPatternType())), 0);
    } else {
        // Mode 0 is the pattern switched off. The custom colour below is sent all the same.
        group.SetTestMode(0, 0);
    }
    SColor color = m_pDeviceBase->GetCustomColor();
    group.SetTestModeRGB(static_cast<uint16_t>(color.red), static_cast<uint16_t>(color.green),
                         static_cast<uint16_t>(color.blue));

    // Brightness.
    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();
    int brightness = m_pDeviceBase->GetBrightness();
    // Must be known before the ratio is converted, because TransGlobalBrightness takes it together
    // with the brightness and the adjust type. It is 0 when no cabinet parameters are in use.
    uint32_t maximum = CalcUsedCabinetMaxBrightness();
    uint16_t ratio = kConvert.TransGlobalBrightness(brightness, static_cast<int>(maximum),
                                           m_pDeviceBase->GetBrightnessAdjustType());
    // The ratio counts in ten-thousandths: 5000 gives a factor of 0.5. With grayscale optimization
    // off the factor is 1.0 and the gamma does not depend on the brightness.
    basic->SetGammaBirght(m_pDeviceBase->GetGrayscaleOptimization() ? static_cast<float>(ratio / 10000.0) : 1.0F);
    group.SetOGBright(ratio);
    group.SetOGBrightNits(static_cast<uint16_t>(brightness));
    group.SetOGMaxBright(static_cast<uint16_t>(maximum));

    // Colour temperature and gains.
    const bool temperatureOn =
        basic->getColorTemperatureSwitchSupportFlag() == 0 || m_pDeviceBase->GetColorTemperatureOnOff();
    // A support flag of 0 turns the colour temperature on whatever the user's switch says; with
    // any other value the switch decides.
    group.EnableOGColorTemperature(temperatureOn ? 1 : 0);
    group.SetOGColorTemperature(static_cast<uint16_t>(m_pDeviceBase->GetColorTemperature()));
    const SColorGain gain = m_pDeviceBase->GetGain();
    group.SetOGR(gainCode(gain.iRedGain));
    group.SetOGG(gainCode(gain.iGreenGain));
    group.SetOGB(gainCode(gain.iBlueGain));
    group.SetOGBrightGain(gainCode(gain.iIntensityGain));

    pushDynamicColourSpace(group);

    // HDR, freeze and blackout.
    group.SetOGHDRMode(static_cast<uint8_t>(kConvert.TransHDRFormat(m_pDeviceBase->GetGlobalHDRInfo().eHDRFormat)));
    group.FreezeScreen(m_pDeviceBase->GetFreezeOnOff() ? 1 : 0);
    group.EnableScreen(m_pDeviceBase->GetBlackoutOnOff() ? 1 : 0);
}

// Sends the target colour space with its primaries and white point, the switch for it, and then
// calls the two methods that follow from it. The custom coordinates go out whatever quick set is
// chosen.
void CMiravoTrans::pushDynamicColourSpace(COutputGroup& group)
{
    const SInputColorSpace dyna = m_pDeviceBase->GetDynaColorSpace();
    const bool dynaOn = m_pDeviceBase->GetDynaOnOff();
    tagSOGCustomOutputColorSpace custom;
    custom.redX = static_cast<float>(dyna.redTargetX);
    custom.redY = static_cast<float>(dyna.redTargetY);
    custom.greenX = static_cast<float>(dyna.greenTargetX);
    custom.greenY = static_cast<float>(dyna.greenTargetY);
    custom.blueX = static_cast<float>(dyna.blueTargetX);
    custom.blueY = static_cast<float>(dyna.blueTargetY);
    custom.whiteX = static_cast<float>(dyna.whiteTargetX);
    custom.whiteY = static_cast<float>(dyna.whiteTargetY);
    // Type 2 gives the white point as a temperature, so the coordinates copied above are replaced
    // by converted ones. Every other type keeps the stored coordinates.
    if (dyna.enWhitePointType == 2) {
        const auto temperature = static_cast<float>(dyna.colorTemperature);
        SPointF white;
        if (!CCCT2ColorCoord().CCTtoColorCoord(temperature, &white, false)) {
            spdlog::warn("SetParamInfoToProcessor colorTemperature = {} is outside 1000 to 25000 K, white D65",
                         temperature);
            // The fallback keeps the white point defined when the conversion refuses the
            // temperature. For 30000 K, which is outside the range, the group gets 0.3127 and
            // 0.3290.
            white = {kD65X, kD65Y};
        }
        spdlog::info("SetParamInfoToProcessor CCTtoColorCoord colorTemperature = {},x = {},y = {}", temperature,
                     white.x, white.y);
        custom.whiteX = white.x;
        custom.whiteY = white.y;
    }
    group.SetOGOutputColorSpace(kConvert.TransSignalColorSpace(dyna.enQuickSet));
    group.SetOGOutputColorSpaceRcvInfoFrame(dyna.bHDMInfoframe ? 1 : 0);
    group.SetOGCustomOutputColorSpace(custom);
    group.EnableOGPreciseColorManagement(dynaOn ? 1 : 0);
    group.SetOGDynamicColorTemperatureSwitch(m_pDeviceBase->IsDynaColorTempAdjust() ? 1 : 0);
    // These two come last, after the colour space and its switches have been stored in the group.
    setScreenLxy();
    setOGCustomTargetColorSpace();
}

void CMiravoTrans::pushDeviceWide()
{
    CDeviceSimulator::getInstance();
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    CBasicData* basic = helper.getBasicData();

    basic->SetOutputBitWidth(static_cast<uint8_t>(kConvert.TransVideoNetworkBitDepth(m_pDeviceBase->GetVideoNetworkBitDepth())));

    SGenlockSource genlock = m_pDeviceBase->GetGenlockSource();
    basic->SetVsync(static_cast<uint8_t>(kConvert.TransGenlockSource(genlock.source)));
    tagSVsyncInfoVsyncSource source;
    source.slot = static_cast<uint16_t>(genlock.signal.slotNum);
    source.boardType = static_cast<uint8_t>(genlock.signal.boardType);
    source.reserved = 0;
    // Uses the board type already stored in the record, so it has to follow that assignment.
    source.signalType = kConvert.TransSignalType(source.boardType, genlock.signal.eSignalType);
    source.portIdx = static_cast<uint8_t>(genlock.signal.sourceIndex);
    basic->SetVsyncSource(source);
    // The offset is tiny beside the rate: 59.94 is stored as about 59.940009. The sum is made in
    // double; a float near 60 is too coarse to hold so small a step well.
    basic->SetFrameInterval(genlock.frameRate + static_cast<double>(kFrameIntervalOffset), ECalWay_None);

    // 3D LUT.
    const bool lutOn = m_pDeviceBase->Get3DLUTOnOff();
    const double strength = m_pDeviceBase->GetStrength();
    const std::string lutName = m_pDeviceBase->Get3DLUTFileName();
    const std::string lutTitle = m_pDeviceBase->Get3DLUTTitle();
    const std::vector<S3DLUTPoint> lut = m_pDeviceBase->Get3DLUTData();
    helper.SetDevice3DLUTEanble(lutOn);
    helper.SetDevice3DLUTStrength(static_cast<int>(kConvert.Trans3DLUTStrength(strength)));
    helper.SetDevice3DLUTFileInfo(lutName, lutTitle);
    // The table is handed over as a bare pointer without a length, so the count must be checked
    // first. A short table is logged and not sent, but the switch, strength and names above have
    // been set by then.
    if (lut.size() >= kDevice3DLUTPoints) {
        helper.SetDevice3DLUTTable(lut.data());
    } else {
        spdlog::error("SetParamInfoToProcessor 3D LUT of {} points dropped, {} expected", lut.size(),
                      kDevice3DLUTPoints);
    }

    // Colour curves.
    helper.SetColorCurveEnable(m_pDeviceBase->GetColorCurvesOnOff());
    const ENetworkBitDepth depth = m_pDeviceBase->GetVideoNetworkBitDepth();
    // Four curves, each sent as its control points and as the table calculated from them. The
    // table depends on the network bit depth, so a change of depth needs the tables sent again
    // even if no point has moved.
    for (int32_t t = 0; t < 4; ++t) {
        const auto type = static_cast<ECurvesType>(t);
        std::vector<SRkPoint> points;
        for (const SPointF& p : m_pDeviceBase->GetCurvesPosition(type)) {
            points.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
        }
        const std::vector<uint32_t> curve = m_pDeviceBase->CalcCurveTable(type, depth);
        const std::vector<int32_t> table(curve.begin(), curve.end());
        // The processor numbers its channels in its own way; points and table must both use this
        // translated number, or they would describe different curves.
        const int channel = kConvert.TransColorCurvesType(t);
        helper.SetColorCurvePosition(channel, points);
        helper.SetColorCurveTable(channel, table);
    }

    // Colour magic.
    const SColorMagicData magic = m_pDeviceBase->GetAllColorHSVRGB();
    helper.SetColorMagicEnable(m_pDeviceBase->GetColorMagicOnOff());
    for (int i = 0; i < SColorMagicData::kHsvCount; ++i) {
        const SConvertedTriple v = kConvert.TransColorHSV(magic.hsv[i]);
        helper.SetColorHSV(i, v.value[0], v.value[1], v.value[2]);
    }
    for (int j = 0; j < SColorMagicData::kRgbCount; ++j) {
        const SConvertedTriple v = kConvert.TransColorRGB(magic.rgb[j]);
        helper.SetColorRGB(j, v.value[0], v.value[1], v.value[2]);
    }

    // Frame-rate multiplication.
    const SFrameMultiInfo multi = m_pDeviceBase->GetFramerateMultiplication();
    const uint8_t freq = kConvert.TransFramerateMulti(static_cast<uint8_t>(multi.FrequencyMultiplication));
    const uint8_t remap = kConvert.TransFramerateMulti(static_cast<uint8_t>(multi.FramerateMultiplication));
    // At most one of the three kinds is left on: frequency multiplication in modes 1 and 2, frame
    // remapping in mode 3 and 3D frame remapping in mode 4. Each case also turns the other two
    // off, so nothing from an earlier mode remains. An unknown mode leaves the switches as they
    // are.
    switch (multi.FramerateMultiMode) {
    case 0:
        basic->EnableFreqMult(0);
        basic->EnableFrameRemapping(0);
        basic->Enable3DFrameRemapping(0);
        break;
    case 1:
        basic->EnableFreqMult(1);
        basic->EnableFrameRemapping(0);
        basic->Enable3DFrameRemapping(0);
        basic->SetFreqMultMode(kConvert.TransFrameMultiWay(multi.FramerateMultiMode));
        break;
    case 2:
        basic->EnableFreqMult(1);
        // A multiple whose code is 0 switches the multiplication off again, so mode 2 ends like
        // mode 0 apart from the mode set below.
        if (freq == 0) {
            basic->EnableFreqMult(0);
        }
        basic->EnableFrameRemapping(0);
        basic->Enable3DFrameRemapping(0);
        basic->SetFreqMultMode(1);
        break;
    case 3:
        basic->EnableFreqMult(0);
        basic->EnableFrameRemapping(1);
        basic->Enable3DFrameRemapping(0);
        break;
    case 4:
        basic->EnableFreqMult(0);
        basic->EnableFrameRemapping(0);
        basic->Enable3DFrameRemapping(1);
        break;
    default:
        break;
    }
    // Both multiples are written in every mode, also while their switch is off.
    basic->SetFreqMultMultiple(freq);
    basic->SetFrameRemappingMultiple(remap);
    // Follows the switches and multiples, so that all of them are in place when it runs.
    CalcFrameFreqMultCoordinate();
}

void CMiravoTrans::pushPresetsAndCards(COutputGroup& group)
{
    // Preset scenes: each valid id named after its preset and saved.
    tagSPresetSceneCnt count;
    // Stays 0 here; the loop adds only list entries. The count is sent after the loop even when
    // the list is empty.
    count.lastId = 0;
    for (int id = 0; id < kPresetIds; ++id) {
        const SPresetConfig config = m_pDeviceBase->GetPresetConfig(id);
        if (!config.bValid) {
            continue;
        }
        const auto sceneId = static_cast<uint16_t>(id);
        count.list.push_back({sceneId, 1});
        SPresetSceneName name;
        // Copies no more bytes than the field holds, so a longer name is cut at the field's size.
        std::memcpy(name.name, config.sName.data(), std::min(config.sName.size(), sizeof(name.name)));
        group.getPresetSceneInfo(sceneId, 1);
        group.ModifyPresetSceneName(sceneId, name);
        group.SavePresetScene(sceneId);
    }
    group.SetPresetSceneCnt(count);

    // Input low delay per present input port with a video source.
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(1)) {
        for (CInputPortSimulator* port : board->getInputPortSimulators()) {
            if (port == nullptr || port->getVideoSource() == nullptr) {
                continue;
            }
            // Goes the other way from the rest of the push: the mask is built from the simulator's
            // port, and its port type is turned back into the device model's signal type, because
            // GetSignalLowLatency looks inputs up by that mask.
            SSignalMask mask;
            mask.slotNum = board->GetSlot();
            mask.boardType = board->GetBoardType();
            mask.sameBoardIndex = 0;
            mask.sourceIndex = port->GetPortIdx();
            mask.eSignalType = CTrans2Miravo::TransSignalType(port->GetPortType());
            port->getVideoSource()->setVideoLowDelay(m_pDeviceBase->GetSignalLowLatency(mask) ? 1 : 0);
        }
    }

    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();
    basic->setAddtionVideoDelay(static_cast<uint8_t>(m_pDeviceBase->GetAdditionalVideoDelay()));
    // The processor counts from 0 and the device model from 1: a multiple of 1 is stored as 0, and
    // 4 as 3.
    basic->setGenLockFrameMulti(static_cast<uint8_t>(m_pDeviceBase->GetGenLockFrameMulti() - 1));
    const SVirtualPixels pixels = m_pDeviceBase->GetVirtualPixels();
    basic->SetVirtualPixelStatusAndMode(static_cast<uint8_t>(kConvert.tanslateVirtualMode(pixels.eMode)),
                                        static_cast<uint8_t>(kConvert.tanslateVirtualRouting(pixels.eRouting)));
    basic->SetVirtualPixelOffset(static_cast<uint8_t>(pixels.eCol), static_cast<uint8_t>(pixels.eRow));

    // Ports and receiving cards; the backup bytes first, as the areas read them.
    CalcNetportBackup();
    // The ports are worked through for all ports before the cabinet layout, and the values for the
    // receiving cards follow after both.
    CalcNetportArea(kAllPorts);
    CalcCabinetLayout(kAllPorts);
    uint8_t removed = 0;
    CalcNetportRcvBrightness("", removed, 1);
    CalcBackupNetportRcvColorSpace();
    SetRcvsPQGain(1);
}
