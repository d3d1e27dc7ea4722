// Cabinet operations on the current project's wall layout: adding (the
// parameter set must be known and its file present), removing (beacons off
// and the cards' test pattern cleared first) and the per-cabinet settings.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/RequestNote.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CmiravoOptLog.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/CZipImplement.h"

namespace {

// Percentages are divided by this, so 85 becomes 0.85. It is a double, so dividing an int by it
// keeps the fraction.
constexpr double kPercentScale = 100.0;
// Colour coordinates and luminances arrive as integers in steps of 0.00001.
constexpr double kColorScale = 100000.0;

// Builds the name under which a type's parameter file is looked up: the id as lowercase hex,
// zero-padded to eight digits. Type 4660 gives "00001234". A 32-bit id never needs more than eight
// digits, so with the terminator it takes 9 of the 16 bytes.
std::string typeFileName(uint32_t typeId)
{
    char name[16];
    std::snprintf(name, sizeof(name), "%08x", typeId);
    return name;
}

// An input of 31270 gives 0.3127. The cast comes before the division, so no digits are lost to
// integer arithmetic.
double scaled(int32_t value) { return static_cast<double>(value) / kColorScale; }

// Converts one request entry to the device layer's form. The space selectors are copied as they
// are, while coordinates and luminances go through scaled(). Red, green and blue each carry an
// achievable and a custom point; white has only the achievable one.
SCabinetColorSpace colorSpace(const SRkUsedParamColorSpace& in)
{
    SCabinetColorSpace out;
    out.selected_space = in.colorSpace;
    out.red_space = in.redSpace;
    out.red_x = scaled(in.achievableRedX);
    out.red_y = scaled(in.achievableRedY);
    out.red_luminance = scaled(in.achievableRedL);
    out.red_custom_x = scaled(in.customRedX);
    out.red_custom_y = scaled(in.customRedY);
    out.green_space = in.greenSpace;
    out.green_x = scaled(in.achievableGreenX);
    out.green_y = scaled(in.achievableGreenY);
    out.green_luminance = scaled(in.achievableGreenL);
    out.green_custom_x = scaled(in.customGreenX);
    out.green_custom_y = scaled(in.customGreenY);
    out.blue_space = in.blueSpace;
    out.blue_x = scaled(in.achievableBlueX);
    out.blue_y = scaled(in.achievableBlueY);
    out.blue_luminance = scaled(in.achievableBlueL);
    out.blue_custom_x = scaled(in.customBlueX);
    out.blue_custom_y = scaled(in.customBlueY);
    out.white_space = in.whiteSpace;
    out.white_x = scaled(in.achievableWhiteX);
    out.white_y = scaled(in.achievableWhiteY);
    out.white_luminance = scaled(in.achievableWhiteL);
    // Only converted to double, not divided by kColorScale like the values above.
    out.full_color = static_cast<double>(in.fullColor);
    return out;
}

}  // namespace

// Decides whether cabinets of this type may be added, and records a refusal note with the reason
// when they may not. A type passes when it resolves to a pack and that pack's parameter file
// exists on disk. alsoInUse widens the lookup to the parameter sets already in use; it does not
// waive the file check.
bool CMiravoHelper::cabinetTypeUsable(uint32_t typeId, bool alsoInUse)
{
    SCabinetParam param = m_pDeviceBase->GetCabinetParamById(typeId);
    // A null pack id is how both lookups report an unknown type. The library is asked first, so
    // the in-use set serves only as a fallback.
    if (param.pack_id == GetNULL_UUID() && alsoInUse) {
        param = m_pDeviceBase->GetUsedCabinetParamByID(typeId);
    }
    if (param.pack_id == GetNULL_UUID()) {
        requestnote::refuse(fmt::format("cabinet type 0x{:08x} is in no pack of the cabinet library", typeId));
        return false;
    }
    const std::string path = m_auxiliary->GetCabParamFilePath(m_pDeviceBase->GetProcessorID().ToString(),
                                                              param.pack_id.ToString(), typeFileName(typeId));
    // An empty path counts as missing too, and is caught before the disk is touched.
    if (path.empty() || !CZipImplement::FileExist(path)) {
        requestnote::refuse(fmt::format("cabinet type 0x{:08x}: its parameter file {} of pack {} is missing", typeId,
                                        typeFileName(typeId), param.pack_id.ToString()));
        return false;
    }
    return true;
}

// Fills the full record for one cabinet and hands it to the device layer. It checks nothing
// itself, so callers must run cabinetTypeUsable() and roomForCabinets() first. Lock, selection and
// override gain are not part of the request and start at fixed defaults.
void CMiravoHelper::addCabinet(const SRkAddCaninets& cabinet)
{
    SCabinetInfo info;
    info.id = SUUID(cabinet.cabinetId);
    info.iPortIndex = cabinet.portIndex;
    info.iZOrder = cabinet.zOrder;
    info.layerId = SUUID(cabinet.layerId);
    info.groupId = SUUID(cabinet.groupId);
    info.uParamType = static_cast<uint32_t>(cabinet.typeId);
    info.position = SPoint{cabinet.x, cabinet.y};
    info.size = SSize{cabinet.width, cabinet.height};
    info.bLock = false;
    info.iStringIndex = cabinet.stringIndex;
    info.bSelect = false;
    info.overrideGain = SOverrideGain();
    (void)m_pDeviceBase->AddNewCabinet(info);
}

bool CMiravoHelper::AddNewCabinet(SRkAddCaninets cabinet)
{
    // Logged ahead of the checks, so refused requests appear in the operation log as well.
    m_optLog->operation(m_className, "AddNewCabinet");
    // A single add also accepts a type known only from the parameter sets in use;
    // AddMultiCabinet() passes false and accepts library types only.
    if (!cabinetTypeUsable(static_cast<uint32_t>(cabinet.typeId), true)) {
        return false;
    }
    if (!roomForCabinets({cabinet})) {
        return false;
    }
    addCabinet(cabinet);
    return true;
}

// Checks the store limit for a whole request before anything is added. Only ids not yet held use
// up room, and the set counts an id repeated within the request once.
bool CMiravoHelper::roomForCabinets(const std::vector<SRkAddCaninets>& cabinets)
{
    std::set<SUUID> fresh;
    for (const SRkAddCaninets& cabinet : cabinets) {
        const SUUID id(cabinet.cabinetId);
        if (!m_pDeviceBase->HoldsCabinet(id)) {
            fresh.insert(id);
        }
    }
    // Nothing new means no growth, so the limit is not consulted. This return also keeps the "- 1"
    // below from acting on an empty set.
    if (fresh.empty()) {
        return true;
    }
    // The last new id decides: all fit or none is added.
    const size_t count = static_cast<size_t>(m_pDeviceBase->GetCabinetCount()) + fresh.size() - 1;
    // With 10 cabinets held and 3 new ids, count is 10 + 3 - 1 = 12: the number held just before
    // the last new one goes in.
    return RoomForKey("CMiravoHelper cabinets", false, count, m_storeLimits.cabinets);
}

// Adds a list as all or nothing as far as the checks go: size, types and room are settled before
// the first addCabinet() call, so a refusal leaves the project unchanged. An empty list passes and
// returns true.
bool CMiravoHelper::AddMultiCabinet(const std::vector<SRkAddCaninets>& cabinets)
{
    m_optLog->operation(m_className, "AddMultiCabinet");
    // A list of exactly kMaxCabinetList entries is still accepted.
    if (cabinets.size() > kMaxCabinetList) {
        requestnote::refuse(fmt::format("{} cabinets in one request, more than {}", cabinets.size(), kMaxCabinetList));
        return false;
    }
    // Each type is looked up once, however many cabinets it has.
    std::set<int32_t> usable;
    for (const SRkAddCaninets& cabinet : cabinets) {
        if (usable.count(cabinet.typeId) == 0) {
            if (!cabinetTypeUsable(static_cast<uint32_t>(cabinet.typeId), false)) {
                return false;
            }
            // Only types that passed are remembered; the first unusable one ends the request, so
            // failures need no cache.
            usable.insert(cabinet.typeId);
        }
    }
    if (!roomForCabinets(cabinets)) {
        return false;
    }
    for (size_t i = 0; i < cabinets.size(); ++i) {
        addCabinet(cabinets[i]);
    }
    return true;
}

// Turns whole percentages into factors: intensity 85 and red 100 become 0.85 and 1.0. The factors
// are filled in even when enable is false.
SOverrideGain CMiravoHelper::overrideGainOf(bool enable, int intensity, int red, int green, int blue)
{
    SOverrideGain gain;
    gain.bEnable = enable;
    gain.dIntensityGain = intensity / kPercentScale;
    gain.dRedGain = red / kPercentScale;
    gain.dGreenGain = green / kPercentScale;
    gain.dBlueGain = blue / kPercentScale;
    return gain;
}

// Shared by both delete requests, which check the list size beforehand. The order matters: beacons
// and test patterns are addressed by cabinet id, so they are dealt with while the cabinets still
// exist.
void CMiravoHelper::removeCabinets(const std::vector<std::string>& cabinetIds)
{
    // A failure here is logged and does not stop the removal.
    if (!m_miravoTrans->SetBeaconEnable(cabinetIds, false)) {
        spdlog::error("clear beacon failed!!!");
    }
    // A separate pass, so every listed cabinet's pattern is cleared before the first one is
    // deleted.
    for (size_t i = 0; i < cabinetIds.size(); ++i) {
        (void)SetRcvTestPattern(cabinetIds[i], 0);
    }
    for (size_t i = 0; i < cabinetIds.size(); ++i) {
        (void)m_pDeviceBase->DeleteCabinet(SUUID(cabinetIds[i]));
    }
}

bool CMiravoHelper::DeleteCabinet(const std::vector<std::string>& cabinetIds)
{
    m_optLog->operation(m_className, "DeleteCabinet");
    if (cabinetIds.size() > kMaxCabinetList) {
        requestnote::refuse(fmt::format("{} cabinets in one request, more than {}", cabinetIds.size(), kMaxCabinetList));
        return false;
    }
    removeCabinets(cabinetIds);
    return true;
}

// Removes cabinets and renumbers others in one request. It calls removeCabinets() rather than
// DeleteCabinet(), so the operation log gets a single entry.
bool CMiravoHelper::DelteCabinetAndSetLayout(const std::vector<std::string>& cabinetIds,
                                             const std::vector<SRkCabinetStringIndex>& stringIndexes)
{
    m_optLog->operation(m_className, "DelteCabinetAndSetLayout");
    if (cabinetIds.size() > kMaxCabinetList) {
        requestnote::refuse(fmt::format("{} cabinets in one request, more than {}", cabinetIds.size(), kMaxCabinetList));
        return false;
    }
    removeCabinets(cabinetIds);
    // Runs after the deletions, so the new indexes are applied to the reduced layout.
    for (size_t i = 0; i < stringIndexes.size(); ++i) {
        (void)m_pDeviceBase->SetCabinetLayoutIndex(SUUID(stringIndexes[i].cabinetId), stringIndexes[i].stringIndex);
    }
    return true;
}

bool CMiravoHelper::SetCabinetZOrder(const std::string& cabinetId, int zOrder)
{
    m_optLog->operation(m_className, "SetCabinetZOrder");
    (void)m_pDeviceBase->SetCabinetZOrder(SUUID(cabinetId), zOrder);
    return true;
}

bool CMiravoHelper::SetCabinetBelongLayer(const std::vector<std::string>& cabinetIds, const std::string& layerId)
{
    m_optLog->operation(m_className, "SetCabinetBelongLayer");
    // Converted once, since all listed cabinets go to the same layer.
    const SUUID layer(layerId);
    for (size_t i = 0; i < cabinetIds.size(); ++i) {
        (void)m_pDeviceBase->SetCabinetBelongLayer(SUUID(cabinetIds[i]), layer);
    }
    return true;
}

bool CMiravoHelper::SetCabinetBelongGroup(const std::vector<std::string>& cabinetIds, const std::string& groupId)
{
    m_optLog->operation(m_className, "SetCabinetBelongGroup");
    const SUUID group(groupId);
    for (size_t i = 0; i < cabinetIds.size(); ++i) {
        (void)m_pDeviceBase->SetCabinetBelongGroup(SUUID(cabinetIds[i]), group);
    }
    return true;
}

// Changes type and size together, because the size belongs to the new type. All listed cabinets
// get the same width and height; their positions are not touched here.
bool CMiravoHelper::SetCabinetParamType(const std::vector<std::string>& cabinetIds, int typeId, int width,
                                        int height)
{
    m_optLog->operation(m_className, "SetCabinetParamType");
    for (size_t i = 0; i < cabinetIds.size(); ++i) {
        const SUUID id(cabinetIds[i]);
        (void)m_pDeviceBase->SetCabinetParamType(id, static_cast<uint32_t>(typeId));
        (void)m_pDeviceBase->SetCabinetSize(id, SSize{width, height});
    }
    return true;
}

// Unlike the setters that apply one value to a list of ids, each entry here carries its own
// coordinates.
bool CMiravoHelper::SetCabinetPosition(const std::vector<SRkCabinetPosition>& positions)
{
    m_optLog->operation(m_className, "SetCabinetPosition");
    for (size_t i = 0; i < positions.size(); ++i) {
        (void)m_pDeviceBase->SetCabinetPosition(SUUID(positions[i].cabinetId), SPoint{positions[i].x, positions[i].y});
    }
    return true;
}

bool CMiravoHelper::SetCabinetStringIndex(const std::vector<SRkCabinetStringIndex>& stringIndexes)
{
    m_optLog->operation(m_className, "SetCabinetStringIndex");
    for (size_t i = 0; i < stringIndexes.size(); ++i) {
        (void)m_pDeviceBase->SetCabinetLayoutIndex(SUUID(stringIndexes[i].cabinetId), stringIndexes[i].stringIndex);
    }
    return true;
}

bool CMiravoHelper::SetCabinetLocked(const std::vector<std::string>& cabinetIds, bool locked)
{
    m_optLog->operation(m_className, "SetCabinetLocked");
    for (size_t i = 0; i < cabinetIds.size(); ++i) {
        (void)m_pDeviceBase->SetCabinetLockOnOff(SUUID(cabinetIds[i]), locked);
    }
    return true;
}

bool CMiravoHelper::SetCabinetOverrideGain(const std::vector<std::string>& cabinetIds, bool enable, int intensity,
                                           int red, int green, int blue)
{
    m_optLog->operation(m_className, "SetCabinetOverrideGain");
    // Built once, so every listed cabinet receives identical factors.
    const SOverrideGain gain = overrideGainOf(enable, intensity, red, green, blue);
    for (size_t i = 0; i < cabinetIds.size(); ++i) {
        (void)m_pDeviceBase->SetCabinetOverrideGain(SUUID(cabinetIds[i]), gain);
    }
    return true;
}

// Works per cabinet type, not per cabinet: each entry is addressed by its type id. If a type is
// listed twice, both entries are sent in list order.
bool CMiravoHelper::SetUsedParamColorSpace(const std::vector<SRkUsedParamColorSpace>& spaces)
{
    m_optLog->operation(m_className, "SetUsedParamColorSpace");
    for (size_t i = 0; i < spaces.size(); ++i) {
        (void)m_pDeviceBase->SetUsedParamColorspace(static_cast<uint32_t>(spaces[i].typeId), colorSpace(spaces[i]));
    }
    return true;
}
