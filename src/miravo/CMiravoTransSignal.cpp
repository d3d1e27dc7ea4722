// Input-signal settings (EDID, format, HDR, colour adjustment, highlight,
// shadow, colour space, balance) into the video sources and the FPGAs.
#include <memory>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/CMiravoTransShared.h"

using transshared::outputGroupInUse;
using transshared::presentInputPort;

namespace {
using transshared::kConvert;

// The present port of the signal, held while its video source is used.
struct SSignalSource {
    // Shared ownership matters here: getVideoSource() hands out a raw pointer, and this handle
    // keeps the port alive while a setter works through it.
    std::shared_ptr<CInputPortSimulator> port;
    // Dereferences port without a test, so missing() has to be checked first.
    CVideoSource* operator->() const { return port->getVideoSource(); }
    bool missing() const { return port == nullptr || port->getVideoSource() == nullptr; }
};

// A slot, board type or index too large for the model's narrower fields gives a handle that is
// missing(), not one wrapped onto another port. Callers therefore test the handle before they
// narrow the same numbers for the FPGA frames.
SSignalSource sourceOf(int slot, int boardType, int signalIndex)
{
    return {presentInputPort(slot, boardType, signalIndex)};
}

}  // namespace

// The size and rate arguments are not used: the values come from the EDID record the device holds
// for this signal, so that record has to be up to date before the call. The frame goes out only
// when the video source reports a change, and that report is also the result.
bool CMiravoTrans::SetSignalEDID(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                                 int /*select*/, int /*width*/, int /*height*/, int /*frameRate*/)
{
    if (m_pDeviceBase == nullptr) {
        return false;
    }
    const SSignalEDID stored =
        m_pDeviceBase->GetEDID(transshared::signalMask(slot, boardType, sameBoardIndex, signalIndex, signalType));
    const SSignalSource source = sourceOf(slot, boardType, signalIndex);
    if (source.missing()) {
        return false;
    }
    tagSVibVideoEDID edid{};
    edid.rate = kConvert.TransEDIDFrameRates(static_cast<float>(stored.frameRate));
    edid.width = static_cast<uint16_t>(stored.width);
    edid.height = static_cast<uint16_t>(stored.height);
    // Bit 8 is always set and the low two bits carry the converted bit depth. The & 0x3 keeps a
    // larger code out of the other bits: a code of 2 gives 0x102, a code of 5 gives 0x101.
    edid.mode = static_cast<uint16_t>(0x100 | (kConvert.TransEDIDBitWidth(stored.bitDepth) & 0x3));
    const bool changed = source->setVideoEDID(edid) != 0;
    if (changed) {
        CArmToFpgaFrame::setInputVideoEDID(static_cast<uint16_t>(slot), static_cast<uint8_t>(boardType), 0,
                                           static_cast<uint16_t>(signalIndex), false);
    }
    return changed;
}

bool CMiravoTrans::SetSignalFormat(int slot, int boardType, int /*sameBoardIndex*/, int signalIndex,
                                   int /*signalType*/, int colorFormat, int quanRange)
{
    const SSignalSource source = sourceOf(slot, boardType, signalIndex);
    if (source.missing()) {
        return false;
    }
    const auto s = static_cast<uint16_t>(slot);
    const auto t = static_cast<uint8_t>(boardType);
    // Both setters run before either result is tested, so the source receives the new range and
    // the new format whichever branch follows. With the calls placed in the if chain itself, a
    // changed range would skip setColorFormat.
    const bool range = source->setVideoGrayRangeExtend(static_cast<uint8_t>(kConvert.TransQuanRange(quanRange))) != 0;
    const bool format = source->setColorFormat(static_cast<uint8_t>(colorFormat)) != 0;
    if (range) {
        CArmToFpgaFrame::setGrayRangeExtend(s, t, 0);
        CArmToFpgaFrame::setColorSpaceConversionCoefficient(s, t, static_cast<uint16_t>(signalIndex));
    } else if (format) {
        CArmToFpgaFrame::setGrayRangeExtend(s, t, 0);
        CArmToFpgaFrame::setColorFormat(s, t);
    } else {
        // Neither value changed: no frame is sent, and the caller sees the same false as for an
        // absent port.
        return false;
    }
    return true;
}

// Unlike the per-signal setters, this one tests nothing for change: with a device present, each
// call recomputes the PQ gains and sends the whole series of frames again.
bool CMiravoTrans::SetGlobalHDRInfo()
{
    if (m_pDeviceBase == nullptr) {
        return false;
    }
    const SGlobalHDRInfo hdr = m_pDeviceBase->GetGlobalHDRInfo();
    // With no group in use only these two group fields are skipped; the gains and frames below
    // still follow.
    if (COutputGroup* group = outputGroupInUse()) {
        group->SetOGHDRMode(static_cast<uint8_t>(kConvert.TransHDRFormat(hdr.eHDRFormat)));
        group->SetOGHDRDynamicCali(hdr.bHLGHDRDynamicCalibration ? 1 : 0);
    }
    SetRcvsPQGain(0);
    CArmToFpgaFrame::setShutterSync(1, {}, 1);
    CArmToFpgaFrame::setGamutConversionCoefficient();
    CArmToFpgaFrame::setRcvCardsRealTimeColorSpace(kAllPorts, 0, kAllPorts, false);
    CArmToFpgaFrame::setRcvCardsRealTimeColor(kAllPorts, 0, 0);
    return true;
}

bool CMiravoTrans::SetSignalColorAdjust(int slot, int boardType, int /*sameBoardIndex*/, int signalIndex,
                                        int signalType, int blackLevel, int contrast, int hue, int saturation)
{
    spdlog::info("slot: {},boardtype: {},signalindex: {},signaltype: {},black: {}, contrast: {}, hue: {}, "
                 "saturation:{}",
                 slot, boardType, signalIndex, signalType, blackLevel, contrast, hue, saturation);
    const SSignalSource source = sourceOf(slot, boardType, signalIndex);
    if (source.missing()) {
        return false;
    }
    const auto s = static_cast<uint16_t>(slot);
    const auto t = static_cast<uint8_t>(boardType);
    const auto p = static_cast<uint8_t>(signalIndex);
    // Word 0 is the hue, the low half of word 1 the saturation, and word 2 packs the black level
    // above the contrast: 0x00400200 splits into black level 0x40 and contrast 0x200.
    const SSignalColorAdjustWords words = kConvert.TransSignalColorAdjust(blackLevel, contrast, hue, saturation);
    bool picture = source->SetVideoConstrast(static_cast<uint16_t>(words.word[2] & 0xFFFF)) != 0;
    // The setter stands to the left of || so that it runs even after an earlier one reported a
    // change. With the operands swapped, a changed contrast would keep hue and saturation from
    // being stored.
    picture = source->SetVideoHue(static_cast<int32_t>(words.word[0])) != 0 || picture;
    picture = source->SetVideoSaturation(static_cast<uint16_t>(words.word[1] & 0xFFFF)) != 0 || picture;
    if (picture) {
        CArmToFpgaFrame::setVideoPictureAdjust(s, t, 0, p);
    }
    // The black level has a frame of its own and stays out of the picture flag, so changing it
    // alone sends no picture-adjust frame, and changing only the contrast sends no black-level
    // frame.
    if (source->SetVideoBlackLevel(static_cast<uint16_t>(words.word[2] >> 16)) != 0) {
        CArmToFpgaFrame::setBalckLevelShadowHighlightAdjustOp(s, t, p);
    }
    // True means that the port was found, not that a value changed.
    return true;
}

bool CMiravoTrans::SetSignalHightlight(int slot, int boardType, int /*sameBoardIndex*/, int signalIndex,
                                       int /*signalType*/, int /*red*/, int /*green*/, int /*blue*/)
{
    CArmToFpgaFrame::setBalckLevelShadowHighlightAdjustOp(static_cast<uint16_t>(slot),
                                                          static_cast<uint8_t>(boardType),
                                                          static_cast<uint8_t>(signalIndex));
    return true;
}

bool CMiravoTrans::SetSignalShadow(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                                   int red, int green, int blue)
{
    // Highlight and shadow share one frame call, which names just the port, so both requests take
    // the same path.
    return SetSignalHightlight(slot, boardType, sameBoardIndex, signalIndex, signalType, red, green, blue);
}

bool CMiravoTrans::SetSignalColorspace(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                                       int globalSelect, int redSelect, int redX, int redY, int greenSelect,
                                       int greenX, int greenY, int blueSelect, int blueX, int blueY, int whiteSelect,
                                       int whiteX, int whiteY, bool hdmiInfoFrame)
{
    spdlog::debug("SetSignalColorspace slot = {},boardType = {},sameBoardIndex = {},signalIndex = {},"
                  "signalType = {},globalSelect = {},redSelect = {},redX = {},redY = {},greenSelect = {},"
                  "greenX = {},greenY = {},blueSelect = {},blueX = {},blueY = {},whiteSelect = {},whiteX = {},"
                  "whiteY = {},bHdmi = {}",
                  slot, boardType, sameBoardIndex, signalIndex, signalType, globalSelect, redSelect, redX, redY,
                  greenSelect, greenX, greenY, blueSelect, blueX, blueY, whiteSelect, whiteX, whiteY, hdmiInfoFrame);
    const SSignalSource source = sourceOf(slot, boardType, signalIndex);
    if (source.missing()) {
        return false;
    }
    // Chromaticities arrive as integers in steps of 1/10000: a redX of 6400 becomes 0.64. The
    // divisor has to be floating point, since integer division would cut each fraction to 0.
    tagSOGCustomOutputColorSpace custom;
    custom.redX = static_cast<float>(redX / 10000.0);
    custom.redY = static_cast<float>(redY / 10000.0);
    custom.greenX = static_cast<float>(greenX / 10000.0);
    custom.greenY = static_cast<float>(greenY / 10000.0);
    custom.blueX = static_cast<float>(blueX / 10000.0);
    custom.blueY = static_cast<float>(blueY / 10000.0);
    custom.whiteX = static_cast<float>(whiteX / 10000.0);
    custom.whiteY = static_cast<float>(whiteY / 10000.0);
    const uint8_t hdmi = hdmiInfoFrame ? 1 : 0;
    // The source takes globalSelect as it is, while the output group further down gets the
    // converted code. Each of the three setters runs whatever the earlier ones returned, and
    // changed collects their results.
    bool changed = source->SetVideoColorSpace(static_cast<uint8_t>(globalSelect)) != 0;
    changed = source->SetVideoColorSpaceRcvInfoFrame(hdmi) != 0 || changed;
    changed = source->SetVideoCustomColorSpace(custom) != 0 || changed;

    COutputGroup* group = outputGroupInUse();
    if (group == nullptr) {
        return false;
    }
    tagSOGLayerInfoData layer0{};
    group->GetOGLayerInfo(0, layer0);
    spdlog::debug("layer0 slot={}, boardType={}; videoIdx={}", uint16_t{layer0.video.slot},
                  layer0.video.boardType, layer0.video.videoIdx);
    // The group's output colour space follows this signal only if layer 0 shows it; a signal seen
    // only on other layers changes just its own video source. The comparison uses the unnarrowed
    // arguments, so a large index cannot match by wrapping.
    if (layer0.video.slot == slot && layer0.video.boardType == boardType && layer0.video.videoIdx == signalIndex) {
        group->SetOGOutputColorSpace(kConvert.TransSignalColorSpace(globalSelect));
        group->SetOGOutputColorSpaceRcvInfoFrame(hdmi);
        group->SetOGCustomOutputColorSpace(custom);
        group->EnableOGPreciseColorManagement(1);
    }
    // Only the three video-source setters decide this; the results of the group's setters play no
    // part in whether frames are sent.
    if (changed) {
        CArmToFpgaFrame::setGamutConversionCoefficient();
        CArmToFpgaFrame::setRcvCardsRealTimeColorSpace(kAllPorts, 0, kAllPorts, false);
        CArmToFpgaFrame::setRcvCardsRealTimeColor(kAllPorts, 0, 0);
        CArmToFpgaFrame::setColorSpaceConversionCoefficient(static_cast<uint16_t>(slot),
                                                            static_cast<uint8_t>(boardType),
                                                            static_cast<uint16_t>(signalIndex));
    }
    return true;
}

bool CMiravoTrans::SetSignalBalance(int slot, int boardType, int /*sameBoardIndex*/, int signalIndex,
                                    int /*signalType*/, int balance, int /*deEmphasis*/, int /*outputSwing*/)
{
    const SSignalSource source = sourceOf(slot, boardType, signalIndex);
    if (source.missing()) {
        return false;
    }
    // De-emphasis and swing stay at 3 whatever the request says.
    tagSVibVideoBalance record;
    record.balance = static_cast<uint8_t>(balance);
    record.deEmphasis = 3;
    record.outputSwing = 3;
    // The balance frame is sent only on a reported change, but the method returns true either way
    // once the port is found.
    if (source->SetVideoBalance(record) != 0) {
        CArmToFpgaFrame::setBalance(static_cast<uint16_t>(slot), static_cast<uint8_t>(boardType),
                                    static_cast<uint8_t>(signalIndex));
    }
    return true;
}
