/*
 * Stores the dynamic gamut settings and works out which of them differ between two objects. Each
 * method that touches the fields holds m_lock while it does so, shared for reads and exclusive for
 * writes, and the setters answer whether the held value changed. CopyToOther, CompareWithOther and
 * GetDiffData deal with the on/off flag and the colour space alone. They lock this object but not
 * the other, so the caller must keep the other one from changing meanwhile.
 */
#include "device/CDynaGamut.h"

#include <cmath>

#include "device/ScaledInt.h"
#include "device/StoreIfChanged.h"

namespace {
// Turns a fraction into the integer form that SDynaColorSpaceDiff carries: 0.25 becomes 25000. An
// int32_t ends at 2147483647, so the largest input that fits is about 21474.
int32_t scaled(double value)
{
    return ScaledInt(value, 100000.0);
}
}  // namespace

void CDynaGamut::SetDefault()
{
    CWriteLocker locker(&m_lock);
    m_bOnOff = false;
    m_bColorTempAdjust = false;
    m_colorSpace = SInputColorSpace();
}

bool CDynaGamut::SetDynaOnOff(bool on)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_bOnOff, on);
}

bool CDynaGamut::GetDynaOnOff()
{
    CReadLocker locker(&m_lock);
    return m_bOnOff;
}

bool CDynaGamut::SetDynaColorSpace(SInputColorSpace space)
{
    CWriteLocker locker(&m_lock);
    // Tested through !=, as in CompareWithOther and GetDiffData, so all three agree on what counts
    // as a different colour space.
    if (!(m_colorSpace != space))
        return false;
    m_colorSpace = space;
    return true;
}

SInputColorSpace CDynaGamut::GetDynaColorSpace()
{
    CReadLocker locker(&m_lock);
    return m_colorSpace;
}

bool CDynaGamut::SetDynaColorTempAdjust(bool on)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_bColorTempAdjust, on);
}

bool CDynaGamut::IsDynaColorTempAdjust()
{
    CReadLocker locker(&m_lock);
    return m_bColorTempAdjust;
}

bool CDynaGamut::SetCustomColorGamut(SDColorGamutInfo gamut)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_customGamut, gamut);
}

SDColorGamutInfo CDynaGamut::GetCustomColorGamut()
{
    CReadLocker locker(&m_lock);
    return m_customGamut;
}

bool CDynaGamut::IsUseCustomColorGamut(unsigned int)
{
    return true;
}

bool CDynaGamut::SetUseCustomColorGamut(unsigned int id, bool use)
{
    CWriteLocker locker(&m_lock);
    // try_emplace leaves an existing entry as it is and hands back its iterator, so one lookup
    // serves both cases. Starting from an empty map, (7, false) returns true because the entry is
    // new; a second (7, false) finds the entry and is left to StoreIfChanged.
    auto [it, inserted] = m_mapUseCustomGamut.try_emplace(id, use);
    if (inserted)
        return true;
    return StoreIfChanged(it->second, use);
}

void CDynaGamut::ClearUseCustomColorGamut()
{
    CWriteLocker locker(&m_lock);
    m_mapUseCustomGamut.clear();
}

bool CDynaGamut::IsExistUsedParam(unsigned int id)
{
    CReadLocker locker(&m_lock);
    // Tells whether an entry exists, not what it holds: an id stored with false counts too.
    return m_mapUseCustomGamut.count(id) > 0;
}

void CDynaGamut::CopyToOther(CDynaGamut* other)
{
    if (other == nullptr || other == this)
        return;
    CReadLocker locker(&m_lock);
    other->m_bOnOff = m_bOnOff;
    other->m_colorSpace = m_colorSpace;
}

bool CDynaGamut::CompareWithOther(CDynaGamut* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    CReadLocker locker(&m_lock);
    return m_bOnOff == other->m_bOnOff && !(m_colorSpace != other->m_colorSpace);
}

std::vector<SStepInfo> CDynaGamut::GetDiffData(CDynaGamut* other)
{
    std::vector<SStepInfo> steps;
    if (other == nullptr || other == this)
        return steps;
    CReadLocker locker(&m_lock);
    if (m_bOnOff != other->m_bOnOff)
        steps.push_back(SStepInfo::Make<uint8_t>(Diff_OnOff, static_cast<uint8_t>(other->m_bOnOff ? 1 : 0)));
    if (m_colorSpace != other->m_colorSpace) {
        const SInputColorSpace& cs = other->m_colorSpace;
        // One changed field is enough to send the whole colour space. signalKey keeps its zeros
        // here, as this setting belongs to no single input.
        SDynaColorSpaceDiff value;
        value.enQuickSet = cs.enQuickSet;
        value.enRedColorSpace = cs.enRedColorSpace;
        value.redTargetX = scaled(cs.redTargetX);
        value.redTargetY = scaled(cs.redTargetY);
        value.enGreenColorSpace = cs.enGreenColorSpace;
        value.greenTargetX = scaled(cs.greenTargetX);
        value.greenTargetY = scaled(cs.greenTargetY);
        value.enBlueColorSpace = cs.enBlueColorSpace;
        value.blueTargetX = scaled(cs.blueTargetX);
        value.blueTargetY = scaled(cs.blueTargetY);
        value.enWhitePointType = cs.enWhitePointType;
        value.whiteTargetX = scaled(cs.whiteTargetX);
        value.whiteTargetY = scaled(cs.whiteTargetY);
        value.colorTemperature = scaled(cs.colorTemperature);
        value.bHDMInfoframe = cs.bHDMInfoframe ? 1 : 0;
        steps.push_back(SStepInfo::Make<SDynaColorSpaceDiff>(Diff_ColorSpace, value));
    }
    return steps;
}
