#include "hardware/COutputPortSimulator.h"

#include "hardware/HardwareRecords.h"

#include <cstring>

namespace {
constexpr uint16_t kMaxCard = 127;
constexpr uint8_t kPortFibreType = 129;

}  // namespace

#define BEXON_LOCKED std::lock_guard<std::mutex> lock(m_mutex)

COutputPortSimulator::COutputPortSimulator(uint8_t portType, uint8_t portIdx, uint8_t position,
                                           uint8_t upLevelPortIdx, uint8_t chipIdx)
    : m_portType(portType), m_portIdx(portIdx), m_position(position), m_upLevelPortIdx(upLevelPortIdx),
      m_chipIdx(chipIdx), m_cardColors(kComplexLayoutCards)
{
    Init();
}

void COutputPortSimulator::Init()
{
    BEXON_LOCKED;
    m_bright = 10000;
    m_prohibit = 0;
    const bool backup = m_portType == kPortFibreType && m_position >= 2;
    m_backup.backup = static_cast<uint8_t>((m_backup.backup & ~0x01) | (backup ? 0x01 : 0x00));
    m_layout = tagSComplexLayout{};
    m_cardColors.assign(kComplexLayoutCards, tagSRcvCardRGB{});
    m_area = tagSFobOrNobOutputPortArea{};
}

uint8_t COutputPortSimulator::getOutputPortSimulatorCnt() const
{
    BEXON_LOCKED;
    return static_cast<uint8_t>(m_nextLevel.size());
}

std::vector<COutputPortSimulator*> COutputPortSimulator::getOutputPortSimulators() const
{
    BEXON_LOCKED;
    std::vector<COutputPortSimulator*> out;
    out.reserve(m_nextLevel.size());
    for (const auto& port : m_nextLevel) {
        out.push_back(port.get());
    }
    return out;
}

COutputPortSimulator* COutputPortSimulator::getOutputPortSimulator(uint8_t portIdx) const
{
    BEXON_LOCKED;
    for (const auto& port : m_nextLevel) {
        if (port->equal(portIdx)) {
            return port.get();
        }
    }
    return nullptr;
}

COutputPortSimulator* COutputPortSimulator::createOutputPortSimulator(uint8_t portType, uint8_t portIdx,
                                                                      uint8_t positionOffset, uint8_t upLevelPortIdx,
                                                                      uint8_t chipIdx)
{
    BEXON_LOCKED;
    auto position = static_cast<uint8_t>(m_nextLevel.size() + positionOffset);
    m_nextLevel.push_back(std::make_unique<COutputPortSimulator>(portType, portIdx, position, upLevelPortIdx, chipIdx));
    return m_nextLevel.back().get();
}

void COutputPortSimulator::SetPortInfo(const tagSFobNetportOrNobInfoData& info) { BEXON_LOCKED; m_portInfo = info; }
tagSFobNetportOrNobInfoData COutputPortSimulator::GetPortInfo() const { BEXON_LOCKED; return m_portInfo; }
void COutputPortSimulator::SetSignalInfo(const tagSVobEachSignalInfo& info) { BEXON_LOCKED; m_signalInfo = info; }
tagSVobEachSignalInfo COutputPortSimulator::GetSignalInfo() const { BEXON_LOCKED; return m_signalInfo; }

int COutputPortSimulator::SetFobOrNobOutputPortArea(const tagSFobOrNobOutputPortArea& area)
{
    BEXON_LOCKED;
    return storeBytes(m_area, area);
}

tagSFobOrNobOutputPortArea COutputPortSimulator::GetFobOrNobOutputPortArea() const { BEXON_LOCKED; return m_area; }

int COutputPortSimulator::SetOutputPortBackup(const tagSSFobOrNobOutputPortBackup& backup)
{
    BEXON_LOCKED;
    return storeBytes(m_backup, backup);
}

uint8_t COutputPortSimulator::GetBackup() const { BEXON_LOCKED; return m_backup.backup & 0x01; }

int COutputPortSimulator::SetComplexLayout(uint16_t cardCnt, const uint8_t* data, uint16_t length)
{
    if (cardCnt > kComplexLayoutCards || data == nullptr || length > kComplexLayoutBytes) {
        return 0;
    }
    BEXON_LOCKED;
    if (m_layout.cardCnt == cardCnt && std::memcmp(m_layout.data, data, length) == 0) {
        return 0;
    }
    m_layout.cardCnt = cardCnt;
    std::memcpy(m_layout.data, data, length);
    return 1;
}

tagSComplexLayout COutputPortSimulator::getComplexLayout() const { BEXON_LOCKED; return m_layout; }

int COutputPortSimulator::SetAvailabRcvNum(const uint16_t& count)
{
    BEXON_LOCKED;
    uint16_t stored = m_layout.availableCnt;
    if (stored == count) {
        return 0;
    }
    m_layout.availableCnt = count;
    return 1;
}

uint16_t COutputPortSimulator::GetAvailabRcvSize() const { BEXON_LOCKED; return m_layout.availableCnt; }

// A per-card setter: refused above card 127, then compared and stored under the lock.
#define BEXON_CARD_SETTER(fn, type, field)                      \
    int COutputPortSimulator::fn(uint16_t card, type value)     \
    {                                                           \
        if (card > kMaxCard) {                                  \
            return 0;                                           \
        }                                                       \
        BEXON_LOCKED;                                           \
        tagSRcvCardRGB& rgb = m_cardColors[card];               \
        type stored = rgb.field;                                \
        if (stored == value) {                                  \
            return 0;                                           \
        }                                                       \
        rgb.field = value;                                      \
        return 1;                                               \
    }

BEXON_CARD_SETTER(SetRcvCardBright, uint16_t, bright)
BEXON_CARD_SETTER(SetRcvCardBrightGain, float, brightGain)
BEXON_CARD_SETTER(SetRcvCardColorTemperature, uint16_t, colorTemperature)
#undef BEXON_CARD_SETTER

int COutputPortSimulator::SetRcvCardColorTemperatureEnable(uint16_t card, int enable)
{
    if (card > kMaxCard) {
        return 0;
    }
    BEXON_LOCKED;
    tagSRcvCardRGB& rgb = m_cardColors[card];
    if (rgb.colorTempEnable == static_cast<uint32_t>(enable)) {
        return 0;
    }
    rgb.colorTempEnable = static_cast<uint32_t>(enable);
    return 1;
}

int COutputPortSimulator::SetRcvCardColor(uint16_t card, float r, float g, float b)
{
    if (card > kMaxCard) {
        return 0;
    }
    BEXON_LOCKED;
    tagSRcvCardRGB& rgb = m_cardColors[card];
    const float sr = rgb.r;
    const float sg = rgb.g;
    const float sb = rgb.b;
    if (sr == r && sg == g && sb == b) {
        return 0;
    }
    rgb.r = r;
    rgb.g = g;
    rgb.b = b;
    return 1;
}

int COutputPortSimulator::SetRcvCardColor(const uint16_t& card, const tagSRcvCardRGB& rgb)
{
    if (card > kMaxCard) {
        return 0;
    }
    BEXON_LOCKED;
    return storeBytes(m_cardColors[card], rgb);
}

int COutputPortSimulator::SetRcvCardPQGain(uint16_t card, float gain)
{
    if (card > kMaxCard) {
        return 0;
    }
    BEXON_LOCKED;
    m_cardColors[card].pqGain = gain;
    return 1;
}

std::vector<tagSRcvCardRGB> COutputPortSimulator::getRcvCardsColor() const { BEXON_LOCKED; return m_cardColors; }

tagSRcvCardRGB COutputPortSimulator::getRcvCardColor(const uint16_t& card) const
{
    BEXON_LOCKED;
    return card < m_cardColors.size() ? m_cardColors[card] : tagSRcvCardRGB{};
}

void COutputPortSimulator::SetBright(uint16_t bright) { BEXON_LOCKED; m_bright = bright; }
uint16_t COutputPortSimulator::GetBright() const { BEXON_LOCKED; return m_bright; }

int COutputPortSimulator::SetProhibit(uint8_t prohibit)
{
    BEXON_LOCKED;
    if (m_prohibit == prohibit) {
        return 0;
    }
    m_prohibit = prohibit;
    return 1;
}

uint8_t COutputPortSimulator::GetProhibit() const { BEXON_LOCKED; return m_prohibit; }

#undef BEXON_LOCKED
