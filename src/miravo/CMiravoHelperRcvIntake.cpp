// Receiving-card replies and the receiver update of one output port.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <spdlog/spdlog.h>
#include <zlib.h>

#include "device/CDeviceBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CTrans2Miravo.h"
#include "miravo/miravoToHost.h"
#include "core/LittleEndian.h"

namespace {
using littleendian::le16;

// Bytes a basic-information reply needs: up to the gamut after calibration.
constexpr size_t kBasicReplySize = 0x174;
// Bytes a module reply needs: presence, sixteen blocks and their CRCs.
constexpr size_t kModuleReplySize = 872;
// Bytes an upgrade-status reply needs.
constexpr size_t kUpgradeReplySize = 0x1B;

constexpr size_t kModuleSlots = 16;
constexpr size_t kPresenceAt = 0x08;
constexpr size_t kBlocksAt = 0x28;
constexpr size_t kCrcsAt = 0x328;
constexpr size_t kGamutBlockSize = 48;
constexpr size_t kCabinetBlockSize = 32;
constexpr size_t kCrcSpan = 252;

size_t replyLength(const SRcvBuffer& reply)
{
    return reply.pBuffer == nullptr || reply.iLength <= 0 ? 0 : static_cast<size_t>(reply.iLength);
}

uint16_t be16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t be32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
uint32_t le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
float f32(const unsigned char* p)
{
    const uint32_t bits = le32(p);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

SDColorGamutInfo gamutAt(const unsigned char* p)
{
    SDColorGamutInfo g;
    float* fields[12] = {&g.rb, &g.rx, &g.ry, &g.gb, &g.gx, &g.gy, &g.bb, &g.bx, &g.by, &g.wb, &g.wx, &g.wy};
    for (int i = 0; i < 12; ++i) {
        *fields[i] = f32(p + 4 * i);
    }
    return g;
}

SDColorGamutInfo gamutOf(const float (&values)[12])
{
    SDColorGamutInfo g;
    float* fields[12] = {&g.rb, &g.rx, &g.ry, &g.gb, &g.gx, &g.gy, &g.bb, &g.bx, &g.by, &g.wb, &g.wx, &g.wy};
    for (int i = 0; i < 12; ++i) {
        *fields[i] = values[i];
    }
    return g;
}

SDColorGamutInfo zeroGamut() { return gamutOf({}); }

// A luminance is plausible in (1e-6, 100000), a chromaticity in (1e-6, 1).
bool plausible(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const double v = values[i];
        const double limit = i % 3 == 0 ? 100000.0 : 1.0;
        if (v > 1e-6 && v < limit) {
            return true;
        }
    }
    return false;
}

// CRC of a block followed by zero bytes to 252.
bool blockCrcMatches(const unsigned char* block, size_t size, const unsigned char* crc)
{
    static const unsigned char zeros[kCrcSpan] = {};
    uLong value = crc32(0L, Z_NULL, 0);
    value = crc32(value, block, static_cast<uInt>(size));
    value = crc32(value, zeros, static_cast<uInt>(kCrcSpan - size));
    return static_cast<uint32_t>(value) == le32(crc);
}

int highestBit(uint8_t byte)
{
    int bit = -1;
    for (int i = 0; i < 8; ++i) {
        if ((byte >> i) & 1) {
            bit = i;
        }
    }
    return bit;
}

// Which voltages and power supplies a card type reports.
struct SValidity {
    bool voltage[4];
    bool power[5];
};

SValidity validityOf(uint8_t cardType)
{
    switch (cardType) {
    case 0x23:
    case 0x48:
    case 0x6B:
        return {{true, true, true, true}, {true, true, true, true, false}};
    case 0x2D:
    case 0x35:
    case 0x37:
    case 0x57:
    case 0x59:
    case 0x5E:
    case 0x5F:
        return {{false, false, false, false}, {true, true, false, false, false}};
    case 0x65:
        return {{true, true, false, true}, {true, true, false, false, false}};
    default:
        return {{false, false, false, false}, {false, false, false, false, false}};
    }
}

int calibrationTypeOf(uint8_t code)
{
    switch (code & 0x07) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 5:
        return 3;
    case 6:
        return 4;
    default:
        return 0;
    }
}

}  // namespace

bool CMiravoHelper::InitRcvBuf08Ex(const SRcvBuffer& reply, Nmiravo::SRcvCardInfo& info) const
{
    info = Nmiravo::SRcvCardInfo{};
    if (replyLength(reply) < kBasicReplySize) {
        spdlog::warn("{}/InitRcvBuf08Ex reply of {} bytes is shorter than {}: skipped", m_className,
                     replyLength(reply), kBasicReplySize);
        return false;
    }
    const unsigned char* p = reply.pBuffer;
    info.cardType = p[0x01];
    info.fpgaMain = p[0x02];
    info.fpgaSub = p[0x03];
    info.temperature = static_cast<float>(static_cast<double>(static_cast<int8_t>(p[0x04])) + p[0x05] / 16.0);
    info.temperatureValid = !(p[0x04] == 0x7F && p[0x05] == 0xFF);
    info.humidity = static_cast<float>(p[0x06]) + static_cast<float>(p[0x07]) / 100.0f;
    info.humidityValid = !(p[0x06] == 0xFF && p[0x07] == 0xFF);
    info.frameSum = be32(p + 0x26) * 256u;
    info.errorFrames = be32(p + 0x2A);
    info.workTime = be32(p + 0x2E);
    info.supportPemraBit = (p[0x46] & 0x80) != 0;
    info.calibrationType = calibrationTypeOf(p[0x48]);
    info.receiverIndex = be16(p + 0x54);
    for (int i = 0; i < 3; ++i) {
        info.voltages[i] = static_cast<float>(p[0x57 + 2 * i]) + static_cast<float>(p[0x58 + 2 * i]) / 255.0f;
    }
    info.voltages[3] = static_cast<float>((2.0 * be16(p + 0x60) * 3300.0 / 4096.0 + 5.0) / 1000.0);
    info.armMain = p[0x6D];
    info.armSub = p[0x6E];
    info.support22a = (p[0x70] & 0x40) != 0;
    info.supportBrightCali = p[0x74] == 0x77;
    info.supportColorCali = p[0x74] == 0x99;
    for (int i = 0; i < 5; ++i) {
        info.powerNormal[i] = ((p[0x7E] >> (2 + i)) & 1) != 0;
    }
    info.crcCheck = (p[0x80] & 0x01) != 0;
    info.fanValid[0] = (p[0xB4] & 0x01) != 0;
    info.fanValid[1] = (p[0xB4] & 0x02) != 0;
    info.fanSpeed[0] = be16(p + 0xB5);
    info.fanSpeed[1] = be16(p + 0xB7);
    const unsigned char* serial = p + 0xBD;
    bool allFF = true;
    size_t serialLength = 0;
    for (size_t i = 0; i < 16; ++i) {
        allFF = allFF && serial[i] == 0xFF;
    }
    while (serialLength < 16 && serial[serialLength] != 0) {
        ++serialLength;
    }
    info.serialNumber = allFF ? std::string() : std::string(reinterpret_cast<const char*>(serial), serialLength);
    info.manufacturerID = le16(p + 0xCD);
    info.productFamily = le16(p + 0xCF);
    info.quendaTVSID = le16(p + 0xD1);
    info.maxBrightness = le16(p + 0xED);
    const uint8_t state = p[0xF7];
    info.beacon = (state & 0x03) == 0x03;
    if (info.beacon) {
        info.testModuleType = 1;
    } else if ((state & 0x04) != 0) {
        info.testModuleType = CTrans2Miravo::TransRcvTestMode(state >> 3);
    } else {
        info.testModuleType = 0;
    }
    info.originGamut = gamutAt(p + 0x114);
    info.afterGamut = gamutAt(p + 0x144);
    return true;
}

void CMiravoHelper::InitModuleOriginGamutInfoBuf08Ex(const unsigned char* block, SModuleColorGamutInfo& info,
                                                     const unsigned char* crc)
{
    for (int i = 0; i < 12; ++i) {
        info.values[i] = f32(block + 4 * i);
    }
    info.bCrcValid = blockCrcMatches(block, kGamutBlockSize, crc);
}

void CMiravoHelper::InitModuleCabintInfoBuf08Ex(const unsigned char* block, SModuleCabinetInfo& info,
                                                const unsigned char* crc)
{
    info.manufacturerID = le16(block);
    info.productFamily = le16(block + 2);
    info.quendaTVSID = le16(block + 4);
    std::memcpy(info.extra, block + 6, sizeof(info.extra));
    info.bCrcValid = blockCrcMatches(block, kCabinetBlockSize, crc);
}

void CMiravoHelper::setRcvModuleInfo(const std::vector<SRcvBuffer>& replies, EModuleReply kind, int firstModule)
{
    const bool cabinet = kind == EModuleReply::CabinetType;
    const size_t blockSize = cabinet ? kCabinetBlockSize : kGamutBlockSize;
    const size_t presenceOffset = firstModule == 0 ? 0 : 1;
    for (const SRcvBuffer& reply : replies) {
        if (replyLength(reply) < kModuleReplySize) {
            spdlog::warn("{}/SetRcvModuleInfo reply of {} bytes is shorter than {}: skipped", m_className,
                         replyLength(reply), kModuleReplySize);
            continue;
        }
        const unsigned char* p = reply.pBuffer;
        auto receiver = m_tmpRcvInfos.find(be16(p + 0x06));
        if (receiver == m_tmpRcvInfos.end()) {
            continue;
        }
        for (size_t k = 0; k < kModuleSlots; ++k) {
            const uint8_t presence = p[kPresenceAt + 2 * k + presenceOffset];
            if (presence == 0) {
                continue;
            }
            const unsigned char* block = p + kBlocksAt + blockSize * k;
            const unsigned char* crc = p + kCrcsAt + 4 * k;
            const int number = static_cast<int>(k) + firstModule;
            auto& modules = receiver->second.module_infos;
            auto found = modules.find(number);
            SDModuleInfo module;
            if (found != modules.end()) {
                module = found->second;
            } else {
                module.jx_index = number;
                module.in_index = highestBit(presence);
                module.valid = true;
            }
            if (cabinet) {
                SModuleCabinetInfo info;
                InitModuleCabintInfoBuf08Ex(block, info, crc);
                module.manufacture_id = static_cast<int16_t>(info.bCrcValid ? info.manufacturerID : 0);
                module.product_family = static_cast<int16_t>(info.bCrcValid ? info.productFamily : 0);
                module.quendaTVSID = static_cast<int16_t>(info.bCrcValid ? info.quendaTVSID : 0);
            } else {
                SModuleColorGamutInfo info;
                InitModuleOriginGamutInfoBuf08Ex(block, info, crc);
                const SDColorGamutInfo gamut = info.bCrcValid ? gamutOf(info.values) : zeroGamut();
                (kind == EModuleReply::OriginGamut ? module.origin_gamut : module.after_gamut) = gamut;
            }
            modules[number] = module;
        }
    }
}

void CMiravoHelper::SetRcvModuleColorGamutInfoOriginal0t15(const std::vector<SRcvBuffer>& replies)
{
    setRcvModuleInfo(replies, EModuleReply::OriginGamut, 0);
}

void CMiravoHelper::SetRcvModuleColorGamutInfoAfter0t15(const std::vector<SRcvBuffer>& replies)
{
    setRcvModuleInfo(replies, EModuleReply::AfterGamut, 0);
}

void CMiravoHelper::SetRcvModuleCabinetTypeInfo0t15(const std::vector<SRcvBuffer>& replies)
{
    setRcvModuleInfo(replies, EModuleReply::CabinetType, 0);
}

void CMiravoHelper::SetRcvModuleColorGamutInfoOriginal16t31(const std::vector<SRcvBuffer>& replies)
{
    setRcvModuleInfo(replies, EModuleReply::OriginGamut, 16);
}

void CMiravoHelper::SetRcvModuleColorGamutInfoAfter16t31(const std::vector<SRcvBuffer>& replies)
{
    setRcvModuleInfo(replies, EModuleReply::AfterGamut, 16);
}

void CMiravoHelper::SetRcvModuleCabinetTypeInfo16t31(const std::vector<SRcvBuffer>& replies)
{
    setRcvModuleInfo(replies, EModuleReply::CabinetType, 16);
}

bool CMiravoHelper::ReceiverBasicInfoValidity(const std::vector<SRcvBuffer>& replies) const
{
    for (const SRcvBuffer& reply : replies) {
        Nmiravo::SRcvCardInfo info;
        if (!InitRcvBuf08Ex(reply, info)) {
            continue;
        }
        const SDColorGamutInfo* gamuts[2] = {&info.originGamut, &info.afterGamut};
        for (const SDColorGamutInfo* g : gamuts) {
            const float values[12] = {g->rb, g->rx, g->ry, g->gb, g->gx, g->gy,
                                      g->bb, g->bx, g->by, g->wb, g->wx, g->wy};
            if (plausible(values, 12)) {
                return true;
            }
        }
    }
    return false;
}

bool CMiravoHelper::moduleGamutValidity(const std::vector<SRcvBuffer>& replies) const
{
    for (const SRcvBuffer& reply : replies) {
        if (replyLength(reply) < kModuleReplySize) {
            continue;
        }
        for (size_t k = 0; k < kModuleSlots; ++k) {
            SModuleColorGamutInfo info;
            InitModuleOriginGamutInfoBuf08Ex(reply.pBuffer + kBlocksAt + kGamutBlockSize * k, info,
                                             reply.pBuffer + kCrcsAt + 4 * k);
            if (info.bCrcValid && plausible(info.values, 12)) {
                return true;
            }
        }
    }
    return false;
}

bool CMiravoHelper::RcvModuleColorGamutInfoOriginal0t15Validity(const std::vector<SRcvBuffer>& replies) const
{
    return moduleGamutValidity(replies);
}

bool CMiravoHelper::RcvModuleColorGamutInfoAfter0t15Validity(const std::vector<SRcvBuffer>& replies) const
{
    return moduleGamutValidity(replies);
}

bool CMiravoHelper::RcvModuleCabinetTypeInfo0t15Validity(const std::vector<SRcvBuffer>& replies) const
{
    for (const SRcvBuffer& reply : replies) {
        if (replyLength(reply) < kModuleReplySize) {
            continue;
        }
        for (size_t k = 0; k < kModuleSlots; ++k) {
            if (blockCrcMatches(reply.pBuffer + kBlocksAt + kCabinetBlockSize * k, kCabinetBlockSize,
                                reply.pBuffer + kCrcsAt + 4 * k)) {
                return true;
            }
        }
    }
    return false;
}

void CMiravoHelper::SetRcvUpdateBegin(int portNumber)
{
    m_rcvUpdatePortMask = m_pDeviceBase->GetOutputPortMask(portNumber);
    m_tmpRcvInfos.clear();
}

void CMiravoHelper::SetReceiverBasicInfos(const std::vector<SRcvBuffer>& replies, bool keepModules)
{
    for (const SRcvBuffer& reply : replies) {
        Nmiravo::SRcvCardInfo info;
        if (!InitRcvBuf08Ex(reply, info)) {
            continue;
        }
        const SValidity validity = validityOf(info.cardType);
        SReceiverStatus record;
        record.mask = m_rcvUpdatePortMask;
        record.rcv_index = info.receiverIndex;
        record.rcv_type = info.cardType;
        record.serial_number = info.serialNumber;
        record.arm_main_version = info.armMain;
        record.arm_sub_version = info.armSub;
        record.fpga_main_version = info.fpgaMain;
        record.fpga_sub_version = info.fpgaSub;
        record.temperature_valid = info.temperatureValid;
        record.temperature = info.temperature;
        record.humidity_valid = info.humidityValid;
        record.humidity = info.humidity;
        record.frame_sum = static_cast<int32_t>(info.frameSum);
        record.error_frame_count = static_cast<int32_t>(info.errorFrames);
        record.work_time = static_cast<int32_t>(info.workTime);
        record.beacon = info.beacon;
        record.support_22a = info.support22a;
        record.support_reserved = false;
        record.support_brightness_calib = info.supportBrightCali;
        record.support_color_calib = info.supportColorCali;
        record.support_pemra_bit = info.supportPemraBit;
        record.calibration_type = info.calibrationType;
        record.test_module_type = info.testModuleType;
        record.manufacture_id = info.manufacturerID;
        record.product_family = info.productFamily;
        record.quenda_tv_sid = info.quendaTVSID;
        record.max_brightness = info.maxBrightness;
        for (int i = 0; i < 4; ++i) {
            record.voltage_infos[i] = SDVoltageInfo{0, i, validity.voltage[i], static_cast<double>(info.voltages[i])};
        }
        for (int i = 0; i < 5; ++i) {
            record.power_infos[i] = SDPowerInfo{0, i, validity.power[i], info.powerNormal[i]};
        }
        for (int i = 0; i < 2; ++i) {
            record.fan_infos[i] = SDFanInfo{0, i, info.fanValid[i], info.fanSpeed[i]};
        }
        record.upgrade_status.crc_check = info.crcCheck;
        record.origin_gamut = info.originGamut;
        record.after_gamut = info.afterGamut;
        SReceiverStatus stored;
        if (keepModules && m_pDeviceBase->GetReceiverInfo(m_rcvUpdatePortMask, record.rcv_index, stored)) {
            record.module_infos = stored.module_infos;
            record.upgrade_status = stored.upgrade_status;
            record.upgrade_status.crc_check = info.crcCheck;
        }
        auto found = m_tmpRcvInfos.find(record.rcv_index);
        if (found == m_tmpRcvInfos.end()) {
            m_tmpRcvInfos.emplace(record.rcv_index, std::move(record));
        } else {
            found->second.CopyRcvBasicInfo(record);
        }
    }
}

void CMiravoHelper::SetReceiverUpgradeStatus(const std::vector<SRcvBuffer>& replies)
{
    for (size_t i = 0; i < replies.size(); ++i) {
        auto found = m_tmpRcvInfos.find(static_cast<int32_t>(i));
        if (found == m_tmpRcvInfos.end()) {
            spdlog::info("SetReceiverUpgradeStatus: cannot find receiverIndex:{} in m_tmpRcvInfos!", i);
            continue;
        }
        if (replyLength(replies[i]) < kUpgradeReplySize) {
            spdlog::warn("{}/SetReceiverUpgradeStatus reply {} of {} bytes is shorter than {}: skipped", m_className,
                         i, replyLength(replies[i]), kUpgradeReplySize);
            continue;
        }
        const unsigned char* p = replies[i].pBuffer;
        SRcvUpgradeStatus& status = found->second.upgrade_status;
        status.op_flash_type = p[0x10];
        status.op_flash_frame = p[0x11];
        status.b_support_sdram = (p[0x12] & 0x01) != 0;
        status.b_has_golden_backup = (p[0x12] & 0x02) != 0;
        status.b_support_sel_part = (p[0x12] & 0x04) != 0;
        status.b_support_golden_upgrade = (p[0x12] & 0x08) != 0;
        status.golden_start_addr = p[0x13];
        status.start_addr = be16(p + 0x15);
        status.real_length = be16(p + 0x17);
        status.file_length = be16(p + 0x19);
    }
}

namespace {

bool sameCard(const SReceiverStatus& a, const SReceiverStatus& b)
{
    return a.rcv_index == b.rcv_index && a.manufacture_id == b.manufacture_id && a.product_family == b.product_family &&
           a.quenda_tv_sid == b.quenda_tv_sid;
}

bool cardChanged(const SReceiverStatus& reported, const SReceiverStatus& stored)
{
    if (!reported.CompareWithoutPrecision(stored)) {
        return true;
    }
    if (std::fabs(reported.temperature - stored.temperature) >= 0.3) {
        return true;
    }
    if (std::fabs(reported.humidity - stored.humidity) >= 2.0) {
        return true;
    }
    return std::llabs(static_cast<long long>(reported.work_time) - static_cast<long long>(stored.work_time)) > 29999;
}

}  // namespace

void CMiravoHelper::SetRcvReplies(int detectType, const std::vector<SRcvBuffer>& replies, bool keepModules)
{
    switch (detectType) {
    case 0xFF:
        SetReceiverBasicInfos(replies, keepModules);
        break;
    case 0x0B:
        SetRcvModuleColorGamutInfoOriginal0t15(replies);
        break;
    case 0x0F:
        SetRcvModuleColorGamutInfoAfter0t15(replies);
        break;
    case 0x0D:
        SetRcvModuleCabinetTypeInfo0t15(replies);
        break;
    case 0x09:
        SetReceiverUpgradeStatus(replies);
        break;
    default:
        break;
    }
}

void CMiravoHelper::SetRcvUpdateFinished(bool notify)
{
    std::map<int, SReceiverStatus> stored;
    m_pDeviceBase->GetPortReceiversInfo(m_rcvUpdatePortMask, stored);
    std::vector<SReceiverStatus> added;
    std::vector<SReceiverStatus> changed;
    std::vector<SReceiverMask> missed;
    // The matched cards by their key, and the readings reported for those
    // kept as stored: put back when the port reports all of them as changed.
    std::vector<int> matched;
    struct SReading {
        int key;
        decltype(SReceiverStatus::temperature) temperature;
        decltype(SReceiverStatus::humidity) humidity;
        decltype(SReceiverStatus::work_time) workTime;
    };
    std::vector<SReading> kept;
    if (m_tmpRcvInfos.empty()) {
        for (const auto& [index, card] : stored) {
            missed.push_back(SReceiverMask{m_rcvUpdatePortMask, index});
        }
    } else {
        // Two cards are the same only at the same index: each is looked for
        // among those of its index, in map order (not among all of them, which
        // took a pass over 10,000 cards some 10^8 comparisons).
        const auto byIndex = [](const auto& cards) {
            std::unordered_map<int, std::vector<const SReceiverStatus*>> index;
            for (const auto& entry : cards) {
                index[entry.second.rcv_index].push_back(&entry.second);
            }
            return index;
        };
        const auto firstSame = [](const auto& index, const SReceiverStatus& card) -> const SReceiverStatus* {
            const auto at = index.find(card.rcv_index);
            if (at != index.end()) {
                for (const SReceiverStatus* candidate : at->second) {
                    if (sameCard(card, *candidate)) {
                        return candidate;
                    }
                }
            }
            return nullptr;
        };
        const auto storedByIndex = byIndex(stored);
        for (auto& [index, pending] : m_tmpRcvInfos) {
            // Compared with the port's mask, as it is reported; the pending
            // card keeps its own.
            const SOutputMask reported = pending.mask;
            pending.mask = m_rcvUpdatePortMask;
            const SReceiverStatus* same = firstSame(storedByIndex, pending);
            if (same == nullptr) {
                added.push_back(pending);
            } else if (cardChanged(pending, *same)) {
                matched.push_back(index);
                changed.push_back(pending);
            } else {
                kept.push_back({index, pending.temperature, pending.humidity, pending.work_time});
                pending.temperature = same->temperature;
                pending.humidity = same->humidity;
                pending.work_time = same->work_time;
                matched.push_back(index);
            }
            pending.mask = reported;
        }
        const auto pendingByIndex = byIndex(m_tmpRcvInfos);
        for (const auto& [index, card] : stored) {
            if (firstSame(pendingByIndex, card) == nullptr) {
                missed.push_back(SReceiverMask{m_rcvUpdatePortMask, index});
            }
        }
    }
    // A port reports all its matched cards as changed, or none.
    if (!changed.empty() && changed.size() < matched.size()) {
        for (const SReading& r : kept) {
            SReceiverStatus& pending = m_tmpRcvInfos.at(r.key);
            pending.temperature = r.temperature;
            pending.humidity = r.humidity;
            pending.work_time = r.workTime;
        }
        changed.clear();
        for (int key : matched) {
            changed.push_back(m_tmpRcvInfos.at(key));
            changed.back().mask = m_rcvUpdatePortMask;
        }
    }
    m_pDeviceBase->SetPortReceiversInfo(m_rcvUpdatePortMask, m_tmpRcvInfos);
    spdlog::debug("CMiravoHelper/SetRcvUpdateFinished() {} {} {}", added.size(), missed.size(), changed.size());
    if (!notify) {
        return;
    }
    if (!added.empty()) {
        pushToHost(miravoToHost::getReceiverAdd(added));
    }
    if (!missed.empty()) {
        pushToHost(miravoToHost::getReceiverMiss(missed));
    }
    if (!changed.empty()) {
        pushToHost(miravoToHost::getReceiverChange(changed));
    }
}

void CMiravoHelper::DropPortReceivers(const SOutputMask& port)
{
    const SOutputMask mask = m_pDeviceBase->GetOutputPortMask(port.global_port_index);
    std::map<int, SReceiverStatus> stored;
    m_pDeviceBase->GetPortReceiversInfo(mask, stored);
    if (stored.empty()) {
        return;
    }
    std::vector<SReceiverMask> missed;
    for (const auto& [index, card] : stored) {
        missed.push_back(SReceiverMask{mask, index});
    }
    std::map<int, SReceiverStatus> none;
    m_pDeviceBase->SetPortReceiversInfo(mask, none);
    spdlog::info("CMiravoHelper/DropPortReceivers: {} cards of port {} gone with its board", missed.size(),
                 mask.global_port_index);
    pushToHost(miravoToHost::getReceiverMiss(missed));
}
