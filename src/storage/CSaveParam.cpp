/*
 * Moves the device-wide basic parameters between CBasicData and the "basicParam" object of a JSON
 * document. SaveParam reads every value inside the builder it gives to Save, while LoadParam
 * checks the document from Load and then runs one loader per parameter. The loaders do not depend
 * on each other: each looks up its own member and decides for itself whether to keep the current
 * value, so one bad member does not stop the others.
 */
#include "storage/CSaveParam.h"

#include <algorithm>
#include <cstring>

#include <spdlog/spdlog.h>

#include "core/PublicFunction.h"
#include "core/configure.h"
#include "hardware/CDeviceSimulator.h"
#include "storage/JsonMember.h"

namespace {
using jsonmember::member;

// An address as stored: the first octet in the lowest byte.
uint32_t packAddress(const uint8_t (&octets)[4])
{
    return static_cast<uint32_t>(octets[0]) | static_cast<uint32_t>(octets[1]) << 8 |
           static_cast<uint32_t>(octets[2]) << 16 | static_cast<uint32_t>(octets[3]) << 24;
}

void unpackAddress(uint32_t value, uint8_t (&octets)[4])
{
    for (int i = 0; i < 4; ++i) {
        // The cast keeps the lowest byte after the shift, so 0x0A01A8C0 yields 192, 168, 1, 10
        // again.
        octets[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// An integer member as unsigned 32 bits; false (value left) when missing or
// not an integer.
bool readUnsigned(const nlohmann::json& obj, const char* key, uint32_t& value)
{
    const nlohmann::json* v = member(obj, key);
    if (v == nullptr || !v->is_number_integer()) {
        return false;
    }
    // A negative number wraps to its 32-bit pattern instead of being refused, which the signed
    // function flag depends on.
    value = v->is_number_unsigned() ? static_cast<uint32_t>(v->get<uint64_t>())
                                    : static_cast<uint32_t>(v->get<int64_t>());
    return true;
}

CBasicData* basicData()
{
    // The result is not used; the call has to come before m_helper is read.
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper.getBasicData();
}

void loadProjectId(CBasicData* basic, const nlohmann::json& params)
{
    const nlohmann::json* id = member(params, "cur_prj_id");
    if (id == nullptr) {
        spdlog::info("LoadCurrentProjectId jsRoot.is_null()");
        return;
    }
    if (!id->is_string()) {
        spdlog::error("CSaveParam/LoadParam cur_prj_id is not a text, project id kept");
        return;
    }
    const SUUID parsed(id->get<std::string>());
    spdlog::info("LoadCurrentProjectId id = {}", parsed.ToString());
    basic->SetCurrentProjectUUID(parsed);
}

void loadNetwork(CBasicData* basic, const nlohmann::json& params)
{
    const nlohmann::json* network = member(params, "network");
    if (network == nullptr) {
        spdlog::info("LoadNetWork jsRoot.is_null()");
        return;
    }
    if (!network->is_object()) {
        spdlog::error("CSaveParam/LoadParam network is not an object, setting kept");
        return;
    }
    // Starts from the current setting, so a member that is missing or not an integer keeps its
    // present value.
    tagSNetworkSetting setting = basic->GetDeviceNetWork();
    uint32_t value = 0;
    if (readUnsigned(*network, "nw_bdhcp", value)) {
        setting.dhcp = static_cast<uint8_t>(value);
    }
    if (readUnsigned(*network, "nw_ipAddr", value)) {
        unpackAddress(value, setting.ip);
    }
    if (readUnsigned(*network, "nw_mask", value)) {
        unpackAddress(value, setting.mask);
    }
    if (readUnsigned(*network, "nw_gateway", value)) {
        unpackAddress(value, setting.gateway);
    }
    spdlog::debug("load ip:{}.{}.{}.{}", setting.ip[0], setting.ip[1], setting.ip[2], setting.ip[3]);
    spdlog::debug("load subnet_mask:{}.{}.{}.{}", setting.mask[0], setting.mask[1], setting.mask[2],
                  setting.mask[3]);
    spdlog::debug("load default_gateway:{}.{}.{}.{}", setting.gateway[0], setting.gateway[1], setting.gateway[2],
                  setting.gateway[3]);
    // Set once, after all members are read, so the model never receives a half-updated setting
    // from here.
    basic->SetDeviceNetwork(setting);
}

void loadDeviceName(CBasicData* basic, const nlohmann::json& params)
{
    const nlohmann::json* name = member(params, "device_name");
    std::string text;
    if (name == nullptr) {
        spdlog::info("LoadDeviceName jsRoot.is_null()");
        // A missing name is replaced by this default, whereas a name of the wrong type leaves the
        // current one alone.
        text = "Processor";
    } else if (name->is_string()) {
        text = name->get<std::string>();
    } else {
        spdlog::error("CSaveParam/LoadParam device_name is not a text, name kept");
        return;
    }
    // Serialise quotes and escapes the name, so control characters or invalid UTF-8 in it cannot
    // garble the log line. The length is in bytes, before any cut.
    spdlog::info("LoadDeviceName name = {} length = {}", CSaveBase::Serialise(nlohmann::json(text)), text.size());
    tagSDeviceName record;
    // The smaller size bounds the copy: a text longer than the record is cut to fit.
    std::memcpy(record.name, text.data(), std::min(text.size(), sizeof(record.name)));
    basic->SetDeviceName(record);
}

void loadFunctionFlags(CBasicData* basic, const nlohmann::json& params)
{
    // The key is spelled the same way in SaveParam; changing it on one side only would lose the
    // flag on load.
    const nlohmann::json* flags = member(params, "fuction_flag");
    if (flags == nullptr) {
        return;
    }
    uint32_t support = 0;
    if (readUnsigned(*flags, "ct_support", support)) {
        // Undoes the wrap made by readUnsigned: a flag saved as -1 is read as 4294967295 and
        // becomes -1 again.
        basic->setColorTemperatureSwitchSupportFlag(static_cast<int32_t>(support));
    }
}

}  // namespace

CSaveParam* CSaveParam::getInstance()
{
    static CSaveParam instance;
    return &instance;
}

std::string CSaveParam::getParamPath() { return CConfigure().getSaveParamPath(); }

std::string CSaveParam::getParamPathBackup() { return CConfigure().getSaveParamPathBackup(); }

bool CSaveParam::SaveParam()
{
    return Save([](nlohmann::json& doc) {
        CBasicData* basic = basicData();
        // Indexing creates the member in the fresh document, and the reference lets the lines
        // below fill it in place.
        nlohmann::json& params = doc["basicParam"];
        params["cur_prj_id"] = basic->GetCurrentProjectUUID().ToString();

        const tagSNetworkSetting network = basic->GetDeviceNetWork();
        spdlog::debug("static_ip:{}.{}.{}.{}", network.ip[0], network.ip[1], network.ip[2], network.ip[3]);
        params["network"] = {{"nw_bdhcp", network.dhcp},
                             {"nw_gateway", packAddress(network.gateway)},
                             {"nw_ipAddr", packAddress(network.ip)},
                             {"nw_mask", packAddress(network.mask)}};

        const tagSDeviceName name = basic->GetDeviceName();
        std::string text;
        CPublicFunction::Bytes2String(name.name, sizeof(name.name), text);
        // An empty name is stored as null, not as an empty text.
        params["device_name"] = text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);

        params["fuction_flag"]["ct_support"] = static_cast<int32_t>(basic->getColorTemperatureSwitchSupportFlag());
    });
}

bool CSaveParam::LoadParam()
{
    const nlohmann::json doc = Load();
    if (doc.is_null()) {
        spdlog::info("CSaveParam/LoadParam no basic parameters found, defaults kept");
        return false;
    }
    const nlohmann::json* params = member(doc, "basicParam");
    // Checked before the model is fetched, so a document without usable parameters changes
    // nothing.
    if (params == nullptr || !params->is_object()) {
        spdlog::info("CSaveParam/LoadParam basicParam is null, defaults kept");
        return false;
    }
    CBasicData* basic = basicData();
    loadProjectId(basic, *params);
    loadNetwork(basic, *params);
    loadDeviceName(basic, *params);
    loadFunctionFlags(basic, *params);
    // True says that a parameter object was found, not that each value in it was accepted.
    return true;
}
