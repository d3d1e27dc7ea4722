/*
 * Converts the receiving-card model's coefficients and PQ gains to a JSON document and back.
 * SaveParam hands Save a builder that fills two independent members through coeffInfo and
 * pqGainInfo; LoadParam takes the document from Load and passes it to loadCoeffs and loadPqGains,
 * which set the values in the model card by card. Both directions reach the model through rcvCards
 * and keep no copy here. A malformed part is skipped while the rest is still applied, so a change
 * to the layout on one side goes unnoticed unless the other side follows.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include <spdlog/spdlog.h>

#include "core/configure.h"
#include "hardware/CDeviceSimulator.h"
#include "storage/CSaveParam.h"
#include "storage/CZipImplement.h"
#include "storage/JsonMember.h"

namespace {
using jsonmember::member;

// Highest card index a coefficient list holds: positions are card indices,
// so a card past it would need that many placeholders.
constexpr uint32_t kMaxCardIndex = 0xFFFF;
// Also fixes the stored format: a coefficient is saved as this many numbers, one per byte.
constexpr size_t kCoeffBytes = sizeof(tagSDeviceColorSpaceConversionCoeff);

CRcvCardSimulator* rcvCards()
{
    // Called for its effect alone, before the static m_helper is read; keep this order.
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper.getRcvCardSimulator();
}

bool integer(const nlohmann::json* v, uint32_t& out)
{
    // A number written as 3.0 is a float to the JSON library and is refused too; out then keeps
    // the caller's value.
    if (v == nullptr || !v->is_number_integer()) {
        return false;
    }
    // Reads by the stored signedness, then keeps the low 32 bits: -1 becomes 4294967295.
    out = v->is_number_unsigned() ? static_cast<uint32_t>(v->get<uint64_t>()) : static_cast<uint32_t>(v->get<int64_t>());
    return true;
}

nlohmann::json coeffInfo(const std::map<uint32_t, CRcvCardSimulator::CardCoeffMap>& ports)
{
    // Null marks "nothing to save"; loadCoeffs then sets no card.
    if (ports.empty()) {
        return nullptr;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [port, cards] : ports) {
        nlohmann::json entry = {{"coeffInfo_portIdx", port}};
        if (!cards.empty()) {
            nlohmann::json values = nlohmann::json::array();
            for (const auto& [card, coeff] : cards) {
                if (card > kMaxCardIndex) {
                    spdlog::error("CSaveColorSpaceConversionCoeff/SaveParam card {} of port {} not saved", card, port);
                    continue;
                }
                // A card without coefficients below the next one keeps its
                // place as null, which loading skips.
                while (values.size() < card) {
                    // Relies on cards arriving in ascending order. With cards 0 and 3, the list
                    // has size 1 when card 3 comes, so two nulls are added and card 3 lands at
                    // position 3.
                    values.push_back(nullptr);
                }
                // The bytes are the struct's memory image, so its field order, padding and the
                // machine's byte order are all part of the format.
                uint8_t bytes[kCoeffBytes];
                std::memcpy(bytes, &coeff, kCoeffBytes);
                nlohmann::json one = nlohmann::json::array();
                for (uint8_t b : bytes) {
                    one.push_back(b);
                }
                values.push_back(std::move(one));
            }
            entry["coeffInfo_value"] = std::move(values);
        }
        list.push_back(std::move(entry));
    }
    return list;
}

// Each cabinet lists the cards whose own gain equals its gain, each card
// under the first such cabinet only.
nlohmann::json pqGainInfo(const std::map<uint32_t, float>& cabinets,
                          const std::map<uint32_t, CRcvCardSimulator::CardGainMap>& cards)
{
    if (cabinets.empty()) {
        return nullptr;
    }
    // Pairs of port and card already given to a cabinet; the card index alone would not do, as it
    // repeats across ports.
    std::set<std::pair<uint32_t, uint32_t>> listed;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [cabinet, gain] : cabinets) {
        nlohmann::json ports = nlohmann::json::array();
        nlohmann::json indices = nlohmann::json::array();
        for (const auto& [port, gains] : cards) {
            nlohmann::json onPort = nlohmann::json::array();
            for (const auto& [card, cardGain] : gains) {
                // The gain is compared first, so a card is marked as listed only when it is really
                // added. If cabinets 0 and 1 both have gain 1.0, a card with 1.0 goes under
                // cabinet 0, and the insert fails for cabinet 1.
                if (cardGain == gain && listed.insert({port, card}).second) {
                    onPort.push_back(card);
                }
            }
            // A port without matching cards is left out of both lists, which keeps them parallel:
            // position j in one belongs to position j in the other.
            if (!onPort.empty()) {
                ports.push_back(port);
                indices.push_back(std::move(onPort));
            }
        }
        // Widening a float to double is exact, so narrowing it on load gives back the same gain.
        list.push_back({{"PQGainInfo_cabinet", cabinet},
                        {"PQGainInfo_port", std::move(ports)},
                        {"PQGainInfo_rcvIdx", std::move(indices)},
                        {"PQGainInfo_value", static_cast<double>(gain)}});
    }
    return list;
}

void loadCoeffs(CRcvCardSimulator* rcv, const nlohmann::json& doc)
{
    const nlohmann::json* info = member(doc, "coeffInfo");
    if (info == nullptr) {
        spdlog::info("LoadColorSpaceConversionCoeff jsRoot.is_null()");
        return;
    }
    if (!info->is_array()) {
        spdlog::error("CSaveColorSpaceConversionCoeff/LoadParam coeffInfo is not a list, dropped");
        return;
    }
    uint32_t port = 0;
    for (const nlohmann::json& entry : *info) {
        integer(member(entry, "coeffInfo_portIdx"), port);
        const nlohmann::json* values = member(entry, "coeffInfo_value");
        // Saving writes no value list for a port without cards, so this is a normal case and is
        // not logged.
        if (values == nullptr || !values->is_array()) {
            continue;
        }
        // The position is the card index, with the same upper limit as in saving. A position that
        // is not a list leaves that card's coefficients as they are.
        for (size_t card = 0; card < values->size() && card <= kMaxCardIndex; ++card) {
            const nlohmann::json& one = (*values)[card];
            if (!one.is_array()) {
                continue;
            }
            // Zeroed first, so a short list or an item that is not an integer leaves zero bytes;
            // items past the struct's size are ignored.
            uint8_t bytes[kCoeffBytes] = {};
            for (size_t i = 0; i < kCoeffBytes && i < one.size(); ++i) {
                uint32_t value = 0;
                if (integer(&one[i], value)) {
                    bytes[i] = static_cast<uint8_t>(value);
                }
            }
            tagSDeviceColorSpaceConversionCoeff coeff;
            std::memcpy(&coeff, bytes, kCoeffBytes);
            rcv->SetRcvCardColorSpaceConversionCoeff(port, static_cast<uint32_t>(card), coeff);
        }
    }
}

void loadPqGains(CRcvCardSimulator* rcv, const nlohmann::json& doc)
{
    const nlohmann::json* info = member(doc, "PQGainInfo");
    if (info == nullptr) {
        spdlog::info("LoadPQGainParam jsRoot.is_null()");
        return;
    }
    if (!info->is_array()) {
        spdlog::error("CSaveColorSpaceConversionCoeff/LoadParam PQGainInfo is not a list, dropped");
        return;
    }
    for (const nlohmann::json& entry : *info) {
        // Stays 1.0 when the entry's value is missing, not a number or not finite.
        float gain = 1.0f;
        uint32_t cabinet = 0;
        if (integer(member(entry, "PQGainInfo_cabinet"), cabinet)) {
            const nlohmann::json* value = member(entry, "PQGainInfo_value");
            if (value != nullptr && value->is_number()) {
                const double d = value->get<double>();
                if (std::isfinite(d)) {
                    // Converting a double beyond float's range is undefined, so 1e39 is first
                    // brought down to FLT_MAX.
                    gain = static_cast<float>(std::clamp(d, -double(FLT_MAX), double(FLT_MAX)));
                }
            }
            rcv->SetRcvCabinetPQGain(cabinet, gain);
        }
        const nlohmann::json* ports = member(entry, "PQGainInfo_port");
        if (ports == nullptr || !ports->is_array()) {
            continue;
        }
        const nlohmann::json* indices = member(entry, "PQGainInfo_rcvIdx");
        // Walks the two lists in step: ports [0, 2] with indices [[1, 3], [0]] set cards 1 and 3
        // of port 0 and card 0 of port 2. A port without a matching index list is passed over.
        for (size_t j = 0; j < ports->size(); ++j) {
            uint32_t port = 0;
            if (!integer(&(*ports)[j], port) || indices == nullptr || !indices->is_array() || j >= indices->size() ||
                !(*indices)[j].is_array()) {
                continue;
            }
            for (const nlohmann::json& index : (*indices)[j]) {
                uint32_t card = 0;
                if (integer(&index, card)) {
                    rcv->SetRcvCardPQGain(static_cast<uint16_t>(port), static_cast<uint16_t>(card), gain);
                }
            }
        }
    }
}

}  // namespace

CSaveColorSpaceConversionCoeff* CSaveColorSpaceConversionCoeff::getInstance()
{
    // One instance matters because the lock that keeps saves and loads apart belongs to the
    // object.
    static CSaveColorSpaceConversionCoeff instance;
    return &instance;
}

std::string CSaveColorSpaceConversionCoeff::getParamPath() { return CConfigure().getSaveCoeffParamPath(); }

std::string CSaveColorSpaceConversionCoeff::getParamPathBackup() { return CConfigure().getSaveCoeffParamPathBackup(); }

bool CSaveColorSpaceConversionCoeff::SaveParam()
{
    // The model is read inside the builder, so the values are taken while the store's lock is
    // held.
    return Save([](nlohmann::json& doc) {
        CRcvCardSimulator* rcv = rcvCards();
        doc["coeffInfo"] = coeffInfo(rcv->GetNetPortRcvCardsColorSpaceConversionCoeff());
        doc["PQGainInfo"] = pqGainInfo(rcv->GetRcvCabinetsPQGain(), rcv->GetNetPortRcvCardsPQGain());
    });
}

bool CSaveColorSpaceConversionCoeff::LoadParam()
{
    const nlohmann::json doc = Load();
    if (doc.is_null()) {
        // Before the first save there is no file, as at every start of a
        // fresh run folder: nothing is wrong then.
        if (CZipImplement::GetFileSize(getParamPath()) <= 0 && CZipImplement::GetFileSize(getParamPathBackup()) <= 0) {
            spdlog::info("CSaveColorSpaceConversionCoeff/LoadParam no coefficients saved yet, the cards' kept");
        } else {
            spdlog::error("jsRoot is null");
        }
        return false;
    }
    // Reached only with a document, so a failed load leaves the model untouched.
    CRcvCardSimulator* rcv = rcvCards();
    loadCoeffs(rcv, doc);
    loadPqGains(rcv, doc);
    return true;
}
