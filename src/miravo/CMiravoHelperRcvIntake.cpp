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
    ReadRcvRepliesAsBefore();
    m_rcvUpdate.single = false;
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
    m_rcvUpdate = SRcvUpdateWatch{};
}

bool CMiravoHelper::RcvRepliesAsBefore(const std::vector<SRcvBuffer>& replies)
{
    // Counted before any read of the receivers: a change from here on
    // keeps this update from being remembered.
    m_rcvUpdate.changes = m_pDeviceBase->ReceiversChangeCount();
    m_rcvUpdate.replies.clear();
    for (const SRcvBuffer& reply : replies) {
        if (replyLength(reply) < kBasicReplySize) {
            // Its reading logs the short ones: not skipped.
            m_rcvUpdate.single = false;
            return false;
        }
    }
    const auto quiet = m_rcvQuietUpdates.find(m_rcvUpdatePortMask);
    if (quiet != m_rcvQuietUpdates.end() && quiet->second.device == m_pDeviceBase &&
        quiet->second.changes == m_rcvUpdate.changes &&
        quiet->second.replies.size() == replies.size() * kBasicReplySize) {
        const uint8_t* before = quiet->second.replies.data();
        bool same = true;
        for (size_t i = 0; same && i < replies.size(); ++i, before += kBasicReplySize) {
            same = std::memcmp(before, replies[i].pBuffer, kBasicReplySize) == 0;
        }
        if (same) {
            return true;
        }
    }
    // What the reader takes of each reply (a reply carries at least that).
    m_rcvUpdate.replies.reserve(replies.size() * kBasicReplySize);
    for (const SRcvBuffer& reply : replies) {
        m_rcvUpdate.replies.insert(m_rcvUpdate.replies.end(), reply.pBuffer, reply.pBuffer + kBasicReplySize);
    }
    return false;
}

void CMiravoHelper::ReadRcvRepliesAsBefore()
{
    if (!m_rcvUpdate.same) {
        return;
    }
    m_rcvUpdate.same = false;
    m_rcvUpdate.single = false;
    const std::vector<uint8_t>& bytes = m_rcvQuietUpdates.at(m_rcvUpdatePortMask).replies;
    std::vector<SRcvBuffer> replies;
    replies.reserve(bytes.size() / kBasicReplySize);
    for (size_t at = 0; at < bytes.size(); at += kBasicReplySize) {
        replies.push_back(SRcvBuffer{bytes.data() + at, static_cast<int>(kBasicReplySize)});
    }
    SetReceiverBasicInfosRead(replies, true);
}

void CMiravoHelper::SetReceiverBasicInfos(const std::vector<SRcvBuffer>& replies, bool keepModules)
{
    ReadRcvRepliesAsBefore();
    if (++m_rcvUpdate.basicLists == 1 && m_rcvUpdate.single && keepModules) {
        m_rcvUpdate.same = RcvRepliesAsBefore(replies);
        if (m_rcvUpdate.same) {
            return;
        }
    } else {
        m_rcvUpdate.single = false;
    }
    SetReceiverBasicInfosRead(replies, keepModules);
}

void CMiravoHelper::SetReceiverBasicInfosRead(const std::vector<SRcvBuffer>& replies, bool keepModules)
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
    ReadRcvRepliesAsBefore();
    m_rcvUpdate.single = false;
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

// The cards of a table by their index in the chain, each index's in the
// table's order: the first that is the same card as another is found
// without a walk of the whole table (a port holds thousands).
template <typename Table>
std::unordered_map<int32_t, std::vector<const SReceiverStatus*>> byChainIndex(const Table& table)
{
    std::unordered_map<int32_t, std::vector<const SReceiverStatus*>> index;
    index.reserve(table.size());
    for (const auto& entry : table) {
        index[entry.second.rcv_index].push_back(&entry.second);
    }
    return index;
}

// The first card of the index that is the same card as card; null if none.
const SReceiverStatus* sameCardIn(const std::unordered_map<int32_t, std::vector<const SReceiverStatus*>>& index,
                                  const SReceiverStatus& card)
{
    const auto found = index.find(card.rcv_index);
    if (found == index.end()) {
        return nullptr;
    }
    for (const SReceiverStatus* candidate : found->second) {
        if (sameCard(card, *candidate)) {
            return candidate;
        }
    }
    return nullptr;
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
    if (m_rcvUpdate.same) {
        m_rcvUpdate = SRcvUpdateWatch{};
        spdlog::debug("CMiravoHelper/SetRcvUpdateFinished: port {} replies as before, nothing read",
                      m_rcvUpdatePortMask.global_port_index);
        spdlog::debug("CMiravoHelper/SetRcvUpdateFinished() 0 0 0");
        return;
    }
    std::map<int, SReceiverStatus> stored;
    m_pDeviceBase->GetPortReceiversInfo(m_rcvUpdatePortMask, stored);
    std::vector<SReceiverStatus> added;
    std::vector<SReceiverStatus> changed;
    std::vector<SReceiverMask> missed;
    // The reported cards found stored, in the table's order; the readings
    // that an unchanged one took from its stored card, put back when the
    // port's cards are reported changed after all.
    std::vector<SReceiverStatus*> matched;
    struct SReadings {
        SReceiverStatus* card;
        double temperature;
        double humidity;
        int32_t workTime;
    };
    std::vector<SReadings> taken;
    if (m_tmpRcvInfos.empty()) {
        for (const auto& [index, card] : stored) {
            missed.push_back(SReceiverMask{m_rcvUpdatePortMask, index});
        }
    } else {
        const auto storedByIndex = byChainIndex(stored);
        for (auto& [index, pending] : m_tmpRcvInfos) {
            // Judged, and sent, as a card of this port; kept as reported.
            const SOutputMask reportedMask = pending.mask;
            pending.mask = m_rcvUpdatePortMask;
            const SReceiverStatus* same = sameCardIn(storedByIndex, pending);
            if (same == nullptr) {
                added.push_back(pending);
            } else if (cardChanged(pending, *same)) {
                matched.push_back(&pending);
                changed.push_back(pending);
            } else {
                matched.push_back(&pending);
                taken.push_back({&pending, pending.temperature, pending.humidity, pending.work_time});
                pending.temperature = same->temperature;
                pending.humidity = same->humidity;
                pending.work_time = same->work_time;
            }
            pending.mask = reportedMask;
        }
        const auto pendingByIndex = byChainIndex(m_tmpRcvInfos);
        for (const auto& [index, card] : stored) {
            const bool found = sameCardIn(pendingByIndex, card) != nullptr;
            if (!found) {
                missed.push_back(SReceiverMask{m_rcvUpdatePortMask, index});
            }
        }
    }
    // A port reports all its matched cards as changed, or none.
    if (!changed.empty() && changed.size() < matched.size()) {
        for (const SReadings& readings : taken) {
            readings.card->temperature = readings.temperature;
            readings.card->humidity = readings.humidity;
            readings.card->work_time = readings.workTime;
        }
        changed.clear();
        for (const SReceiverStatus* card : matched) {
            changed.push_back(*card);
            changed.back().mask = m_rcvUpdatePortMask;
        }
    }
    const bool storedAnew = m_pDeviceBase->SetPortReceiversInfo(m_rcvUpdatePortMask, m_tmpRcvInfos);
    const bool quiet = added.empty() && missed.empty() && changed.empty() && !storedAnew;
    if (quiet && m_rcvUpdate.single && m_rcvUpdate.basicLists == 1 &&
        m_pDeviceBase->ReceiversChangeCount() == m_rcvUpdate.changes) {
        m_rcvQuietUpdates[m_rcvUpdatePortMask] =
            SRcvQuietUpdate{m_rcvUpdate.changes, m_pDeviceBase, std::move(m_rcvUpdate.replies)};
    } else {
        m_rcvQuietUpdates.erase(m_rcvUpdatePortMask);
    }
    m_rcvUpdate = SRcvUpdateWatch{};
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
