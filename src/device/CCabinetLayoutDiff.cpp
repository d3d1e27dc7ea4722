// Copy, comparison and difference steps between two layouts.

#include <set>

#include "device/CCabinetLayout.h"
#include "device/COutputPort.h"
#include "device/CFailover.h"
#include "device/CabinetLayoutSteps.h"
#include "device/ScaledInt.h"

namespace {
// Roles of the receiving layout's failover, as CopyToOther uses them: 2 leaves out cabinets and
// used parameters but still copies groups, and 1 copies every cabinet. Any other role filters out
// cabinets on backup ports.
constexpr int kRoleLayersOnly = 2;
constexpr int kRoleAllCabinets = 1;

// Steps carry gains and gamma as integers made with the factor 100, so whoever applies a step has
// to undo the same factor.
int32_t x100(double value)
{
    return ScaledInt(value, 100.0);
}

// Factor for the colour coordinates and luminances of a colour space step, which need finer steps
// than gains do.
int32_t x100000(double value)
{
    return ScaledInt(value, 100000.0);
}

// Walks both maps side by side. This works because they are sorted by key: equal sets of ids line
// up pair by pair, and the first mismatch settles the answer. The records' own operator!= does the
// comparing, so its tolerance for gains and gamma applies here too.
template <typename Map>
bool sameRecords(const Map& a, const Map& b)
{
    // Also keeps the loop within bounds, since it checks only the end of the first map.
    if (a.size() != b.size())
        return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second != ib->second)
            return false;
    }
    return true;
}

// Like sameRecords, but over the two parts of a used parameter: a different number of cabinets
// using it is enough to make the maps unequal, even when the parameter data match.
bool sameUsedParams(const std::map<uint32_t, SUsedCabinetParam>& a, const std::map<uint32_t, SUsedCabinetParam>& b)
{
    if (a.size() != b.size())
        return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second.iUseCount != ib->second.iUseCount ||
            !(ia->second.param == ib->second.param))
            return false;
    }
    return true;
}

SStepOverrideGain gainStep(const SUUID& id, const SOverrideGain& g)
{
    return SStepOverrideGain{id.ToString(), g.bEnable, x100(g.dIntensityGain), x100(g.dRedGain),
                             x100(g.dGreenGain), x100(g.dBlueGain)};
}

SColorSpace colorSpaceStep(uint32_t id, const SCabinetColorSpace& c)
{
    SColorSpace s;
    s.paramId = static_cast<int32_t>(id);
    s.selectedSpace = c.selected_space;
    s.redSpace = c.red_space;
    s.redX = x100000(c.red_x);
    s.redY = x100000(c.red_y);
    s.redLuminance = x100000(c.red_luminance);
    s.redCustomX = x100000(c.red_custom_x);
    s.redCustomY = x100000(c.red_custom_y);
    s.greenSpace = c.green_space;
    s.greenX = x100000(c.green_x);
    s.greenY = x100000(c.green_y);
    s.greenLuminance = x100000(c.green_luminance);
    s.greenCustomX = x100000(c.green_custom_x);
    s.greenCustomY = x100000(c.green_custom_y);
    s.blueSpace = c.blue_space;
    s.blueX = x100000(c.blue_x);
    s.blueY = x100000(c.blue_y);
    s.blueLuminance = x100000(c.blue_luminance);
    s.blueCustomX = x100000(c.blue_custom_x);
    s.blueCustomY = x100000(c.blue_custom_y);
    s.whiteSpace = c.white_space;
    s.whiteX = x100000(c.white_x);
    s.whiteY = x100000(c.white_y);
    s.whiteLuminance = x100000(c.white_luminance);
    // Factor 1.0: this value goes into the step as a whole number, unlike the coordinates above.
    s.fullColor = ScaledInt(c.full_color, 1.0);
    return s;
}

// Wraps one record in a list of one, for step codes whose payload is a list. Each call adds its
// own step, so three moved cabinets give three position steps rather than one step with three
// entries.
template <typename T>
void addListStep(std::vector<SStepInfo>& steps, int32_t code, T record)
{
    steps.push_back(SStepInfo::Make<std::vector<T>>(code, std::vector<T>{std::move(record)}));
}

// Adds the steps that turn mine into theirs: first the layers to add, then those to delete, then
// field changes of layers held by both. With A and B here and B and C there, the steps add C,
// delete A and then compare B. The new values always come from theirs.
void layerSteps(const std::map<SUUID, SCanvasLayerInfo>& mine, const std::map<SUUID, SCanvasLayerInfo>& theirs,
                std::vector<SStepInfo>& steps)
{
    if (sameRecords(mine, theirs))
        return;
    for (const auto& [id, layer] : theirs) {
        if (mine.count(id) == 0)
            steps.push_back(SStepInfo::Make<SStepLayer>(LayoutStep_AddLayer, id.ToString(), layer.name,
                                                        layer.iZOrder, layer.bShow));
    }
    for (const auto& [id, layer] : mine) {
        if (theirs.count(id) == 0)
            steps.push_back(SStepInfo::Make<std::string>(LayoutStep_DeleteLayer, id.ToString()));
    }
    for (const auto& [id, layer] : theirs) {
        auto it = mine.find(id);
        // A layer missing here was already given an add step that carries its name, z-order and
        // visibility.
        if (it == mine.end())
            continue;
        const SCanvasLayerInfo& old = it->second;
        if (old.name != layer.name)
            steps.push_back(SStepInfo::Make<SStepIdText>(LayoutStep_LayerName, id.ToString(), layer.name));
        if (old.iZOrder != layer.iZOrder)
            steps.push_back(SStepInfo::Make<SStepIdInt>(LayoutStep_LayerZOrder, id.ToString(), layer.iZOrder));
        if (old.bShow != layer.bShow)
            steps.push_back(SStepInfo::Make<SStepIdBool>(LayoutStep_LayerShow, id.ToString(), layer.bShow));
    }
}

// Same order as for layers: additions, deletions, then one step for each field that differs in a
// group held by both. An add step carries the name, colour and position.
void groupSteps(const std::map<SUUID, SGroupInfo>& mine, const std::map<SUUID, SGroupInfo>& theirs,
                std::vector<SStepInfo>& steps)
{
    if (sameRecords(mine, theirs))
        return;
    for (const auto& [id, g] : theirs) {
        if (mine.count(id) == 0)
            steps.push_back(SStepInfo::Make<SStepGroup>(LayoutStep_AddGroup, id.ToString(), g.name, g.color.red,
                                                        g.color.green, g.color.blue, g.position.x, g.position.y));
    }
    for (const auto& [id, g] : mine) {
        if (theirs.count(id) == 0)
            steps.push_back(SStepInfo::Make<std::string>(LayoutStep_DeleteGroup, id.ToString()));
    }
    for (const auto& [id, g] : theirs) {
        auto it = mine.find(id);
        if (it == mine.end())
            continue;
        const SGroupInfo& old = it->second;
        const std::string text = id.ToString();
        if (old.name != g.name)
            steps.push_back(SStepInfo::Make<SStepIdText>(LayoutStep_GroupName, text, g.name));
        if (!(old.color == g.color))
            steps.push_back(SStepInfo::Make<SStepGroupColor>(LayoutStep_GroupColor, text, g.color.red, g.color.green,
                                                             g.color.blue));
        if (old.bLock != g.bLock)
            steps.push_back(SStepInfo::Make<SStepIdBool>(LayoutStep_GroupLock, text, g.bLock));
        if (!(old.position == g.position))
            steps.push_back(SStepInfo::Make<SStepIdXY>(LayoutStep_GroupPosition, text, g.position.x, g.position.y));
        // One differing field is enough to send the whole override record, so the receiver can
        // replace it without merging.
        if (old.overrideColor != g.overrideColor) {
            const SOverrideColor& c = g.overrideColor;
            steps.push_back(SStepInfo::Make<SStepOverrideColor>(LayoutStep_GroupOverrideColor, text, c.bEnable,
                                                                c.iBrightness, c.bOverdriveEnable,
                                                                c.iColorTemperature, x100(c.dGamma), c.bPEMRA_Bit,
                                                                c.bGrayscaleRefinement));
        }
        if (old.overrideGain != g.overrideGain)
            steps.push_back(SStepInfo::Make<SStepOverrideGain>(LayoutStep_GroupOverrideGain, gainStep(id, g.overrideGain)));
    }
}

// Additions are collected into one step and deletions into another, while changes to cabinets held
// by both get a step per cabinet and field. Three new cabinets, two removed ones and one that
// moved therefore give three steps in all.
void cabinetSteps(const std::map<SUUID, SCabinetInfo>& mine, const std::map<SUUID, SCabinetInfo>& theirs,
                  std::vector<SStepInfo>& steps)
{
    if (sameRecords(mine, theirs))
        return;
    std::vector<SDNewCabinet> added;
    for (const auto& [id, c] : theirs) {
        if (mine.count(id) == 0)
            added.push_back(SDNewCabinet{id.ToString(), c.iPortIndex, c.iStringIndex, c.iZOrder,
                                         c.layerId.ToString(), c.groupId.ToString(), c.uParamType, c.position.x,
                                         c.position.y, c.size.width, c.size.height});
    }
    // An empty list makes no step. The list is moved into the step, so it must not be used after
    // this.
    if (!added.empty())
        steps.push_back(SStepInfo::Make<std::vector<SDNewCabinet>>(LayoutStep_AddCabinets, std::move(added)));
    std::vector<std::string> removed;
    for (const auto& [id, c] : mine) {
        if (theirs.count(id) == 0)
            removed.push_back(id.ToString());
    }
    if (!removed.empty())
        steps.push_back(SStepInfo::Make<std::vector<std::string>>(LayoutStep_DeleteCabinets, std::move(removed)));
    for (const auto& [id, c] : theirs) {
        auto it = mine.find(id);
        if (it == mine.end())
            continue;
        const SCabinetInfo& old = it->second;
        const std::string text = id.ToString();
        // The z-order step holds a bare record, while the other field steps below hold a list of
        // one; a reader has to unpack each code in its own form.
        if (old.iZOrder != c.iZOrder)
            steps.push_back(SStepInfo::Make<SStepIdInt>(LayoutStep_CabinetZOrder, text, c.iZOrder));
        if (old.layerId != c.layerId)
            addListStep(steps, LayoutStep_CabinetLayer, SStepIdText{text, c.layerId.ToString()});
        if (old.groupId != c.groupId)
            addListStep(steps, LayoutStep_CabinetGroup, SStepIdText{text, c.groupId.ToString()});
        // The type step brings the target size along with the type.
        if (old.uParamType != c.uParamType)
            addListStep(steps, LayoutStep_CabinetType, SStepCabinetType{text, c.uParamType, c.size.width, c.size.height});
        if (!(old.position == c.position))
            addListStep(steps, LayoutStep_CabinetPosition, SCabinetPosition{text, c.position.x, c.position.y});
        if (old.iStringIndex != c.iStringIndex)
            addListStep(steps, LayoutStep_CabinetStringIndex, SCabinetStringIndex{text, c.iStringIndex});
        if (old.bLock != c.bLock)
            addListStep(steps, LayoutStep_CabinetLock, SStepIdBool{text, c.bLock});
        if (old.overrideGain != c.overrideGain)
            addListStep(steps, LayoutStep_CabinetOverrideGain, gainStep(id, c.overrideGain));
    }
}

// Only parameters that theirs has and mine lacks give a step, and what it carries is their colour
// space.
void usedParamSteps(const std::map<uint32_t, SUsedCabinetParam>& mine,
                    const std::map<uint32_t, SUsedCabinetParam>& theirs, std::vector<SStepInfo>& steps)
{
    if (sameUsedParams(mine, theirs))
        return;
    for (const auto& [id, used] : theirs) {
        if (mine.count(id) == 0)
            addListStep(steps, LayoutStep_UsedParamColorSpace, colorSpaceStep(id, used.param.color_space));
    }
}
}  // namespace

// Replaces the contents of the other layout with this one's, as far as the other's failover role
// and output ports allow.
void CCabinetLayout::CopyToOther(CCabinetLayout* other)
{
    // The test for the same object matters: Release below would otherwise empty the source before
    // it is copied.
    if (other == nullptr || other == this)
        return;
    // Takes the other's write lock for its own duration, and moves its counters if it held
    // cabinets.
    other->Release();
    CReadLocker locker(&m_lock);
    other->m_mapLayers = m_mapLayers;
    other->m_mapGroups = m_mapGroups;
    // The role comes from the receiving layout, not from this one.
    const int role = other->m_pFailover != nullptr ? other->m_pFailover->GetFailOverRole() : 0;
    // The other is left without cabinets here. Its counters need no further move, because Release
    // has already reported any cabinets it dropped.
    if (role == kRoleLayersOnly)
        return;
    // Without an output port object there is no way to tell which ports are backups, so all
    // cabinets are copied then too.
    if (role == kRoleAllCabinets || other->m_pOutputPort == nullptr) {
        other->m_mapCabinets = m_mapCabinets;
    } else {
        // Global indices of the receiver's backup ports. Cabinets on them are left out: if port 5
        // is a backup, a cabinet with port index 5 is skipped and one with index 2 is copied.
        std::set<int32_t> backupPorts;
        const int count = other->m_pOutputPort->GetAccessPortCount();
        for (int i = 0; i < count; ++i) {
            const SOutputMask mask = other->m_pOutputPort->GetAccessPortMask(i);
            if (other->m_pOutputPort->GetNetworkPortBackup(mask))
                backupPorts.insert(mask.global_port_index);
        }
        for (const auto& [id, cabinet] : m_mapCabinets) {
            // The source is walked in key order, so each cabinet belongs at the end of the target
            // map and the hint spares a search.
            if (backupPorts.count(cabinet.iPortIndex) == 0)
                other->m_mapCabinets.emplace_hint(other->m_mapCabinets.end(), id, cabinet);
        }
    }
    other->m_mapUsedParams = m_mapUsedParams;
    // The maps were filled directly, past the methods that report changes, so the counters have to
    // be moved by hand.
    other->cabinetsChanged();
}

// Equal means the same layers, groups, cabinets and used parameters, use counts included. The
// change counters and the gamut flags take no part. A missing layout is never equal, and a layout
// always equals itself.
bool CCabinetLayout::CompareWithOther(CCabinetLayout* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    CReadLocker locker(&m_lock);
    return sameRecords(m_mapLayers, other->m_mapLayers) && sameRecords(m_mapGroups, other->m_mapGroups) &&
           sameRecords(m_mapCabinets, other->m_mapCabinets) &&
           sameUsedParams(m_mapUsedParams, other->m_mapUsedParams);
}

// A null or identical layout gives an empty list, so a caller cannot tell a missing layout from
// one without differences.
std::vector<SStepInfo> CCabinetLayout::GetDiffData(CCabinetLayout* other)
{
    std::vector<SStepInfo> steps;
    if (other == nullptr || other == this)
        return steps;
    CReadLocker locker(&m_lock);
    // Layers and groups come before cabinets, so when the steps are applied in order, the layer or
    // group that a new cabinet names has already been added.
    layerSteps(m_mapLayers, other->m_mapLayers, steps);
    groupSteps(m_mapGroups, other->m_mapGroups, steps);
    cabinetSteps(m_mapCabinets, other->m_mapCabinets, steps);
    usedParamSteps(m_mapUsedParams, other->m_mapUsedParams, steps);
    return steps;
}
