#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "calc/ColorCoordinate.h"
#include "hardware/RcvCardRecords.h"

// What has been computed for, and sent to, the receiving cards behind the
// output ports. Getters of maps return copies; getters never insert.
//
// One mutex serialises every operation, copy assignment included, so the
// request, read-back and parameter threads may share the object.
class CRcvCardSimulator {
public:
    using CardCoeffMap = std::map<uint32_t, tagSDeviceColorSpaceConversionCoeff>;
    using CardGainMap = std::map<uint32_t, float>;
    using PortTemperatures = std::map<uint16_t, std::vector<SRcvCardTemperature>>;
    using BoardTemperatures = std::map<tagSBoardKey, PortTemperatures>;

    CRcvCardSimulator() = default;
    CRcvCardSimulator(const CRcvCardSimulator& other);
    CRcvCardSimulator& operator=(const CRcvCardSimulator& other);

    void ClearRcvCardSimulator();
    // Coefficients and the cards' screen Lxy.
    void ClearRcvCardCoeffInfo();
    // Per-card and per-cabinet PQ gains.
    void ClaerRcvCardPQGainInfo();

    // Keeps the first record of a card: an existing one is not replaced.
    void SetRcvCardColorSpaceConversionCoeff(uint32_t port, uint32_t card,
                                             const tagSDeviceColorSpaceConversionCoeff& coeff);
    CardCoeffMap GetNetPortRcvCardColorSpaceConversionCoeff(uint32_t port) const;
    // All zero when the port or the card has none.
    tagSDeviceColorSpaceConversionCoeff GetNetPortRcvCardColorSpaceConversionCoeff(uint32_t port, uint32_t card) const;
    std::map<uint32_t, CardCoeffMap> GetNetPortRcvCardsColorSpaceConversionCoeff() const;
    void SetRcvCabinetScreenLxy(tagSRcvCardKey key, tagSSenderColorCordinate lxy);
    // False, out untouched, when the card has none.
    bool GetRcvCabinetScreenLxy(tagSRcvCardKey key, tagSSenderColorCordinate& out) const;

    bool SetRcvCabinetPQGain(const uint32_t& paramId, const float& gain);
    // 1.0 when the cabinet parameter has none.
    float GetRcvCabinetPQGain(const uint32_t& paramId) const;
    std::map<uint32_t, float> GetRcvCabinetsPQGain() const;
    bool SetRcvCardPQGain(uint32_t port, uint32_t card, float gain);
    CardGainMap GetNetPortRcvCardPQGain(uint32_t port) const;
    std::map<uint32_t, CardGainMap> GetNetPortRcvCardsPQGain() const;

    // True when the port's mark equals the cabinet parameter id.
    bool IsRcvCardParamSent(uint32_t port, uint32_t paramId) const;
    void SetRcvCardParamSent(uint32_t port, uint32_t paramId);
    void ClearRcvCardParamSend(uint32_t port);

    // Float fields match within 0.00001; the last byte takes no part.
    bool IsShuttersyncFileParam(uint32_t port, tagSRcvInitShutterSync param) const;
    // Only the newest record is kept, whatever its port.
    void SetShuttersyncFileParam(uint32_t port, tagSRcvInitShutterSync param);
    bool IsShutterSyncSent(uint32_t port, tagSRcvGetShutterSync param) const;
    void setShutterSyncSent(uint32_t port, tagSRcvGetShutterSync param);

    bool IsCabinetScreenListExist(uint32_t paramId) const;
    void SetCabinetScreenLxyList(uint32_t paramId, std::vector<STemperatureDriftData> list);
    // The table's values at a temperature (clamped to 0..100 degrees),
    // interpolated between whole degrees; all zero past the table's end.
    STemperatureDriftData GetCabinetScreenLxyList(uint32_t paramId, float temperature) const;
    void setCabinetScreenActMaxBri(uint32_t paramId, uint32_t brightness);
    std::map<uint32_t, uint32_t> getCabinetScreenActMaxList() const;
    void SetRcvCardsTemperature(const BoardTemperatures& temperatures);
    BoardTemperatures GetRcvCardsTemperature() const;

    static bool SameShutterSync(const tagSRcvInitShutterSync& a, const tagSRcvInitShutterSync& b);
    static bool SameShutterSync(const tagSRcvGetShutterSync& a, const tagSRcvGetShutterSync& b);

private:
    void copyFrom(const CRcvCardSimulator& other);

    mutable std::mutex m_mutex;
    std::map<uint32_t, CardCoeffMap> m_rcvCardCoeff;
    std::map<tagSRcvCardKey, tagSSenderColorCordinate> m_cabinetScreenLxy;
    std::map<uint32_t, CardGainMap> m_rcvCardPQGain;
    std::map<uint32_t, float> m_cabinetPQGain;
    std::map<uint32_t, uint32_t> m_rcvCardParamSent;
    std::map<uint32_t, tagSRcvInitShutterSync> m_shutterSyncFileParam;
    std::map<uint32_t, tagSRcvGetShutterSync> m_shutterSyncSent;
    std::map<uint32_t, std::vector<STemperatureDriftData>> m_cabinetScreenLxyList;
    std::map<uint32_t, uint32_t> m_cabinetScreenActMaxBri;
    BoardTemperatures m_rcvCardsTemperature;
};
