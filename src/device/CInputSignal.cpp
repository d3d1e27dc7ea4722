/*
 * Keeps one SInputSignal per input in a map keyed by signal mask, next to the global HDR settings
 * and the reference input status. An entry mixes what is reported about the input (connection,
 * status, EDID support) with settings such as EDID, colour and viewport, and a new report is
 * merged so that the settings survive. The per-input accessors hand the map, the mask and a member
 * pointer to StoreIn or ReadFrom. CopyToOther, CompareWithOther and GetDiffData work on two
 * objects but lock only this one, so the caller must keep the other from changing meanwhile.
 */
#include "device/CInputSignal.h"

#include <cmath>

#include "device/ScaledInt.h"

namespace {
// The limit itself still counts as near. A NaN is near nothing, itself included, so a value
// holding one compares as changed each time.
bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-6;
}

// The reference to an array of exactly five elements makes the compiler reject a key of another
// length. The order of the elements is part of the step data, so whoever reads a step must use the
// same one.
void FillKey(int32_t (&key)[5], const SSignalMask& mask)
{
    key[0] = mask.slotNum;
    key[1] = mask.boardType;
    key[2] = mask.sameBoardIndex;
    key[3] = mask.sourceIndex;
    key[4] = mask.eSignalType;
}
}  // namespace

// Integer fields must match exactly; the minimum luminance and the chromaticities are doubles and
// get the tolerance of Near.
bool SHDRStatus::operator==(const SHDRStatus& o) const
{
    return eHDRFormat == o.eHDRFormat && eHDRColorSpace == o.eHDRColorSpace &&
           Near(dMinMasteringLuminance, o.dMinMasteringLuminance) &&
           iMaxMasteringLuminance == o.iMaxMasteringLuminance && iMaxCLL == o.iMaxCLL && iMaxFALL == o.iMaxFALL &&
           Near(redX, o.redX) && Near(redY, o.redY) && Near(greenX, o.greenX) && Near(greenY, o.greenY) &&
           Near(blueX, o.blueX) && Near(blueY, o.blueY) && Near(whiteX, o.whiteX) && Near(whiteY, o.whiteY);
}

bool SST2110Status::operator==(const SST2110Status& o) const
{
    return iCurrentSFP == o.iCurrentSFP && bRJ45Connected == o.bRJ45Connected && sfp[0] == o.sfp[0] &&
           sfp[1] == o.sfp[1] && bPTPOnline == o.bPTPOnline && bPTPSync == o.bPTPSync && syncTime == o.syncTime;
}

// Decides whether a new status is worth reporting. Only the fields named here count, so a field
// added to the status must be added here too, or a change to it alone goes unnoticed by
// AddInputSignalInfo and SetInputSignalInfos.
bool SCnntSignalStatus::SameReport(const SCnntSignalStatus& o) const
{
    return iWidth == o.iWidth && iHeight == o.iHeight && Near(dFrameRate, o.dFrameRate) &&
           iColorDepth == o.iColorDepth && iSampling == o.iSampling && hdrStatus == o.hdrStatus &&
           bInterlaced == o.bInterlaced && st2110Status == o.st2110Status;
}

bool SSignalEDID::operator==(const SSignalEDID& o) const
{
    return width == o.width && height == o.height && Near(frameRate, o.frameRate) && SelectIndex == o.SelectIndex &&
           bitDepth == o.bitDepth;
}

bool SColorRGBLevel::operator==(const SColorRGBLevel& o) const
{
    return Near(red, o.red) && Near(green, o.green) && Near(blue, o.blue);
}

// Two entries are equal when they stand for the same input and agree in both report and settings.
// The mask goes through IsSameSignal and the status through SameReport, so this equality is no
// stricter than those two. SameSignals builds on it.
bool SInputSignal::operator==(const SInputSignal& o) const
{
    return mask.IsSameSignal(o.mask) && bConnected == o.bConnected && status.SameReport(o.status) &&
           edidSupport == o.edidSupport && edid == o.edid && colorFormat == o.colorFormat &&
           colorAdjust == o.colorAdjust && highlight == o.highlight && shadow == o.shadow &&
           colorSpace == o.colorSpace && balance == o.balance && bLowLatency == o.bLowLatency &&
           bCropEnable == o.bCropEnable && viewportRect == o.viewportRect && eViewportType == o.eViewportType;
}

// The map is still empty here, so SetDefault sets only the layout type, the layers and the global
// HDR settings.
CInputSignal::CInputSignal()
{
    SetDefault();
}

CInputSignal::~CInputSignal()
{
    SetDefault();
}

// Resets the settings of each known input but keeps the entries themselves with their mask,
// connection, status and EDID support, since those describe the input and not a choice. The
// reference input status stays as well.
void CInputSignal::SetDefault()
{
    CWriteLocker locker(&m_lock);
    m_mapLayers.clear();
    m_eLayoutType = 6;
    m_globalHDR = SGlobalHDRInfo();
    const SInputSignal defaults;
    for (auto& [mask, signal] : m_mapSignals) {
        signal.edid = defaults.edid;
        // Inputs of this board type start from a 4096 x 2160 EDID with SelectIndex 0; their frame
        // rate and bit depth keep the common defaults assigned just above.
        if (signal.mask.boardType == 45) {
            signal.edid.width = 4096;
            signal.edid.height = 2160;
            signal.edid.SelectIndex = 0;
        }
        signal.colorFormat = defaults.colorFormat;
        signal.colorAdjust = defaults.colorAdjust;
        signal.highlight = defaults.highlight;
        signal.shadow = defaults.shadow;
        signal.colorSpace = defaults.colorSpace;
        signal.balance = defaults.balance;
        signal.bLowLatency = false;
        signal.bCropEnable = false;
        signal.eViewportType = defaults.eViewportType;
        // Makes the viewport cover the full picture: a 1920 x 1080 status gives {0, 0, 1920,
        // 1080}. If either side is 0 there is no picture size to use, and the old rectangle stays.
        // The product is formed in 64 bits because 65536 x 65536 would already overflow a 32-bit
        // int.
        if (static_cast<int64_t>(signal.status.iWidth) * signal.status.iHeight != 0)
            signal.viewportRect = SDRect{0, 0, signal.status.iWidth, signal.status.iHeight};
    }
}

// Takes no lock; the callers hold m_lock. Two empty maps are the same.
bool CInputSignal::SameSignals(const std::map<SSignalMask, SInputSignal>& a,
                               const std::map<SSignalMask, SInputSignal>& b)
{
    // Equal sizes are what allows the loop to advance the second iterator without testing for its
    // end.
    if (a.size() != b.size())
        return false;
    auto it = b.begin();
    // Both maps sort by the same key order, so equal contents must line up position by position,
    // and the first pair that differs settles the answer.
    for (const auto& [mask, signal] : a) {
        if (!mask.IsSameSignal(it->first) || signal != it->second)
            return false;
        ++it;
    }
    return true;
}

// Takes the list as the complete set of inputs. With inputs 1 and 2 held and a list of 2 and 3,
// input 2 keeps its settings with a new report, 3 is added as given, and 1 disappears together
// with its settings. An empty list therefore removes all inputs.
bool CInputSignal::SetInputSignalInfos(const std::vector<SInputSignal>& infos)
{
    CWriteLocker locker(&m_lock);
    std::map<SSignalMask, SInputSignal> fresh;
    for (const SInputSignal& info : infos) {
        // If a mask occurs twice in the list, the first entry wins.
        if (fresh.count(info.mask) != 0)
            continue;
        auto it = m_mapSignals.find(info.mask);
        if (it == m_mapSignals.end()) {
            fresh.emplace(info.mask, info);
            continue;
        }
        // Starting from the held entry keeps the settings; only the three reported parts are taken
        // from the list, and any settings in info are ignored for a known input.
        SInputSignal merged = it->second;
        merged.bConnected = info.bConnected;
        merged.status = info.status;
        merged.edidSupport = info.edidSupport;
        fresh.emplace(info.mask, merged);
    }
    // Compared before the swap, so a list that brings nothing new leaves the held map untouched
    // and returns false.
    if (SameSignals(fresh, m_mapSignals))
        return false;
    // Swapping exchanges the contents without copying entries; the old ones are freed when fresh
    // goes out of scope.
    m_mapSignals.swap(fresh);
    return true;
}

void CInputSignal::GetInputSignalInfos(std::vector<SInputSignal>& infos)
{
    CReadLocker locker(&m_lock);
    // Whatever the caller had in the vector is dropped, and the result follows the key order of
    // the map.
    infos.clear();
    for (const auto& [mask, signal] : m_mapSignals)
        infos.push_back(signal);
}

// Adds one input or updates its report, and leaves the other inputs alone, unlike
// SetInputSignalInfos. A new input is stored with the settings it brings.
bool CInputSignal::AddInputSignalInfo(const SInputSignal& info)
{
    CWriteLocker locker(&m_lock);
    auto it = m_mapSignals.find(info.mask);
    if (it == m_mapSignals.end()) {
        m_mapSignals.emplace(info.mask, info);
        return true;
    }
    SInputSignal& held = it->second;
    // For a known input only the connection and the status are compared and stored; the remaining
    // parts of info are not looked at.
    if (held.bConnected == info.bConnected && held.status.SameReport(info.status))
        return false;
    held.bConnected = info.bConnected;
    held.status = info.status;
    return true;
}

bool CInputSignal::RemoveInputSignalInfo(const SSignalMask& mask)
{
    CWriteLocker locker(&m_lock);
    // The settings of the input go with the entry. erase returns 0 for an unknown mask, which
    // becomes false.
    return m_mapSignals.erase(mask) != 0;
}

void CInputSignal::GetInputSignalMasks(std::vector<SSignalMask>& masks)
{
    CReadLocker locker(&m_lock);
    masks.clear();
    for (const auto& entry : m_mapSignals)
        masks.push_back(entry.first);
}

int CInputSignal::GetAccessCount()
{
    CReadLocker locker(&m_lock);
    return static_cast<int>(m_mapSignals.size());
}

// The index is a position in key order, from 0 to GetAccessCount() - 1. Count and mask are read
// under separate locks, so an index can go stale when inputs are added or removed in between; out
// of range yields a default mask.
SSignalMask CInputSignal::GetAccessMask(int index)
{
    CReadLocker locker(&m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_mapSignals.size())
        return SSignalMask();
    // Map iterators move one step at a time, so the cost grows with the index.
    return std::next(m_mapSignals.begin(), index)->first;
}

SInputSignal CInputSignal::GetInputSignal(const SSignalMask& mask)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapSignals.find(mask);
    // An unknown mask yields a default entry, which the caller can't tell from a held one by the
    // return value alone.
    return it == m_mapSignals.end() ? SInputSignal() : it->second;
}

bool CInputSignal::IsSignalConnected(const SSignalMask& mask)
{
    // No lock is taken in this body or in the other one-line accessors: the lookup is left to
    // ReadFrom and StoreIn. The last argument is the fallback value.
    return ReadFrom(m_mapSignals, mask, &SInputSignal::bConnected, false);
}

// Returns false both for an unknown input and for a state that is already held, so false does not
// prove that the input exists.
bool CInputSignal::SetSignalConnected(const SSignalMask& mask, bool connected)
{
    CWriteLocker locker(&m_lock);
    auto it = m_mapSignals.find(mask);
    if (it == m_mapSignals.end() || it->second.bConnected == connected)
        return false;
    SInputSignal& signal = it->second;
    signal.bConnected = connected;
    // A lost input has no picture size and no ST 2110 state. The zero size also makes a later
    // SetDefault leave the viewport alone. Frame rate, colour depth and the settings stay, and on
    // reconnecting the size remains 0 until a new status arrives.
    if (!connected) {
        signal.status.iWidth = 0;
        signal.status.iHeight = 0;
        signal.status.st2110Status = SST2110Status();
    }
    return true;
}

SCnntSignalStatus CInputSignal::GetStatus(const SSignalMask& mask)
{
    return ReadFrom(m_mapSignals, mask, &SInputSignal::status, SCnntSignalStatus());
}

void CInputSignal::SetSignalStatus(const SSignalMask& mask, const SCnntSignalStatus& status)
{
    CWriteLocker locker(&m_lock);
    auto it = m_mapSignals.find(mask);
    // Stores without comparing and reports nothing. An unknown mask is ignored and creates no
    // entry, and bConnected is not adjusted to the new status.
    if (it != m_mapSignals.end())
        it->second.status = status;
}

bool CInputSignal::SetEDIDSupport(const SSignalMask& mask, const SEDIDSupport& support)
{
    // The member pointer picks which part of the entry to write, so this setter and those for the
    // settings below differ only in the member and its type.
    return StoreIn(m_mapSignals, mask, &SInputSignal::edidSupport, support);
}

SEDIDSupport CInputSignal::GetEDIDSupport(const SSignalMask& mask)
{
    return ReadFrom(m_mapSignals, mask, &SInputSignal::edidSupport, SEDIDSupport());
}

bool CInputSignal::SetEDID(const SSignalMask& mask, const SSignalEDID& edid)
{
    return StoreIn(m_mapSignals, mask, &SInputSignal::edid, edid);
}

SSignalEDID CInputSignal::GetEDID(const SSignalMask& mask)
{
    return ReadFrom(m_mapSignals, mask, &SInputSignal::edid, SSignalEDID());
}

bool CInputSignal::SetColorFormat(const SSignalMask& mask, const SColorFormat& format)
{
    return StoreIn(m_mapSignals, mask, &SInputSignal::colorFormat, format);
}

SColorFormat CInputSignal::GetColorFormat(const SSignalMask& mask)
{
    return ReadFrom(m_mapSignals, mask, &SInputSignal::colorFormat, SColorFormat());
}

bool CInputSignal::SetColorAdjust(const SSignalMask& mask, const SColorAdjust& adjust)
{
    return StoreIn(m_mapSignals, mask, &SInputSignal::colorAdjust, adjust);
}

SColorAdjust CInputSignal::GetColorAdjust(const SSignalMask& mask)
{
    return ReadFrom(m_mapSignals, mask, &SInputSignal::colorAdjust, SColorAdjust());
}

bool CInputSignal::SetColorHighlight(const SSignalMask& mask, const SColorHighlight& highlight)
{
    return StoreIn(m_mapSignals, mask, &SInputSignal::highlight, highlight);
}

SColorHighlight CInputSignal::GetColorHighlight(const SSignalMask& mask)
{
    return ReadFrom(m_mapSignals, mask, &SInputSignal::highlight, SColorHighlight());
}

bool CInputSignal::SetColorShadow(const SSignalMask& mask, const SColorShadow& shadow)
{
    return StoreIn(m_mapSignals, mask, &SInputSignal::shadow, shadow);
}

SColorShadow CInputSignal::GetColorShadow(const SSignalMask& mask)
{
    return ReadFrom(m_mapSignals, mask, &SInputSignal::shadow, SColorShadow());
}

bool CInputSignal::SetColorSpace(const SSignalMask& mask, const SInputColorSpace& space)
{
    return StoreIn(m_mapSignals, mask, &SInputSignal::colorSpace, space);
}

SInputColorSpace CInputSignal::GetColorSpace(const SSignalMask& mask)
{
    return ReadFrom(m_mapSignals, mask, &SInputSignal::colorSpace, SInputColorSpace());
}

bool CInputSignal::SetBalance(const SSignalMask& mask, const SBalance& balance)
{
    return StoreIn(m_mapSignals, mask, &SInputSignal::balance, balance);
}

SBalance CInputSignal::GetBalance(const SSignalMask& mask)
{
    return ReadFrom(m_mapSignals, mask, &SInputSignal::balance, SBalance());
}

bool CInputSignal::SetLowLatency(const SSignalMask& mask, bool on)
{
    return StoreIn(m_mapSignals, mask, &SInputSignal::bLowLatency, on);
}

bool CInputSignal::GetLowLatency(const SSignalMask& mask)
{
    return ReadFrom(m_mapSignals, mask, &SInputSignal::bLowLatency, false);
}

bool CInputSignal::SetViewportRt(const SSignalMask& mask, const SDRect& rect)
{
    return StoreIn(m_mapSignals, mask, &SInputSignal::viewportRect, rect);
}

SDRect CInputSignal::GetViewportRt(const SSignalMask& mask)
{
    // The fallback is an all-zero rectangle, written out here instead of relying on the default of
    // SDRect.
    return ReadFrom(m_mapSignals, mask, &SInputSignal::viewportRect, SDRect{0, 0, 0, 0});
}

bool CInputSignal::SetViewportType(const SSignalMask& mask, EZoomMode type)
{
    return StoreIn(m_mapSignals, mask, &SInputSignal::eViewportType, type);
}

EZoomMode CInputSignal::GetViewportType(const SSignalMask& mask)
{
    return ReadFrom(m_mapSignals, mask, &SInputSignal::eViewportType, EZoomMode(0));
}

bool CInputSignal::SetViewportCropEnable(const SSignalMask& mask, bool on)
{
    return StoreIn(m_mapSignals, mask, &SInputSignal::bCropEnable, on);
}

bool CInputSignal::GetViewportCropEnable(const SSignalMask& mask)
{
    return ReadFrom(m_mapSignals, mask, &SInputSignal::bCropEnable, false);
}

bool CInputSignal::SetGlobalHDRInfo(const SGlobalHDRInfo& info)
{
    CWriteLocker locker(&m_lock);
    const SGlobalHDRInfo& held = m_globalHDR;
    // The gain is the one double and is compared with tolerance; the rest must match exactly. A
    // new field needs its own term here, or a change to it alone would be lost.
    if (held.eHDRFormat == info.eHDRFormat && held.bPQMaxCLLOverrideOnOff == info.bPQMaxCLLOverrideOnOff &&
        held.iPQMaxCLLOverrideValue == info.iPQMaxCLLOverrideValue && Near(held.dPQGain, info.dPQGain) &&
        held.bPQAutoBrighten == info.bPQAutoBrighten &&
        held.bHLGHDRDynamicCalibration == info.bHLGHDRDynamicCalibration)
        return false;
    m_globalHDR = info;
    return true;
}

SGlobalHDRInfo CInputSignal::GetGlobalHDRInfo()
{
    CReadLocker locker(&m_lock);
    return m_globalHDR;
}

bool CInputSignal::SetReferenceInStatus(const SReferenceInStatus& status)
{
    CWriteLocker locker(&m_lock);
    // A frame rate that moves by no more than 1e-6 is not a change, so repeated equal reports
    // return false.
    if (m_referenceIn.bConnected == status.bConnected && Near(m_referenceIn.dFrameRate, status.dFrameRate))
        return false;
    m_referenceIn = status;
    return true;
}

void CInputSignal::GetReferenceInStatus(SReferenceInStatus& status)
{
    CReadLocker locker(&m_lock);
    status = m_referenceIn;
}

// Copies an input whole if the other object lacks it, but for an input it already has only the
// colour space is carried over. Inputs that exist only in the other object stay there, so the two
// need not be equal afterwards.
void CInputSignal::CopyToOther(CInputSignal* other)
{
    if (other == nullptr || other == this)
        return;
    CReadLocker locker(&m_lock);
    for (const auto& [mask, signal] : m_mapSignals) {
        auto it = other->m_mapSignals.find(mask);
        if (it == other->m_mapSignals.end())
            other->m_mapSignals.emplace(mask, signal);
        else
            it->second.colorSpace = signal.colorSpace;
    }
}

bool CInputSignal::CompareWithOther(CInputSignal* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    CReadLocker locker(&m_lock);
    // Covers the inputs alone: the global HDR settings, the layout type and the reference input
    // status are not compared.
    return SameSignals(m_mapSignals, other->m_mapSignals);
}

// Builds the steps that lead from this object to the other, so each step carries the other's
// value. They come grouped by input in key order, and within an input in the order of the tests
// below. A null or identical object gives an empty list.
std::vector<SStepInfo> CInputSignal::GetDiffData(CInputSignal* other)
{
    std::vector<SStepInfo> steps;
    if (other == nullptr || other == this)
        return steps;
    CReadLocker locker(&m_lock);
    // Passing this test does not guarantee a step: differences in status, connection, low latency,
    // cropping or viewport, or in the set of inputs, lead into the loop but produce nothing there.
    if (SameSignals(m_mapSignals, other->m_mapSignals))
        return steps;
    for (const auto& [mask, theirs] : other->m_mapSignals) {
        auto it = m_mapSignals.find(mask);
        // Steps describe changed settings of inputs both sides know. One that only the other has
        // is skipped, and one that only this object has is never visited.
        if (it == m_mapSignals.end())
            continue;
        const SInputSignal& mine = it->second;
        if (!(mine.edid == theirs.edid)) {
            // The whole EDID is sent even if one field differs, with the frame rate in hundredths:
            // 60.0 becomes 6000.
            SSignalEDIDDiff value;
            FillKey(value.signalKey, theirs.mask);
            value.width = theirs.edid.width;
            value.height = theirs.edid.height;
            value.frameRate = ScaledInt(theirs.edid.frameRate, 100.0);
            value.selectIndex = theirs.edid.SelectIndex;
            value.bitDepth = theirs.edid.bitDepth;
            steps.push_back(SStepInfo::Make<SSignalEDIDDiff>(Diff_EDID, value));
        }
        if (!(mine.colorFormat == theirs.colorFormat)) {
            SSignalFormatDiff value;
            FillKey(value.signalKey, theirs.mask);
            value.eColorFormat = theirs.colorFormat.eColorFormat;
            value.eQuanRange = theirs.colorFormat.eQuanRange;
            steps.push_back(SStepInfo::Make<SSignalFormatDiff>(Diff_ColorFormat, value));
        }
        if (!(mine.colorAdjust == theirs.colorAdjust)) {
            SSignalColorAdjustDiff value;
            FillKey(value.signalKey, theirs.mask);
            value.blackLevel = theirs.colorAdjust.iBlackLevel;
            value.contrast = theirs.colorAdjust.iContrast;
            value.hue = theirs.colorAdjust.iHue;
            value.saturation = theirs.colorAdjust.iSaturation;
            steps.push_back(SStepInfo::Make<SSignalColorAdjustDiff>(Diff_ColorAdjust, value));
        }
        // theirs by name: clang 14 takes no structured binding into a lambda.
        auto rgbStep = [&, &theirs = theirs](int32_t code, const SColorRGBLevel& level) {
            // Shared by highlight and shadow, which have the same three levels and differ only in
            // the item code. It is called at once within this pass of the loop, so capturing by
            // reference is valid.
            SSignalRGBDiff value;
            FillKey(value.signalKey, theirs.mask);
            value.red = ScaledInt(level.red, 1.0);
            value.green = ScaledInt(level.green, 1.0);
            value.blue = ScaledInt(level.blue, 1.0);
            steps.push_back(SStepInfo::Make<SSignalRGBDiff>(code, value));
        };
        if (!(mine.highlight == theirs.highlight))
            rgbStep(Diff_Highlight, theirs.highlight);
        if (!(mine.shadow == theirs.shadow))
            rgbStep(Diff_Shadow, theirs.shadow);
        if (mine.colorSpace != theirs.colorSpace) {
            const SInputColorSpace& cs = theirs.colorSpace;
            SDynaColorSpaceDiff value;
            // The same struct serves CDynaGamut, where the key stays zero; here the key has to say
            // which input the colour space belongs to.
            FillKey(value.signalKey, theirs.mask);
            value.enQuickSet = cs.enQuickSet;
            value.enRedColorSpace = cs.enRedColorSpace;
            value.redTargetX = ScaledInt(cs.redTargetX, 10000.0);
            value.redTargetY = ScaledInt(cs.redTargetY, 10000.0);
            value.enGreenColorSpace = cs.enGreenColorSpace;
            value.greenTargetX = ScaledInt(cs.greenTargetX, 10000.0);
            value.greenTargetY = ScaledInt(cs.greenTargetY, 10000.0);
            value.enBlueColorSpace = cs.enBlueColorSpace;
            value.blueTargetX = ScaledInt(cs.blueTargetX, 10000.0);
            value.blueTargetY = ScaledInt(cs.blueTargetY, 10000.0);
            value.enWhitePointType = cs.enWhitePointType;
            value.whiteTargetX = ScaledInt(cs.whiteTargetX, 10000.0);
            value.whiteTargetY = ScaledInt(cs.whiteTargetY, 10000.0);
            value.colorTemperature = ScaledInt(cs.colorTemperature, 10000.0);
            value.bHDMInfoframe = cs.bHDMInfoframe ? 1 : 0;
            steps.push_back(SStepInfo::Make<SDynaColorSpaceDiff>(Diff_ColorSpace, value));
        }
        if (!(mine.balance == theirs.balance)) {
            SSignalBalanceDiff value;
            FillKey(value.signalKey, theirs.mask);
            value.balance = theirs.balance.iBalance;
            value.deEmphasis = theirs.balance.iDeEmphasis;
            value.outputSwing = theirs.balance.iOutputSwing;
            steps.push_back(SStepInfo::Make<SSignalBalanceDiff>(Diff_Balance, value));
        }
    }
    return steps;
}
