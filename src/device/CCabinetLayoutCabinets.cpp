// Cabinets of the layout and the receiving cards that drive them.

#include <algorithm>

#include "device/CCabinetLayout.h"
#include "device/CFailover.h"
#include "device/CRcvStatusData.h"
#include "device/StoreIfChanged.h"

namespace {
// Value of GetFailOverRole at which a cabinet's card is looked up from the other end of the port's
// chain.
constexpr int kCabinetReversedChainRole = 2;
}  // namespace

// Finds the cabinet and runs the callback under one write lock, which is what lets a callback use
// CountParamUse and DropParamUse. The edit count grows only when the callback returns true. The
// generation is not touched, so a setter that alters the chain has to call cabinetsChanged as
// well.
template <typename Fn>
bool CCabinetLayout::EditCabinet(const SUUID& id, Fn&& edit)
{
    CWriteLocker locker(&m_lock);
    auto it = m_mapCabinets.find(id);
    const bool changed = it != m_mapCabinets.end() && edit(it->second);
    if (changed)
        m_cabinetEdits.fetch_add(1);
    return changed;
}

// Adds the cabinet or replaces the one with the same id, and returns true either way. Use of
// parameter types is kept in step: replacing a cabinet of type 3 by one of type 5 drops one use of
// 3 and counts one of 5.
bool CCabinetLayout::AddNewCabinet(SCabinetInfo info)
{
    CWriteLocker locker(&m_lock);
    auto it = m_mapCabinets.find(info.id);
    if (it != m_mapCabinets.end()) {
        // The same type keeps its use and the used parameter's colour data;
        // a new type moves the replaced record's use to it.
        const uint32_t oldType = it->second.uParamType;
        // The old type has to be read before this line, which overwrites it.
        it->second = info;
        cabinetsChanged();
        if (oldType != info.uParamType) {
            DropParamUse(oldType);
            CountParamUse(info.uParamType);
        }
        return true;
    }
    m_mapCabinets.emplace(info.id, info);
    cabinetsChanged();
    CountParamUse(info.uParamType);
    return true;
}

bool CCabinetLayout::DeleteCabinet(SUUID id)
{
    CWriteLocker locker(&m_lock);
    auto it = m_mapCabinets.find(id);
    if (it == m_mapCabinets.end())
        return false;
    // Copied out first, because the erase below destroys the record and the iterator.
    const uint32_t type = it->second.uParamType;
    m_mapCabinets.erase(it);
    cabinetsChanged();
    DropParamUse(type);
    return true;
}

bool CCabinetLayout::DeleteAllCabinet(bool keepUsedParams)
{
    CWriteLocker locker(&m_lock);
    // With no cabinets the method stops here, so the used parameters stay as they are whatever the
    // flag says.
    if (m_mapCabinets.empty())
        return false;
    m_mapCabinets.clear();
    cabinetsChanged();
    if (!keepUsedParams)
        m_mapUsedParams.clear();
    return true;
}

int CCabinetLayout::GetCabinetCount()
{
    CReadLocker locker(&m_lock);
    return static_cast<int>(m_mapCabinets.size());
}

int CCabinetLayout::GetCabinetCountByParam(unsigned int paramType)
{
    CReadLocker locker(&m_lock);
    // Counts the cabinet records themselves; it does not rely on the use counts kept with the used
    // parameters.
    return static_cast<int>(std::count_if(m_mapCabinets.begin(), m_mapCabinets.end(), [paramType](const auto& entry) {
        return entry.second.uParamType == paramType;
    }));
}

SCabinetInfo CCabinetLayout::GetCabinetInfo(SUUID id)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapCabinets.find(id);
    return it == m_mapCabinets.end() ? SCabinetInfo() : it->second;
}

bool CCabinetLayout::HoldsCabinet(SUUID id)
{
    CReadLocker locker(&m_lock);
    return m_mapCabinets.count(id) != 0;
}

void CCabinetLayout::GetAllCabinetInfo(std::vector<SCabinetInfo>& cabinets)
{
    // Takes no lock of its own, since the called method does.
    GetCabinetInfoByPort(-1, cabinets);
}

void CCabinetLayout::GetCabinetInfoByPort(int port, std::vector<SCabinetInfo>& cabinets)
{
    CReadLocker locker(&m_lock);
    cabinets.clear();
    for (const auto& [id, cabinet] : m_mapCabinets) {
        if (port < 0 || cabinet.iPortIndex == port)
            cabinets.push_back(cabinet);
    }
}

bool CCabinetLayout::GetCabinetInfoByGroup(SUUID group, std::vector<SCabinetInfo>& cabinets)
{
    CReadLocker locker(&m_lock);
    cabinets.clear();
    // An unknown group gives false and an empty vector; a known group without cabinets gives true
    // and an empty vector.
    if (m_mapGroups.find(group) == m_mapGroups.end())
        return false;
    for (const auto& [id, cabinet] : m_mapCabinets) {
        if (cabinet.groupId == group)
            cabinets.push_back(cabinet);
    }
    return true;
}

// Bounding box of the cabinets on a port, or of all cabinets for a negative port. Cabinets of 128
// x 128 at (0, 0) and (128, 64) reach right to 256 and down to 192, so the result is 0, 0, 256,
// 192. With no matching cabinet all four values are 0.
SDRect CCabinetLayout::GetAreaByPort(int port)
{
    CReadLocker locker(&m_lock);
    // The first match sets the box instead of widening the zeros; otherwise a lone cabinet at x =
    // 500 would give a box that starts at 0.
    bool first = true;
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    for (const auto& [id, cabinet] : m_mapCabinets) {
        if (port >= 0 && cabinet.iPortIndex != port)
            continue;
        // The edges are summed in 64 bits because position plus size can pass the 32-bit limit:
        // 2147483000 + 1000 is already too large.
        const int64_t l = cabinet.position.x, t = cabinet.position.y;
        const int64_t r = l + cabinet.size.width, b = t + cabinet.size.height;
        if (first) {
            left = l, top = t, right = r, bottom = b;
            first = false;
            continue;
        }
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
    return SDRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                  static_cast<int32_t>(bottom - top)};
}

int CCabinetLayout::GetCabinetPortIndex(SUUID id)
{
    return GetCabinetInfo(id).iPortIndex;
}

bool CCabinetLayout::SetCabinetSelect(SUUID id, bool select)
{
    return EditCabinet(id, [&](SCabinetInfo& c) { return StoreIfChanged(c.bSelect, select); });
}

bool CCabinetLayout::GetCabinetSelect(SUUID id)
{
    return GetCabinetInfo(id).bSelect;
}

bool CCabinetLayout::SetCabinetZOrder(SUUID id, int zOrder)
{
    return EditCabinet(id, [&](SCabinetInfo& c) { return StoreIfChanged(c.iZOrder, zOrder); });
}

int CCabinetLayout::GetCabinetZOrder(SUUID id)
{
    return GetCabinetInfo(id).iZOrder;
}

bool CCabinetLayout::SetCabinetBelongLayer(SUUID id, SUUID layer)
{
    return EditCabinet(id, [&](SCabinetInfo& c) { return StoreIfChanged(c.layerId, layer); });
}

SUUID CCabinetLayout::GetCabinetBelongLayer(SUUID id)
{
    return GetCabinetInfo(id).layerId;
}

bool CCabinetLayout::SetCabinetBelongGroup(SUUID id, SUUID group)
{
    return EditCabinet(id, [&](SCabinetInfo& c) { return StoreIfChanged(c.groupId, group); });
}

SUUID CCabinetLayout::GetCabinetBelongGroup(SUUID id)
{
    return GetCabinetInfo(id).groupId;
}

// True for any cabinet that is held, even when the type stays the same, so the edit count grows
// then too. False means that the id is unknown.
bool CCabinetLayout::SetCabinetParamType(SUUID id, unsigned int paramType)
{
    return EditCabinet(id, [&](SCabinetInfo& c) {
        // The same type keeps its used parameter with its colour data.
        if (c.uParamType == paramType)
            return true;
        // Must come before the assignment, while the record still names the old type.
        DropParamUse(c.uParamType);
        c.uParamType = paramType;
        CountParamUse(paramType);
        return true;
    });
}

unsigned int CCabinetLayout::GetCabinetParamType(SUUID id)
{
    return GetCabinetInfo(id).uParamType;
}

bool CCabinetLayout::SetCabinetSize(SUUID id, SSize size)
{
    return EditCabinet(id, [&](SCabinetInfo& c) { return StoreIfChanged(c.size, size); });
}

SSize CCabinetLayout::GetCabinetSize(SUUID id)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapCabinets.find(id);
    // An unknown cabinet has size 0 x 0, stated here rather than taken from a default record.
    return it == m_mapCabinets.end() ? SSize{0, 0} : it->second.size;
}

bool CCabinetLayout::SetCabinetPosition(SUUID id, SPoint position)
{
    return EditCabinet(id, [&](SCabinetInfo& c) { return StoreIfChanged(c.position, position); });
}

SPoint CCabinetLayout::GetCabinetPosition(SUUID id)
{
    return GetCabinetInfo(id).position;
}

// The index is the cabinet's place in its port's chain, so a change must move the generation as
// well as the edit count. EditCabinet and cabinetsChanged each add one to the edit count, so a
// single change raises it by two. Compare counts for equality; do not read them as a number of
// edits.
bool CCabinetLayout::SetCabinetLayoutIndex(SUUID id, int stringIndex)
{
    const bool changed =
        EditCabinet(id, [&](SCabinetInfo& c) { return StoreIfChanged(c.iStringIndex, stringIndex); });
    if (changed)
        cabinetsChanged();
    return changed;
}

int CCabinetLayout::GetCabinetLayoutIndex(SUUID id)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapCabinets.find(id);
    // 0 is also the index of the first cabinet in a chain, so ask HoldsCabinet when an unknown id
    // matters.
    return it == m_mapCabinets.end() ? 0 : it->second.iStringIndex;
}

bool CCabinetLayout::SetCabinetLockOnOff(SUUID id, bool lock)
{
    return EditCabinet(id, [&](SCabinetInfo& c) { return StoreIfChanged(c.bLock, lock); });
}

bool CCabinetLayout::GetCabinetpLockOnOff(SUUID id)
{
    return GetCabinetInfo(id).bLock;
}

bool CCabinetLayout::SetCabinetOverrideGain(SUUID id, SOverrideGain gain)
{
    return EditCabinet(id, [&](SCabinetInfo& c) { return StoreIfChanged(c.overrideGain, gain); });
}

SOverrideGain CCabinetLayout::GetCabinetOverrideGain(SUUID id)
{
    return GetCabinetInfo(id).overrideGain;
}

// ---- receiving cards ----

int CCabinetLayout::CountCabinetsOnPort(int port)
{
    CReadLocker locker(&m_lock);
    return static_cast<int>(std::count_if(m_mapCabinets.begin(), m_mapCabinets.end(), [port](const auto& entry) {
        return port < 0 || entry.second.iPortIndex == port;
    }));
}

// Turns the cabinet's place in the chain into a card position on the same port and asks the
// receiver status for it. Gives false when there is no status object or the cabinet has a negative
// index, which stands for no place in a chain.
bool CCabinetLayout::FindCabinetCard(const SCabinetInfo& cabinet, int role, SReceiverStatus& info)
{
    if (cabinet.iStringIndex < 0 || m_pRcvStatus == nullptr)
        return false;
    int position = cabinet.iStringIndex;
    // Mirrors the index within the port: with five cabinets, index 1 becomes 5 - 1 - 1 = 3 and
    // index 0 becomes 4. This fits only while the port's indices run from 0 without gaps or
    // duplicates.
    if (role == kCabinetReversedChainRole)
        position = CountCabinetsOnPort(cabinet.iPortIndex) - 1 - cabinet.iStringIndex;
    return m_pRcvStatus->GetReceiverInfo(cabinet.iPortIndex, position, info);
}

bool CCabinetLayout::GetRcvInfoByCabinet(SUUID id, SReceiverStatus& info)
{
    CReadLocker locker(&m_lock);
    auto it = m_mapCabinets.find(id);
    if (it == m_mapCabinets.end() || it->second.iStringIndex < 0)
        return false;
    // Without a failover object the role is 0, which leaves the stored index unmirrored.
    const int role = m_pFailover != nullptr ? m_pFailover->GetFailOverRole() : 0;
    return FindCabinetCard(it->second, role, info);
}

bool CCabinetLayout::GetRcvInfoByGroup(SUUID id, std::vector<SReceiverStatus>& infos)
{
    std::vector<SCabinetInfo> cabinets;
    // This call takes the read lock itself and fills a list of copies, so it runs before the lock
    // below. Unknown and empty groups both end here with false.
    if (!GetCabinetInfoByGroup(id, cabinets) || cabinets.empty())
        return false;
    CReadLocker locker(&m_lock);
    // Read once, so every cabinet of the group is looked up in the same chain direction.
    const int role = m_pFailover != nullptr ? m_pFailover->GetFailOverRole() : 0;
    for (const SCabinetInfo& cabinet : cabinets) {
        SReceiverStatus card;
        if (FindCabinetCard(cabinet, role, card))
            infos.push_back(card);
    }
    return !infos.empty();
}

bool CCabinetLayout::GetRcvInfoByParam(unsigned int paramType, std::vector<SReceiverStatus>& infos)
{
    CReadLocker locker(&m_lock);
    // Remembers whether any cabinet has the type, so that entries the caller already had in the
    // vector cannot make an unused type report true.
    bool any = false;
    for (const auto& [id, cabinet] : m_mapCabinets) {
        if (cabinet.uParamType != paramType)
            continue;
        any = true;
        SReceiverStatus card;
        // The chain position as stored, whatever the failover role.
        if (FindCabinetCard(cabinet, 0, card))
            infos.push_back(card);
    }
    return any && !infos.empty();
}
