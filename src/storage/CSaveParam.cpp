#include "storage/CSaveParam.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "core/configure.h"
#include "hardware/CDeviceSimulator.h"

namespace {

bool readParamFile(const std::string& path, nlohmann::json& doc)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        return false;
    }
    doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        spdlog::error("CSaveParam/LoadParam {} is not a parameter file", path);
        return false;
    }
    auto count = doc.find("count");
    if (count == doc.end() || !count->is_number_unsigned()) {
        spdlog::error("CSaveParam/LoadParam {} has no count", path);
        return false;
    }
    return true;
}

bool readOctets(const nlohmann::json& obj, const char* key, uint8_t (&out)[4])
{
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array() || it->size() != 4) {
        return false;
    }
    for (size_t i = 0; i < 4; ++i) {
        const auto& v = (*it)[i];
        if (!v.is_number_unsigned() || v.get<uint64_t>() > 255) {
            return false;
        }
    }
    for (size_t i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>((*it)[i].get<uint64_t>());
    }
    return true;
}

bool readNumbers(const nlohmann::json& doc, const char* key, std::vector<double>& out)
{
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_array()) {
        return false;
    }
    std::vector<double> values;
    for (const auto& v : *it) {
        if (!v.is_number()) {
            return false;
        }
        values.push_back(v.get<double>());
    }
    out = std::move(values);
    return true;
}

}  // namespace

bool CAlternatingParamFile::ReadNewest(const std::string& first, const std::string& second, nlohmann::json& out)
{
    nlohmann::json a;
    nlohmann::json b;
    bool okA = readParamFile(first, a);
    bool okB = readParamFile(second, b);
    if (!okA && !okB) {
        return false;
    }
    if (okA && okB) {
        out = a["count"].get<uint64_t>() >= b["count"].get<uint64_t>() ? a : b;
    } else {
        out = okA ? a : b;
    }
    return true;
}

CSaveParam* CSaveParam::getInstance()
{
    static CSaveParam instance;
    return &instance;
}

bool CSaveParam::LoadParam()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CConfigure configure;
    nlohmann::json doc;
    if (!CAlternatingParamFile::ReadNewest(configure.getSaveParamPath(), configure.getSaveParamPathBackup(), doc)) {
        spdlog::info("CSaveParam/LoadParam no parameter file, defaults kept");
        return false;
    }
    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();
    auto network = doc.find("network");
    if (network != doc.end() && network->is_object()) {
        tagSNetworkSetting setting = basic->GetDeviceNetWork();
        tagSNetworkSetting loaded = setting;
        auto dhcp = network->find("dhcp");
        bool ok = dhcp != network->end() && dhcp->is_number_unsigned() && dhcp->get<uint64_t>() <= 255;
        if (ok) {
            loaded.dhcp = static_cast<uint8_t>(dhcp->get<uint64_t>());
        }
        ok = ok && readOctets(*network, "ip", loaded.ip) && readOctets(*network, "mask", loaded.mask) &&
             readOctets(*network, "gateway", loaded.gateway);
        if (ok) {
            loaded.tcpPort = setting.tcpPort;
            basic->SetDeviceNetwork(loaded);
        } else {
            spdlog::error("CSaveParam/LoadParam network setting not valid, dropped");
        }
    }
    auto name = doc.find("device_name");
    if (name != doc.end() && name->is_string()) {
        std::string text = name->get<std::string>();
        tagSDeviceName record;
        std::memcpy(record.name, text.data(), std::min(text.size(), sizeof(record.name)));
        basic->SetDeviceName(record);
    }
    return true;
}

// Saving the basic parameters.
namespace {

nlohmann::json octets(const uint8_t (&bytes)[4]) { return nlohmann::json::array({bytes[0], bytes[1], bytes[2], bytes[3]}); }

bool writeReplacing(const std::string& path, const std::string& text)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            spdlog::error("CSaveParam/SaveParam {} not written", temporary);
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        spdlog::error("CSaveParam/SaveParam {} not replaced: {}", path, ec.message());
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace

bool CSaveParam::SaveParam()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CConfigure configure;
    const std::string first = configure.getSaveParamPath();
    const std::string second = configure.getSaveParamPathBackup();
    nlohmann::json a;
    nlohmann::json b;
    const bool okA = readParamFile(first, a);
    const bool okB = readParamFile(second, b);
    const uint64_t countA = okA ? a["count"].get<uint64_t>() : 0;
    const uint64_t countB = okB ? b["count"].get<uint64_t>() : 0;
    // The older (or invalid) file takes the next count.
    const bool toSecond = okA && (!okB || countA >= countB);
    const uint64_t count = std::max(countA, countB) + 1;

    CDeviceSimulator::getInstance();
    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();
    const tagSNetworkSetting network = basic->GetDeviceNetWork();
    const tagSDeviceName name = basic->GetDeviceName();
    const void* zero = std::memchr(name.name, 0, sizeof(name.name));
    const size_t nameLength =
        zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - name.name) : sizeof(name.name);

    nlohmann::json doc;
    doc["count"] = count;
    doc["current_project_id"] = basic->GetCurrentProjectUUID().ToString();
    doc["network"] = {{"dhcp", network.dhcp},
                      {"ip", octets(network.ip)},
                      {"mask", octets(network.mask)},
                      {"gateway", octets(network.gateway)},
                      {"port", network.tcpPort}};
    doc["device_name"] = std::string(reinterpret_cast<const char*>(name.name), nameLength);
    doc["function_flags"] = basic->GetSupportFunction1Flag();
    // A name that is not valid UTF-8 is saved with replacement characters.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return writeReplacing(toSecond ? second : first, text + "\n");
}

CSaveColorSpaceConversionCoeff* CSaveColorSpaceConversionCoeff::getInstance()
{
    static CSaveColorSpaceConversionCoeff instance;
    return &instance;
}

bool CSaveColorSpaceConversionCoeff::LoadParam()
{
    CConfigure configure;
    nlohmann::json doc;
    if (!CAlternatingParamFile::ReadNewest(configure.getSaveCoeffParamPath(), configure.getSaveCoeffParamPathBackup(),
                                           doc)) {
        spdlog::info("CSaveColorSpaceConversionCoeff/LoadParam no coefficient file, defaults kept");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!readNumbers(doc, "coeff", m_coeffs)) {
        spdlog::error("CSaveColorSpaceConversionCoeff/LoadParam coefficients not valid, dropped");
    }
    if (!readNumbers(doc, "pq_gain", m_pqGains)) {
        spdlog::error("CSaveColorSpaceConversionCoeff/LoadParam PQ gains not valid, dropped");
    }
    return true;
}

std::vector<double> CSaveColorSpaceConversionCoeff::GetCoeffs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_coeffs;
}

std::vector<double> CSaveColorSpaceConversionCoeff::GetPqGains() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pqGains;
}
