/*
 * Keeps maps of what was computed for and sent to receiving cards, keyed by port, card, cabinet
 * parameter id or board, and answers lookups from them. Public operations that touch this state
 * take the object's one mutex for their whole body, and lookups hand out copies, so nothing
 * returned refers to a map after the lock is released. The private copy routine and the file-local
 * helpers take no lock and rely on their caller for it. Stored shutter records are matched with a
 * float tolerance, and temperature tables are interpolated between whole degrees.
 */
#include "hardware/CRcvCardSimulator.h"

#include <cmath>

namespace {
// An absolute difference, not a relative one: 1.0 and 1.000005 match, 1.0 and 1.0001 do not.
constexpr double kShutterSyncTolerance = 0.00001;
// A fraction of a degree below this is read as the whole degree, without touching the next table
// entry.
constexpr double kWholeDegree = 0.000001;

// The negated greater-than makes a difference that is not a number count as a match, so a NaN
// field does not force a mismatch.
bool closeEnough(float a, float b)
{
    return !(static_cast<double>(std::fabs(a - b)) > kShutterSyncTolerance);
}

// Uses find rather than operator[], so a lookup adds no empty entry and works on a const map. The
// value is returned as a copy, which stays usable after the caller drops its lock.
template <typename Map>
typename Map::mapped_type valueOr(const Map& map, const typename Map::key_type& key,
                                  typename Map::mapped_type fallback)
{
    auto it = map.find(key);
    return it != map.end() ? it->second : fallback;
}

// True when the port holds a record that compares equal to the given one.
template <typename Record>
bool holdsSame(const std::map<uint32_t, Record>& records, uint32_t port, const Record& record)
{
    // The caller must already hold the mutex that guards the map.
    auto it = records.find(port);
    return it != records.end() && CRcvCardSimulator::SameShutterSync(it->second, record);
}
} // namespace

// Only the source needs locking, as no other thread can reach an object still being constructed.
// The mutex itself is not copied; the new object has its own.
CRcvCardSimulator::CRcvCardSimulator(const CRcvCardSimulator& other)
{
    std::lock_guard<std::mutex> lock(other.m_mutex);
    copyFrom(other);
}

CRcvCardSimulator& CRcvCardSimulator::operator=(const CRcvCardSimulator& other)
{
    // Without this test, self-assignment would try to lock the same mutex twice.
    if (this == &other) {
        return *this;
    }
    // Taking both mutexes in one step avoids a deadlock when one thread assigns a to b while
    // another assigns b to a.
    std::scoped_lock lock(m_mutex, other.m_mutex);
    copyFrom(other);
    return *this;
}

// Takes no lock, so callers lock first. A new data member must be added here, or both copying and
// ClearRcvCardSimulator will miss it.
void CRcvCardSimulator::copyFrom(const CRcvCardSimulator& other)
{
    m_rcvCardCoeff = other.m_rcvCardCoeff;
    m_cabinetScreenLxy = other.m_cabinetScreenLxy;
    m_rcvCardPQGain = other.m_rcvCardPQGain;
    m_cabinetPQGain = other.m_cabinetPQGain;
    m_rcvCardParamSent = other.m_rcvCardParamSent;
    m_shutterSyncFileParam = other.m_shutterSyncFileParam;
    m_shutterSyncSent = other.m_shutterSyncSent;
    m_cabinetScreenLxyList = other.m_cabinetScreenLxyList;
    m_cabinetScreenActMaxBri = other.m_cabinetScreenActMaxBri;
    m_rcvCardsTemperature = other.m_rcvCardsTemperature;
}

void CRcvCardSimulator::ClearRcvCardSimulator()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The temporary is empty and visible to this thread only, so its own mutex need not be taken.
    copyFrom(CRcvCardSimulator());
}

void CRcvCardSimulator::ClearRcvCardCoeffInfo()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rcvCardCoeff.clear();
    m_cabinetScreenLxy.clear();
}

void CRcvCardSimulator::ClaerRcvCardPQGainInfo()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cabinetPQGain.clear();
    m_rcvCardPQGain.clear();
}

void CRcvCardSimulator::SetRcvCardColorSpaceConversionCoeff(uint32_t port, uint32_t card,
                                                            const tagSDeviceColorSpaceConversionCoeff& coeff)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // emplace leaves an existing card record alone: a second call for port 2, card 5 changes
    // nothing until the coefficients have been cleared.
    m_rcvCardCoeff[port].emplace(card, coeff);
}

CRcvCardSimulator::CardCoeffMap CRcvCardSimulator::GetNetPortRcvCardColorSpaceConversionCoeff(uint32_t port) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return valueOr(m_rcvCardCoeff, port, {});
}

tagSDeviceColorSpaceConversionCoeff CRcvCardSimulator::GetNetPortRcvCardColorSpaceConversionCoeff(uint32_t port,
                                                                                                 uint32_t card) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_rcvCardCoeff.find(port);
    // Two lookups, port then card; a miss at either level gives a zeroed record.
    return it != m_rcvCardCoeff.end() ? valueOr(it->second, card, {}) : tagSDeviceColorSpaceConversionCoeff{};
}

std::map<uint32_t, CRcvCardSimulator::CardCoeffMap> CRcvCardSimulator::GetNetPortRcvCardsColorSpaceConversionCoeff()
    const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rcvCardCoeff;
}

void CRcvCardSimulator::SetRcvCabinetScreenLxy(tagSRcvCardKey key, tagSSenderColorCordinate lxy)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Overwrites an earlier value for the card, unlike the coefficients above.
    m_cabinetScreenLxy[key] = lxy;
}

bool CRcvCardSimulator::GetRcvCabinetScreenLxy(tagSRcvCardKey key, tagSSenderColorCordinate& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_cabinetScreenLxy.find(key);
    if (it == m_cabinetScreenLxy.end()) {
        return false;
    }
    out = it->second;
    return true;
}

bool CRcvCardSimulator::SetRcvCabinetPQGain(const uint32_t& paramId, const float& gain)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cabinetPQGain[paramId] = gain;
    return true;
}

float CRcvCardSimulator::GetRcvCabinetPQGain(const uint32_t& paramId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A caller cannot tell a missing gain from a stored 1.0 here; the map from
    // GetRcvCabinetsPQGain shows which ids are set.
    return valueOr(m_cabinetPQGain, paramId, 1.0f);
}

std::map<uint32_t, float> CRcvCardSimulator::GetRcvCabinetsPQGain() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cabinetPQGain;
}

bool CRcvCardSimulator::SetRcvCardPQGain(uint32_t port, uint32_t card, float gain)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rcvCardPQGain[port][card] = gain;
    return true;
}

CRcvCardSimulator::CardGainMap CRcvCardSimulator::GetNetPortRcvCardPQGain(uint32_t port) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return valueOr(m_rcvCardPQGain, port, {});
}

std::map<uint32_t, CRcvCardSimulator::CardGainMap> CRcvCardSimulator::GetNetPortRcvCardsPQGain() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rcvCardPQGain;
}

bool CRcvCardSimulator::IsRcvCardParamSent(uint32_t port, uint32_t paramId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_rcvCardParamSent.find(port);
    // A port carries a single mark. After id 5 and then id 7 are set for it, asking for 5 gives
    // false. A port without a mark matches no id, not even 0.
    return it != m_rcvCardParamSent.end() && it->second == paramId;
}

void CRcvCardSimulator::SetRcvCardParamSent(uint32_t port, uint32_t paramId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rcvCardParamSent[port] = paramId;
}

void CRcvCardSimulator::ClearRcvCardParamSend(uint32_t port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rcvCardParamSent.erase(port);
}

// Compared field by field because the floats need the tolerance; the other fields must be equal
// exactly.
bool CRcvCardSimulator::SameShutterSync(const tagSRcvInitShutterSync& a, const tagSRcvInitShutterSync& b)
{
    return a.shutterMode == b.shutterMode && closeEnough(a.videoFrame, b.videoFrame) &&
           closeEnough(a.cameraFrame, b.cameraFrame) && closeEnough(a.angleSpeed, b.angleSpeed) &&
           a.reserved0 == b.reserved0 && a.reserved1 == b.reserved1 && a.reserved2 == b.reserved2 &&
           a.shutterType == b.shutterType && closeEnough(a.shutterReadoutTime, b.shutterReadoutTime);
}

bool CRcvCardSimulator::SameShutterSync(const tagSRcvGetShutterSync& a, const tagSRcvGetShutterSync& b)
{
    return a.positionFlag == b.positionFlag && a.bPemraBit == b.bPemraBit && a.bGammaCali == b.bGammaCali &&
           closeEnough(a.gamma, b.gamma) && a.maxLuminance == b.maxLuminance && a.videoBit == b.videoBit &&
           a.gammaType == b.gammaType && closeEnough(a.gammaBright, b.gammaBright) &&
           a.cabinetParamType == b.cabinetParamType;
}

bool CRcvCardSimulator::IsShuttersyncFileParam(uint32_t port, tagSRcvInitShutterSync param) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return holdsSame(m_shutterSyncFileParam, port, param);
}

void CRcvCardSimulator::SetShuttersyncFileParam(uint32_t port, tagSRcvInitShutterSync param)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A match within tolerance keeps the old record, so small changes are measured from the stored
    // value and do not creep. With 1.0 stored, 1.000006 is ignored, and a later 1.000012 replaces
    // it.
    if (holdsSame(m_shutterSyncFileParam, port, param)) {
        return;
    }
    // Emptying the map first means that storing for port 2 also makes IsShuttersyncFileParam false
    // for port 1.
    m_shutterSyncFileParam.clear();
    m_shutterSyncFileParam[port] = param;
}

bool CRcvCardSimulator::IsShutterSyncSent(uint32_t port, tagSRcvGetShutterSync param) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return holdsSame(m_shutterSyncSent, port, param);
}

void CRcvCardSimulator::setShutterSyncSent(uint32_t port, tagSRcvGetShutterSync param)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (holdsSame(m_shutterSyncSent, port, param)) {
        return;
    }
    // Other ports keep their records here, unlike the file parameters.
    m_shutterSyncSent[port] = param;
}

bool CRcvCardSimulator::IsCabinetScreenListExist(uint32_t paramId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty list that was stored still counts as existing, although looking up a temperature in
    // it gives zeros.
    return m_cabinetScreenLxyList.count(paramId) != 0;
}

void CRcvCardSimulator::SetCabinetScreenLxyList(uint32_t paramId, std::vector<STemperatureDriftData> list)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cabinetScreenLxyList[paramId] = std::move(list);
}

STemperatureDriftData CRcvCardSimulator::GetCabinetScreenLxyList(uint32_t paramId, float temperature) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_cabinetScreenLxyList.find(paramId);
    if (it == m_cabinetScreenLxyList.end()) {
        return {};
    }
    const std::vector<STemperatureDriftData>& table = it->second;
    // A temperature that is not a number counts as 0 degrees.
    float t = temperature >= 0.0f ? temperature : 0.0f;
    t = t > 100.0f ? 100.0f : t;
    // Entry n holds the values at n degrees, so 40 entries cover 0 to 39: 39.0 is served and 39.5
    // gives zeros. Converting the size to double before subtracting makes an empty table's limit
    // -1 instead of a huge unsigned number, so it always ends here.
    if (static_cast<double>(t) > static_cast<double>(table.size()) - 1.0) {
        return {};
    }
    const auto whole = static_cast<size_t>(t);
    const float fraction = t - static_cast<float>(whole);
    // Needed for the last entry: at 39.0 with 40 entries there is no entry 40 to mix with.
    if (static_cast<double>(fraction) < kWholeDegree) {
        return table[whole];
    }
    const STemperatureDriftData& low = table[whole];
    // This index exists, because a temperature with a fraction that passed the range test lies
    // below the last entry.
    const STemperatureDriftData& high = table[whole + 1];
    // Linear mix: at 25.25 degrees, 100 in entry 25 and 104 in entry 26 give 101.
    auto mix = [fraction](float a, float b) { return (b - a) * fraction + a; };
    STemperatureDriftData out;
    out.RL = mix(low.RL, high.RL);
    out.RX = mix(low.RX, high.RX);
    out.RY = mix(low.RY, high.RY);
    out.GL = mix(low.GL, high.GL);
    out.GX = mix(low.GX, high.GX);
    out.GY = mix(low.GY, high.GY);
    out.BL = mix(low.BL, high.BL);
    out.BX = mix(low.BX, high.BX);
    out.BY = mix(low.BY, high.BY);
    out.WL = mix(low.WL, high.WL);
    out.WX = mix(low.WX, high.WX);
    out.WY = mix(low.WY, high.WY);
    return out;
}

void CRcvCardSimulator::setCabinetScreenActMaxBri(uint32_t paramId, uint32_t brightness)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cabinetScreenActMaxBri[paramId] = brightness;
}

std::map<uint32_t, uint32_t> CRcvCardSimulator::getCabinetScreenActMaxList() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cabinetScreenActMaxBri;
}

void CRcvCardSimulator::SetRcvCardsTemperature(const BoardTemperatures& temperatures)
{
    // Copied before the lock, so a caller may pass the object's own map.
    BoardTemperatures copy = temperatures;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The old map moves into the local copy, which was declared before the lock and so is freed
    // only after the mutex is released.
    m_rcvCardsTemperature.swap(copy);
}

CRcvCardSimulator::BoardTemperatures CRcvCardSimulator::GetRcvCardsTemperature() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rcvCardsTemperature;
}
