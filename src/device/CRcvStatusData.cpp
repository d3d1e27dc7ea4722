#include "device/CRcvStatusData.h"
#include "device/StoreIfChanged.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

// Each store's count starts 2^32 apart from the one made before it.
uint64_t firstCount()
{
    static std::atomic<uint64_t> stores{0};
    return (stores.fetch_add(1) + 1) << 32;
}

}  // namespace

CRcvStatusData::CRcvStatusData() : m_lock(""), m_changes(firstCount()) {}

bool CRcvStatusData::IsSameReceiver(const SReceiverStatus& a, const SReceiverStatus& b)
{
    return a.CompareWithoutPrecision(b) && std::fabs(a.temperature - b.temperature) <= 0.000001 &&
           std::fabs(a.humidity - b.humidity) <= 0.000001 && a.work_time == b.work_time;
}

uint32_t CRcvStatusData::GetCardParamID(const SReceiverStatus& card)
{
    return card.GetCabinetParamId();
}

SReceiverStatus* CRcvStatusData::FindCard(const SOutputMask& mask, int card)
{
    auto port = m_store.find(mask);
    if (port == m_store.end())
        return nullptr;
    auto it = port->second.find(card);
    return it == port->second.end() ? nullptr : &it->second;
}

namespace {

bool SameCards(const CRcvStatusData::RcvMap& a, const CRcvStatusData::RcvMap& b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || !CRcvStatusData::IsSameReceiver(i->second, j->second))
            return false;
    }
    return true;
}

bool HasNaN(const SDColorGamutInfo& g)
{
    const float v[] = {g.rb, g.rx, g.ry, g.gb, g.gx, g.gy, g.bb, g.bx, g.by, g.wb, g.wx, g.wy};
    for (float f : v) {
        if (std::isnan(f))
            return true;
    }
    return false;
}

}  // namespace

void CRcvStatusData::AdjustRcvStore(std::vector<SOutputPort>& ports)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    std::erase_if(m_store, [&](const auto& entry) {
        for (const auto& p : ports) {
            if (p.mask == entry.first)
                return false;
        }
        return true;
    });
    for (const auto& p : ports)
        m_store.try_emplace(p.mask);
}

void CRcvStatusData::CreateSimulateData(SOutputMask port)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    srand(static_cast<unsigned>(time(nullptr)));
    for (int i = 0; i < 5; ++i) {
        SReceiverStatus card;
        card.mask = port;
        card.rcv_index = i;
        card.rcv_type = 53;
        card.serial_number = "1.0";
        card.arm_main_version = 1;
        card.arm_sub_version = 1;
        card.fpga_main_version = 1;
        card.fpga_sub_version = 1;
        card.temperature = (rand() % 700 + 200) / 10.0;
        card.humidity = (rand() % 1000) / 10.0;
        card.error_frame_count = 0;
        if (rand() % 10 + 3 == i)
            card.error_frame_count = rand() % 5;
        card.frame_sum = 8900000;
        card.work_time = 4334;
        card.calibration_type = 0;
        card.test_module_type = 0;
        for (int k = 0; k < 4; ++k) {
            SDVoltageInfo v;
            v.type = 0;
            v.index = k;
            v.valid = true;
            v.voltage = 5.1;
            card.voltage_infos[k] = v;
        }
        static const int kPowerMod[4] = {5, 7, 11, 13};
        for (int k = 0; k < 4; ++k) {
            SDPowerInfo p;
            p.type = 0;
            p.index = 0;
            p.valid = true;
            p.normal = (rand() % kPowerMod[k]) != 0;
            card.power_infos[k] = p;
        }
        static const int kFanSpeed[2] = {3303, 3488};
        for (int k = 0; k < 2; ++k) {
            SDFanInfo f;
            f.type = 0;
            f.index = k;
            f.valid = true;
            f.speed = kFanSpeed[k];
            card.fan_infos[k] = f;
        }
        for (int k = 0; k < 4; ++k) {
            SDModuleInfo m;
            m.offset_x = (k % 2) * 128;
            m.offset_y = (k / 2) * 128;
            m.width = 128;
            m.height = 128;
            card.module_infos[k] = m;
        }
        m_store[port][i] = card;
    }
}

void CRcvStatusData::ClearReceiverInfos(int globalPortIndex)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    for (auto& [mask, cards] : m_store) {
        if (mask.global_port_index == globalPortIndex) {
            cards.clear();
            return;
        }
    }
}

void CRcvStatusData::ClearReceiverInfos()
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    m_store.clear();
}

bool CRcvStatusData::AddReceiverInfo(SOutputMask mask, SReceiverStatus info)
{
    CWriteLocker lock(&m_lock);
    auto& cards = m_store[mask];
    auto it = cards.find(info.rcv_index);
    if (it != cards.end() && IsSameReceiver(it->second, info))
        return false;
    cards[info.rcv_index] = info;
    ++m_changes;
    return true;
}

bool CRcvStatusData::AddReceiverInfos(std::vector<SReceiverStatus>& infos)
{
    CWriteLocker lock(&m_lock);
    bool stored = false;
    for (const auto& info : infos) {
        auto& cards = m_store[info.mask];
        auto it = cards.find(info.rcv_index);
        if (it != cards.end() && IsSameReceiver(it->second, info))
            continue;
        cards[info.rcv_index] = info;
        stored = true;
    }
    if (stored)
        ++m_changes;
    return stored;
}

bool CRcvStatusData::RemoveReceiverInfo(SOutputMask mask, int card)
{
    CWriteLocker lock(&m_lock);
    auto port = m_store.find(mask);
    const bool erased = port != m_store.end() && port->second.erase(card) > 0;
    if (erased)
        ++m_changes;
    return erased;
}

bool CRcvStatusData::RemoveReceiverInfos(std::vector<SReceiverMask>& masks)
{
    CWriteLocker lock(&m_lock);
    bool erased = false;
    for (const auto& m : masks) {
        auto port = m_store.find(m.port);
        if (port == m_store.end() || port->second.erase(m.rcv_index) == 0)
            continue;
        erased = true;
        if (port->second.empty())
            m_store.erase(port);
    }
    if (erased)
        ++m_changes;
    return erased;
}

bool CRcvStatusData::SetReceiverInfos(std::vector<SReceiverStatus>& infos)
{
    PortRcvMap fresh;
    for (const auto& info : infos)
        fresh[info.mask][info.rcv_index] = info;
    CWriteLocker lock(&m_lock);
    if (fresh.size() == m_store.size()) {
        bool same = true;
        for (auto i = fresh.begin(), j = m_store.begin(); i != fresh.end(); ++i, ++j) {
            if (!(i->first == j->first) || !SameCards(i->second, j->second)) {
                same = false;
                break;
            }
        }
        if (same)
            return false;
    }
    m_store.swap(fresh);
    ++m_changes;
    return true;
}

void CRcvStatusData::GetAllReceiversInfo(std::vector<SReceiverStatus>& infos)
{
    CReadLocker lock(&m_lock);
    infos.clear();
    for (const auto& [mask, cards] : m_store) {
        for (const auto& [index, card] : cards)
            infos.push_back(card);
    }
}

void CRcvStatusData::GetAllReceiversInfo(PortRcvMap& infos)
{
    CReadLocker lock(&m_lock);
    infos = m_store;
}

bool CRcvStatusData::SetPortReceiversInfo(SOutputMask mask, RcvMap& infos)
{
    CWriteLocker lock(&m_lock);
    const auto [at, added] = m_store.try_emplace(mask);
    if (SameCards(at->second, infos)) {
        if (added)
            ++m_changes;  // a port listed anew
        return false;
    }
    at->second = infos;
    ++m_changes;
    return true;
}

void CRcvStatusData::GetPortReceiversInfo(SOutputMask mask, RcvMap& infos)
{
    CReadLocker lock(&m_lock);
    infos.clear();
    auto port = m_store.find(mask);
    if (port != m_store.end())
        infos = port->second;
}

bool CRcvStatusData::SetReceiverBeacon(SOutputMask mask, int card, bool on)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    SReceiverStatus* c = FindCard(mask, card);
    return c && StoreIfChanged(c->beacon, on);
}

bool CRcvStatusData::SetReceiverTestPattern(SOutputMask mask, int card, int pattern, float value)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    SReceiverStatus* c = FindCard(mask, card);
    if (!c)
        return false;
    if (c->test_module_type == pattern && std::fabs(c->test_value - value) < 0.00001f)
        return false;
    c->test_module_type = pattern;
    c->test_value = value;
    return true;
}

bool CRcvStatusData::SetReceiverCalibType(SOutputMask mask, int card, int type)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    SReceiverStatus* c = FindCard(mask, card);
    return c && StoreIfChanged(c->calibration_type, type);
}

bool CRcvStatusData::SetAllReceiverCalibType(int type)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    for (auto& [mask, cards] : m_store) {
        for (auto& [index, card] : cards)
            card.calibration_type = type;
    }
    return true;
}

bool CRcvStatusData::SetReceiverOSDEnable(SOutputMask mask, int card, bool on)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    SReceiverStatus* c = FindCard(mask, card);
    return c && StoreIfChanged(c->osd_enable, on);
}

bool CRcvStatusData::SetReceiverOSDShowFont(SOutputMask mask, int card, bool large)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    SReceiverStatus* c = FindCard(mask, card);
    return c && StoreIfChanged(c->osd_large_font, large);
}

bool CRcvStatusData::SetReceiverCalibData(SOutputMask mask, int card, SDColorGamutInfo before, SDColorGamutInfo after)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    SReceiverStatus* c = FindCard(mask, card);
    if (!c)
        return false;
    if (c->origin_gamut == before && c->after_gamut == after && !HasNaN(c->origin_gamut) && !HasNaN(c->after_gamut))
        return false;
    DealReceiverCalibData(mask, card, before, after);
    return true;
}

void CRcvStatusData::DealReceiverCalibData(SOutputMask mask, int card, SDColorGamutInfo before, SDColorGamutInfo after)
{
    SReceiverStatus* c = FindCard(mask, card);
    if (!c)
        return;
    c->origin_gamut = before;
    c->after_gamut = after;
}

bool CRcvStatusData::SetReceiverModuleInfo(SOutputMask mask, int card, int module, SDModuleInfo info)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    SReceiverStatus* c = FindCard(mask, card);
    if (!c)
        return false;
    auto it = c->module_infos.find(module);
    if (it != c->module_infos.end() && it->second == info)
        return false;
    c->module_infos[module] = info;
    return true;
}

bool CRcvStatusData::GetReceiverModuleInfo(SOutputMask mask, int card, int module, SDModuleInfo& info)
{
    CWriteLocker lock(&m_lock);
    const SReceiverStatus* c = FindCard(mask, card);
    if (!c)
        return false;
    auto it = c->module_infos.find(module);
    if (it == c->module_infos.end())
        return false;
    info = it->second;
    return true;
}

bool CRcvStatusData::SetReceiverModuleColorGamut(bool after, SOutputMask mask, int card, int jxIndex, int inIndex,
                                                 SDColorGamutInfo& gamut)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    SReceiverStatus* c = FindCard(mask, card);
    if (!c)
        return false;
    for (auto& [key, m] : c->module_infos) {
        if (m.jx_index == jxIndex && m.in_index == inIndex) {
            (after ? m.after_gamut : m.origin_gamut) = gamut;
            return true;
        }
    }
    return false;
}

bool CRcvStatusData::ClearCableError(SOutputMask mask)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    auto clear = [](RcvMap& cards) {
        for (auto& [index, card] : cards) {
            card.error_frame_count = 0;
            card.frame_sum = 0;
        }
    };
    if (mask.global_port_index == -1) {
        for (auto& [m, cards] : m_store)
            clear(cards);
        return true;
    }
    auto port = m_store.find(mask);
    if (port == m_store.end())
        return false;
    clear(port->second);
    return true;
}

bool CRcvStatusData::SetReceiverUpgradeInfo(SOutputMask mask, int card, SRcvUpgradeStatus status)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    SReceiverStatus* c = FindCard(mask, card);
    return c && StoreIfChanged(c->upgrade_status, status);
}

bool CRcvStatusData::SetReceiverUpgradeStatus(SOutputMask mask, int card, int status)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    SReceiverStatus* c = FindCard(mask, card);
    return c && StoreIfChanged(c->upgrade_status.cur_status, status);
}

bool CRcvStatusData::ClearAllReceiverUpgradeStatus()
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    for (auto& [mask, cards] : m_store) {
        for (auto& [index, card] : cards)
            card.upgrade_status = SRcvUpgradeStatus();
    }
    return true;
}

bool CRcvStatusData::SetReceiverBrightness(SOutputMask mask, int card, float brightness)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    SReceiverStatus* c = FindCard(mask, card);
    return c && StoreIfChanged(c->brightness, brightness);  // exact; NaN counts as a change
}

bool CRcvStatusData::GetSeamEnable()
{
    CReadLocker lock(&m_lock);
    for (const auto& [mask, cards] : m_store) {
        if (!cards.empty())
            return cards.begin()->second.seam_enable;
    }
    return false;
}

bool CRcvStatusData::SetSeamEnable(bool on)
{
    CWriteLocker lock(&m_lock);
    ++m_changes;
    for (auto& [mask, cards] : m_store) {
        for (auto& [index, card] : cards)
            card.seam_enable = on;
    }
    return true;
}

bool CRcvStatusData::GetReceiverInfo(SOutputMask mask, int card, SReceiverStatus& info)
{
    CReadLocker lock(&m_lock);
    auto port = m_store.find(mask);
    if (port == m_store.end())
        return false;
    auto it = port->second.find(card);
    if (it == port->second.end())
        return false;
    info = it->second;
    return true;
}

bool CRcvStatusData::GetReceiverInfo(int globalPortIndex, int card, SReceiverStatus& info)
{
    if (globalPortIndex < 0 || card < 0)
        return false;
    CReadLocker lock(&m_lock);
    for (const auto& [mask, cards] : m_store) {
        if (mask.global_port_index != globalPortIndex)
            continue;
        auto it = cards.find(card);
        if (it == cards.end())
            return false;
        info = it->second;
        return true;
    }
    return false;
}

bool CRcvStatusData::IsParamIDExist(uint32_t paramId)
{
    CReadLocker lock(&m_lock);
    for (const auto& [mask, cards] : m_store) {
        for (const auto& [index, card] : cards) {
            if (GetCardParamID(card) == paramId)
                return true;
        }
    }
    return false;
}
