#include "frames/fpga/ArmToFrontFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/FrameRoute.h"
#include "core/CharConvert.h"
#include "core/Usart.h"
#include "core/ValueTypes.h"
#include "core/frameFactory.h"
#include "core/networkUtils.h"
#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CInputBoardVariants.h"
#include "frames/fpga/ModelAccess.h"

namespace {
using fpgamodel::helper;
constexpr uint32_t kBlockHeader = 32;
constexpr uint8_t kSt2110Board = 0x2D;

void put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void put32(uint8_t* at, uint32_t value)
{
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

// Magic, block code and length of a block header.
void blockHeader(uint8_t* at, uint8_t code, uint32_t length)
{
    at[0] = at[1] = at[2] = at[3] = 0xAB;
    put16(at + 4, code);
    put16(at + 6, length);
}

// Header of a block of fixed-size records: code, length and record size;
// returns the length.
uint32_t recordBlockHeader(uint8_t* at, uint8_t code, uint32_t recordSize, uint32_t records)
{
    uint32_t length = kBlockHeader + records * recordSize;
    blockHeader(at, code, length);
    put32(at + 8, recordSize);
    return length;
}

std::shared_ptr<COutputGroup> outputGroup(size_t index)
{
    auto& groups = helper().m_outputGroups;
    return index < groups.size() ? groups[index] : nullptr;
}

// One record for each of output groups 0 and 1 that exists: the group index
// at +0, the rest from the writer; stops at the first record that does not fit.
template <typename Writer>
uint32_t groupRecordBlock(uint8_t* at, uint8_t code, uint32_t recordSize, uint32_t room, Writer write)
{
    uint32_t records = 0;
    for (size_t index = 0; index < 2; ++index) {
        auto group = outputGroup(index);
        if (!group) {
            continue;
        }
        if (kBlockHeader + (records + 1) * recordSize > room) {
            break;
        }
        uint8_t* record = at + kBlockHeader + records * recordSize;
        record[0] = static_cast<uint8_t>(index);
        write(record, *group);
        ++records;
    }
    uint32_t length = recordBlockHeader(at, code, recordSize, records);
    at[12] = static_cast<uint8_t>(records);
    return length;
}

CDeviceBase* deviceBase()
{
    return currentDevice();
}

tagSNetworkState lanState()
{
    tagSNetworkState state{};
    if (!CNetworkUtils::getNetworkState(state, CNetworkUtils::GetConfigLanName())) {
        state = tagSNetworkState{};
    }
    return state;
}

static_assert(sizeof(SUUID) == 16, "SUUID is 16 bytes");

// The 64-byte name field of the project blocks: at most 63 bytes of text.
void projectName(uint8_t* at, const std::string& utf8)
{
    std::string text = CCharConvert::Utf8ToGbk(utf8.c_str());
    std::memcpy(at, text.data(), std::min<size_t>(text.size(), 63));
}

// The port's information record at +7 (u32) and +11 (u8), with bit 1 of
// byte +10 replaced by the port's backup flag.
void portInfoRecord(uint8_t* record, const COutputPortSimulator& port)
{
    static_assert(sizeof(tagSFobNetportOrNobInfoData) == 5, "port info is 5 bytes");
    const tagSFobNetportOrNobInfoData info = port.GetPortInfo();
    std::memcpy(record + 7, &info, sizeof(info));
    record[10] = static_cast<uint8_t>((record[10] & ~0x02) | ((port.GetBackup() & 0x01) << 1));
}

// Bytes 14 to 22 of the input-signal block, from the last present ST 2110
// input board.
void st2110Fields(uint8_t* at)
{
    std::shared_ptr<const CInputBoardST2110Simulator> last;
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(1)) {
        if (board != nullptr && board->GetBoardType() == kSt2110Board) {
            if (auto st2110 = std::dynamic_pointer_cast<const CInputBoardST2110Simulator>(board)) {
                last = st2110;
            }
        }
    }
    if (!last) {
        return;
    }
    const SF2AST2110InBoardMatroxInfo matrox = last->GetSt2110BoardMatroxInfo();
    const SST2110BoardUniqueInfo unique = last->GetSt2110BoardUniqueInfo();
    const uint8_t* u = unique.bytes;
    at[14] = matrox.bytes[6] & 0x01;
    // The selected SFP's address (4 bytes) and port (u16).
    const bool second = (u[7] & 0x01) != 0;
    std::memcpy(at + 15, u + (second ? 31 : 13), 4);
    std::memcpy(at + 19, u + (second ? 47 : 29), 2);
    at[21] = u[6] & 0x03;
    at[22] = u[7] & 0x1F;
}

uint64_t modifyKey(const SDDateTime& t)
{
    return static_cast<uint64_t>(t.year) * 10000000000ULL + static_cast<uint64_t>(t.month) * 100000000ULL +
           static_cast<uint64_t>(t.day) * 1000000ULL + static_cast<uint64_t>(t.hour) * 10000ULL +
           static_cast<uint64_t>(t.minute) * 100ULL + static_cast<uint64_t>(t.second);
}
}  // namespace

CArmToFrontFrame0001::CArmToFrontFrame0001(std::string className) : CArmToHostBaseFrame(std::move(className))
{
    InitAnswerFuncMap();
}

void CArmToFrontFrame0001::InitAnswerFuncMap()
{
    m_table.clear();
    auto bind = [this](uint32_t (CArmToFrontFrame0001::*member)(uint8_t*)) {
        return BlockWriter([this, member](uint8_t* at) { return (this->*member)(at); });
    };
    m_table[1] = {"E2FrontPanelStatusBoardCnt", bind(&CArmToFrontFrame0001::answer62)};
    m_table[2] = {"E2FrontPanelStatusVibVideoInfo", bind(&CArmToFrontFrame0001::answer63)};
    m_table[4] = {"E2FrontPanelStatusOGCnt", bind(&CArmToFrontFrame0001::answer4a)};
    m_table[5] = {"E2FrontPanelStatusProcessorBasicInfo", bind(&CArmToFrontFrame0001::answer60)};
    m_table[6] = {"E2FrontPanelStatusVPMiscellaneous", bind(&CArmToFrontFrame0001::answer67)};
    m_table[7] = {"E2FrontPanelStatusNetwork", bind(&CArmToFrontFrame0001::answer61)};
    m_table[9] = {"E2FrontPanelStatusVsyncInfo", bind(&CArmToFrontFrame0001::answer66)};
    m_table[10] = {"E2FrontPanelStatusScreenStatusInfo", bind(&CArmToFrontFrame0001::answer4b)};
    m_table[12] = {"E2FrontPanelStatusOGProjectInfo", bind(&CArmToFrontFrame0001::answer58)};
    m_table[13] = {"E2FrontPanelStatusOGProjectList", bind(&CArmToFrontFrame0001::answer59)};
    m_table[14] = {"E2FrontPanelStatusVibVideoSignalInfo", bind(&CArmToFrontFrame0001::answer02)};
    m_table[25] = {"E2FrontPanelStatusOGPresetSceneCnt", bind(&CArmToFrontFrame0001::answer46)};
    m_table[26] = {"E2FrontPanelStatusOGPresetSceneName", bind(&CArmToFrontFrame0001::answer47)};
    m_table[31] = {"E2FrontPanelStatusVibVideoColorAndBrightInfo", bind(&CArmToFrontFrame0001::answer07)};
    m_table[33] = {"E2FrontPanelStatusOGColorAndBrightInfo", bind(&CArmToFrontFrame0001::answer3d)};
    m_table[35] = {"E2FrontPanelStatusVersion", bind(&CArmToFrontFrame0001::answerf0)};
    m_table[36] = {"E2FrontPanelStatusHDRInfo", bind(&CArmToFrontFrame0001::answer3f)};
    m_table[38] = {"E2FrontPanelStatusFobOr5GobInfo", bind(&CArmToFrontFrame0001::answera0)};
    m_table[39] = {"E2FrontPanelStatusFobNetportNobInfo", bind(&CArmToFrontFrame0001::answera1)};
}

uint32_t CArmToFrontFrame0001::roomFrom(const uint8_t* at) const
{
    if (m_bufferEnd == nullptr || at == nullptr || at > m_bufferEnd) {
        return 0;
    }
    return static_cast<uint32_t>(m_bufferEnd - at);
}

uint32_t CArmToFrontFrame0001::answer4a(uint8_t* at)
{
    const auto& groups = helper().m_outputGroups;
    uint32_t count = static_cast<uint8_t>(groups.size() & 0xFF);
    uint32_t length = kBlockHeader + count;
    blockHeader(at, 0x4A, length);
    put32(at + 8, 1);
    at[12] = static_cast<uint8_t>(count);
    at[13] = helper().m_curOutputGroupIdx;
    for (uint32_t i = 0; i < count; ++i) {
        at[kBlockHeader + i] = static_cast<uint8_t>(i);
    }
    return length;
}

uint32_t CArmToFrontFrame0001::answer60(uint8_t* at)
{
    constexpr uint32_t kLength = 256;
    CDeviceSimulatorHelper& model = helper();
    CBasicData* basic = model.getBasicData();
    const uint32_t outputType = static_cast<uint32_t>(model.GetOutputType());
    const std::array<uint32_t, 8> portCnt = model.getOutputPortCntInfo();
    // GetOGLayersInfo copies the layers under the group's layer read lock.
    const auto current = model.currentOutputGroup();
    const size_t layerCnt = current ? current->GetOGLayersInfo().size() : 0;

    blockHeader(at, 0x60, kLength);
    at[16] = 0x0C;
    put16(at + 17, 0x0200);
    uint16_t changeFlags = basic->GetVpBasicRealTimeChangeFlag();
    uint32_t flags = (outputType & 0x01) | (changeFlags & ((1u << 4) | (1u << 6) | (1u << 11))) | (1u << 12);
    if (lanState().running != 0) {
        flags |= 1u << 7;
    }
    put16(at + 19, flags);
    uint32_t supportMask = 0x1FFFu | (0xFu << 14) | (1u << 19) | (1u << 20) | (1u << 22) | (1u << 27) | (1u << 30);
    if ((outputType & 0x01) == 0) {
        supportMask |= 1u << 13;
    }
    put32(at + 23, static_cast<uint32_t>(basic->GetVpSupportFlag()) & supportMask);
    at[28] = 1;
    at[29] = model.getMaxLayerCnt();
    put16(at + 30, portCnt[0]);
    at[32] = static_cast<uint8_t>(portCnt[4]);
    at[33] = static_cast<uint8_t>(portCnt[5]);
    at[34] = 0x01;
    at[35] = 0x01;
    at[36] = 0x80;
    at[37] = 0x00;
    at[40] = static_cast<uint8_t>(model.m_outputGroups.size());
    at[41] = static_cast<uint8_t>(layerCnt);
    put16(at + 42, portCnt[1]);
    // The panel checks its login against this record; it is never logged.
    const tagSDeviceUserAccountPassword login = model.getSecurityData()->GetDeviceUserAccountPassword();
    std::memcpy(at + 57, &login, sizeof(login));
    tagSDeviceName name = basic->GetDeviceName();
    std::memcpy(at + 106, name.name, sizeof(name.name));
    put16(at + 185, 0x10A0);
    put16(at + 187, static_cast<uint32_t>(model.getRkChipTemperature()));
    return kLength;
}

uint32_t CArmToFrontFrame0001::answer67(uint8_t* at)
{
    constexpr uint32_t kLength = 21;
    uint16_t misc = helper().getBasicData()->GetVpMiscellaneous();
    blockHeader(at, 0x67, kLength);
    at[12] = static_cast<uint8_t>(misc & 0x03);
    at[20] = static_cast<uint8_t>(misc >> 8);
    return kLength;
}

uint32_t CArmToFrontFrame0001::answer61(uint8_t* at)
{
    constexpr uint32_t kLength = 77;
    tagSNetworkSetting network = helper().getBasicData()->GetDeviceNetWork();
    tagSNetworkState state = lanState();
    blockHeader(at, 0x61, kLength);
    std::memcpy(at + 32, &network, sizeof(network));
    at[64] = state.running != 0 ? 1 : 0;
    std::memcpy(at + 65, state.ip, 4);
    std::memcpy(at + 69, state.other1, 4);
    std::memcpy(at + 73, state.other2, 4);
    return kLength;
}

uint32_t CArmToFrontFrame0001::answer66(uint8_t* at)
{
    constexpr uint32_t kLength = 67;
    CBasicData* basic = helper().getBasicData();
    tagSVsyncInfo vsync = basic->GetVsyncInfo();
    blockHeader(at, 0x66, kLength);
    at[32] = vsync.mode;
    put32(at + 37, static_cast<uint32_t>(basic->GetVsyncSrcFrameInterval(ECalWay_100)));
    std::memcpy(at + 45, &vsync.source, sizeof(vsync.source));
    std::memcpy(at + 51, &vsync.curSource, 7);
    return kLength;
}

uint32_t CArmToFrontFrame0001::answer4b(uint8_t* at)
{
    constexpr uint32_t kLength = 50;
    uint8_t current = helper().m_curOutputGroupIdx;
    auto group = outputGroup(current);
    if (!group) {
        return 0;
    }
    tagSOGRealTimeParam param = group->GetOGRealTimeParam();
    blockHeader(at, 0x4B, kLength);
    put32(at + 8, 18);
    at[12] = 1;
    at[32] = current;
    at[33] = param.screenEnable;
    at[34] = param.freeze;
    at[39] = param.mode;
    put16(at + 40, param.r);
    put16(at + 42, param.g);
    put16(at + 44, param.b);
    at[46] = param.measuringColorSpace;
    return kLength;
}

uint32_t CArmToFrontFrame0001::answer58(uint8_t* at)
{
    constexpr uint32_t kLength = 120;
    blockHeader(at, 0x58, kLength);
    at[12] = helper().m_curOutputGroupIdx;
    CDeviceBase* device = deviceBase();
    if (device == nullptr) {
        return kLength;
    }
    std::map<SUUID, SProjectBasicInfo> projects;
    device->GetProjectBasicInfos(projects);
    at[13] = static_cast<uint8_t>(std::min<size_t>(projects.size(), 10));
    SUUID current = device->GetCurrentProjectID();
    std::memcpy(at + 40, &current, sizeof(current));
    projectName(at + 56, device->GetProjectBasicInfo(current).project_name);
    return kLength;
}

uint32_t CArmToFrontFrame0001::answer59(uint8_t* at)
{
    constexpr uint32_t kEntry = 88;
    CDeviceBase* device = deviceBase();
    std::vector<SProjectBasicInfo> projects;
    if (device != nullptr) {
        std::map<SUUID, SProjectBasicInfo> byId;
        device->GetProjectBasicInfos(byId);
        for (const auto& [id, info] : byId) {
            projects.push_back(info);
            projects.back().project_id = id;
        }
    }
    // Newest first; the map order (ascending id) breaks ties.
    std::stable_sort(projects.begin(), projects.end(), [](const SProjectBasicInfo& a, const SProjectBasicInfo& b) {
        return modifyKey(a.modify_time) > modifyKey(b.modify_time);
    });
    size_t entries = std::min<size_t>(projects.size(), 10);
    uint32_t length = kBlockHeader + static_cast<uint32_t>(entries) * kEntry;
    blockHeader(at, 0x59, length);
    at[12] = helper().m_curOutputGroupIdx;
    at[13] = static_cast<uint8_t>(projects.size() & 0xFF);
    for (size_t i = 0; i < entries; ++i) {
        uint8_t* entry = at + kBlockHeader + i * kEntry;
        std::memcpy(entry + 8, &projects[i].project_id, sizeof(SUUID));
        projectName(entry + 24, projects[i].project_name);
    }
    return length;
}

uint32_t CArmToFrontFrame0001::answer46(uint8_t* at)
{
    uint8_t current = helper().m_curOutputGroupIdx;
    auto group = current <= 1 ? outputGroup(current) : nullptr;
    tagSPresetSceneCnt scenes;
    if (group) {
        scenes = group->GetPresetSceneCnt();
    }
    if (!group || 35 + 2 * scenes.list.size() > roomFrom(at)) {
        blockHeader(at, 0x46, 0);
        return kBlockHeader;
    }
    uint32_t valid = 0;
    for (const auto& entry : scenes.list) {
        if (entry.valid == 1) {
            put16(at + 35 + 2 * valid, entry.id);
            ++valid;
        }
    }
    uint32_t length = 35 + 2 * valid;
    blockHeader(at, 0x46, length);
    at[12] = 1;
    at[32] = current;
    put16(at + 33, valid);
    return length;
}

uint32_t CArmToFrontFrame0001::answer47(uint8_t*)
{
    return 0;
}

uint32_t CArmToFrontFrame0001::answer3d(uint8_t* at)
{
    return groupRecordBlock(at, 0x3D, 29, roomFrom(at), [](uint8_t* record, const COutputGroup& group) {
        uint32_t bright = group.GetOGBright();
        tagSOGColorTemperature temperature = group.GetOGColorTemperature();
        tagSOGColorAdjust adjust = group.GetOGColorAdjust();
        put16(record + 1, bright & 0xFFFF);
        std::memcpy(record + 3, &temperature, sizeof(temperature));
        put16(record + 12, group.GetOGBrightNits());
        put16(record + 14, bright >> 16);
        put16(record + 16, static_cast<uint16_t>(adjust.hue));
        put16(record + 18, adjust.saturation);
        put16(record + 20, static_cast<uint16_t>(adjust.brightCompensation));
        put16(record + 22, adjust.contrast);
        put16(record + 24, adjust.blackLevel);
    });
}

uint32_t CArmToFrontFrame0001::answer3f(uint8_t* at)
{
    return groupRecordBlock(at, 0x3F, 3, roomFrom(at), [](uint8_t* record, const COutputGroup& group) {
        uint16_t hdr = group.GetOGHdr();
        record[1] = static_cast<uint8_t>(hdr & 0xFF);
        record[2] = static_cast<uint8_t>(hdr >> 8);
    });
}

uint32_t CArmToFrontFrame0001::answer62(uint8_t* at)
{
    constexpr uint32_t kRecord = 6;
    std::vector<tagSEachBoardTypeAndIdx> positions = helper().GetBoardsIncludeInValid();
    uint32_t count = static_cast<uint32_t>(positions.size());
    uint32_t length = kBlockHeader + count * kRecord;
    put32(at + 8, kRecord);
    at[12] = static_cast<uint8_t>(count);
    if (count == 0 || length > roomFrom(at)) {
        blockHeader(at, 0x62, 0);
        return kBlockHeader;
    }
    blockHeader(at, 0x62, length);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* record = at + kBlockHeader + i * kRecord;
        record[0] = positions[i].boardSet;
        record[1] = positions[i].present;
        put16(record + 2, positions[i].slot);
        record[4] = positions[i].boardType;
    }
    return length;
}

uint32_t CArmToFrontFrame0001::answer63(uint8_t* at)
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    std::vector<uint8_t> types = helper().getInputBoardTypes();
    uint32_t room = roomFrom(at);
    uint32_t length = kBlockHeader;
    for (uint8_t type : types) {
        auto board = std::dynamic_pointer_cast<CInputBoardSimulator>(model->getSubBoardSimulator(0xFFFF, type, 1));
        if (board == nullptr) {
            continue;
        }
        std::vector<CInputPortSimulator*> ports = board->getInputPortSimulators();
        size_t count = ports.size() & 0xFF;
        uint32_t need = 8 + 2 * static_cast<uint32_t>(count);
        if (length + need > room) {
            break;
        }
        uint8_t* entry = at + length;
        entry[0] = type;
        entry[1] = static_cast<uint8_t>(count);
        for (size_t i = 0; i < count; ++i) {
            entry[8 + 2 * i] = ports[i]->GetPortType();
            entry[9 + 2 * i] = ports[i]->GetPortIdx();
        }
        length += need;
    }
    blockHeader(at, 0x63, length);
    put32(at + 8, 2);
    at[12] = static_cast<uint8_t>(types.size());
    return length;
}

uint32_t CArmToFrontFrame0001::answer02(uint8_t* at)
{
    constexpr uint32_t kRecord = 28;
    uint32_t room = roomFrom(at);
    uint32_t records = 0;
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(1)) {
        std::vector<CInputPortSimulator*> ports = board->getInputPortSimulators();
        size_t count = ports.size() & 0xFF;
        if (kBlockHeader + (records + count) * kRecord > room) {
            break;
        }
        for (size_t i = 0; i < count; ++i) {
            uint8_t* record = at + kBlockHeader + (records + i) * kRecord;
            put16(record, board->GetSlot());
            record[2] = board->GetBoardType();
            record[4] = ports[i]->GetPortType();
            record[5] = ports[i]->GetPortIdx();
            CVideoSource* source = ports[i]->getVideoSource();
            if (source == nullptr) {
                continue;
            }
            tagSVibEachSignalInfo signal = source->GetSignalInfo();
            record[6] = signal.signal & 0x01;
            record[7] = signal.interfaceCode;
            record[8] = static_cast<uint8_t>((source->getVideoLowDelay() & 0x01) |
                                             ((source->getVideoGrayRangeExtend() & 0x01) << 1));
            put16(record + 13, signal.width);
            put16(record + 15, signal.height);
            // Times 100 in single precision, cut toward zero; kept inside the i16 range.
            float rate = signal.frameRate * 100.0f;
            rate = std::isnan(rate) ? 0.0f : std::clamp(rate, -32768.0f, 32767.0f);
            put16(record + 21, static_cast<uint16_t>(static_cast<int16_t>(rate)));
            record[23] = signal.format;
            if (source->GetHdrInfo().hdrFlag != 0) {
                record[23] |= 1u << 5;
            }
        }
        records += static_cast<uint32_t>(count);
    }
    uint32_t length = recordBlockHeader(at, 0x02, kRecord, records);
    put16(at + 12, records);
    st2110Fields(at);
    return length;
}

uint32_t CArmToFrontFrame0001::answer07(uint8_t* at)
{
    constexpr uint32_t kRecord = 32;
    uint32_t room = roomFrom(at);
    uint32_t ports = 0;
    uint32_t records = 0;
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(1)) {
        std::vector<CInputPortSimulator*> list = board->getInputPortSimulators();
        size_t count = list.size() & 0xFF;
        uint32_t withSource = 0;
        for (size_t i = 0; i < count; ++i) {
            withSource += list[i]->getVideoSource() != nullptr ? 1 : 0;
        }
        if (kBlockHeader + (records + withSource) * kRecord > room) {
            break;
        }
        for (size_t i = 0; i < count; ++i) {
            if (list[i]->getVideoSource() == nullptr) {
                continue;
            }
            const CVideoSource* source = list[i]->getVideoSource();
            uint8_t* record = at + kBlockHeader + records * kRecord;
            put16(record, board->GetSlot());
            record[2] = board->GetBoardType();
            record[4] = list[i]->GetPortType();
            record[5] = list[i]->GetPortIdx();
            put16(record + 6, source->getVideoBright().bright);
            const tagSVibVideoColorTemp temperature = source->getVideoColorTemp();
            std::memcpy(record + 8, &temperature, sizeof(temperature));
            const tagSVibVideoColorAdjust adjust = source->getVideoColorAdjust();
            put32(record + 17, static_cast<uint32_t>(adjust.hue));
            put16(record + 21, static_cast<uint16_t>(
                                   static_cast<int16_t>(std::clamp(int32_t{adjust.hue}, -30720, 30720))));
            put16(record + 23, adjust.saturation);
            put16(record + 25, static_cast<uint16_t>(adjust.brightCompensation));
            put16(record + 27, adjust.contrast);
            put16(record + 29, adjust.blackLevel);
            ++records;
        }
        ports += static_cast<uint32_t>(count);
    }
    uint32_t length = recordBlockHeader(at, 0x07, kRecord, records);
    put16(at + 12, ports);
    return length;
}

uint32_t CArmToFrontFrame0001::answerf0(uint8_t* at)
{
    constexpr uint32_t kRecord = 32;
    uint32_t room = roomFrom(at);
    uint32_t length = kBlockHeader;
    uint32_t boards = 0;
    for (const auto& board : CDeviceSimulator::getInstance()->getSubBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        const uint8_t chips = board->GetChipVersionCnt();
        if (chips == 0) {
            continue;
        }
        const uint32_t need = kRecord * (1u + chips);
        if (length + need > room) {
            break;
        }
        uint8_t* entry = at + length;
        put16(entry, kRecord);
        put16(entry + 2, board->GetSlot());
        entry[4] = board->GetBoardType();
        entry[6] = chips;
        std::vector<uint16_t> subVersion;
        if (board->GetBoardType() == kSt2110Board) {
            if (const auto* st2110 = dynamic_cast<const CInputBoardST2110Simulator*>(board.get())) {
                subVersion = st2110->GetSubFpgaVersionNumber();
            }
        }
        for (uint8_t i = 0; i < chips; ++i) {
            uint8_t* chip = entry + kRecord * (1u + i);
            if (const tagSEachFpgaVersion* version = board->GetChipVersionInfo(i)) {
                std::memcpy(chip, version, sizeof(*version));
            }
            if (!subVersion.empty()) {
                put16(chip + 7, subVersion.front());
            }
        }
        length += need;
        ++boards;
    }
    blockHeader(at, 0xF0, length);
    put32(at + 8, kRecord);
    at[12] = static_cast<uint8_t>(boards);
    return length;
}

uint32_t CArmToFrontFrame0001::answera0(uint8_t* at)
{
    constexpr uint32_t kRecord = 12;
    uint32_t room = roomFrom(at);
    uint32_t records = 0;
    uint32_t ports = 0;
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        const std::vector<COutputPortSimulator*> list = board->getOutputPortSimulators();
        if (!board->isWithNextLevelPort()) {
            ports += static_cast<uint32_t>(list.size());
            continue;
        }
        if (kBlockHeader + (records + list.size()) * kRecord > room) {
            break;
        }
        for (const COutputPortSimulator* port : list) {
            uint8_t* record = at + kBlockHeader + records * kRecord;
            put16(record, board->GetSlot());
            record[2] = board->GetBoardType();
            record[4] = port->GetPortIdx();
            portInfoRecord(record, *port);
            ++records;
        }
        ports += static_cast<uint32_t>(list.size());
    }
    uint32_t length = recordBlockHeader(at, 0xA0, kRecord, records);
    put16(at + 12, ports);
    return length;
}

uint32_t CArmToFrontFrame0001::answera1(uint8_t* at)
{
    constexpr uint32_t kRecord = 12;
    uint32_t room = roomFrom(at);
    uint32_t records = 0;
    // One group of records: the ports of a board without next-level ports,
    // or the net ports behind one fibre port.
    auto write = [&](const CBaseBoard& board, const std::vector<COutputPortSimulator*>& group) {
        if (kBlockHeader + (records + group.size()) * kRecord > room) {
            return false;
        }
        for (const COutputPortSimulator* port : group) {
            uint8_t* record = at + kBlockHeader + records * kRecord;
            put16(record, board.GetSlot());
            record[2] = board.GetBoardType();
            record[4] = port->GetUpLevelPortIdx();
            put16(record + 5, port->GetPortIdx());
            portInfoRecord(record, *port);
            ++records;
        }
        return true;
    };
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        if (!board->isWithNextLevelPort()) {
            if (!write(*board, board->getOutputPortSimulators())) {
                break;
            }
            continue;
        }
        for (const COutputPortSimulator* fibre : board->getOutputPortSimulators()) {
            if (!write(*board, fibre->getOutputPortSimulators())) {
                break;  // the board's remaining fibre ports are skipped
            }
        }
    }
    uint32_t length = recordBlockHeader(at, 0xA1, kRecord, records);
    put16(at + 12, records);
    return length;
}

uint32_t CArmToFrontFrame0001::WriteData2FrontPanleBuffer(std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (!wrapper || wrapper->data == nullptr || wrapper->bufferSize < static_cast<int64_t>(kRoom)) {
        spdlog::error("CArmToFrontFrame0001/WriteData2FrontPanleBuffer buffer below {} bytes", kRoom);
        return 0;
    }
    uint8_t* buffer = wrapper->data;
    m_bufferEnd = buffer + kRoom;
    uint32_t position = 8;
    auto it = m_table.find(1);
    if (kRoom - position >= kMinRoom) {
        while (it != m_table.end() && it->first != kEndKey && kRoom - position >= kMinRoom) {
            wrapper->debug = it->second.first;
            if (it->second.second) {
                position += it->second.second(buffer + position);
            }
            ++it;
        }
    }
    m_bufferEnd = nullptr;
    buffer[0] = 0xF1;
    buffer[1] = 0x00;
    buffer[2] = 0;
    buffer[3] = static_cast<uint8_t>(position & 0xFF);
    buffer[4] = static_cast<uint8_t>((position >> 8) & 0xFF);
    wrapper->channelType = FrameChannelType_ATFA_RS232;
    wrapper->fd = CUsart::getInstance()->GetFrontPanelUsartFd();
    wrapper->bufferSize = position;
    return position;
}

void CArmToFrontFrame0040::lockFrontPanel(bool lock)
{
    uint8_t frame[9] = {0x40, 0x00, 0, 9, 0, 0, 0, 0, static_cast<uint8_t>(lock ? 1 : 0)};
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->setData(frame, sizeof(frame));
    wrapper->channelType = FrameChannelType_ATFA_RS232;
    wrapper->controlType = FrameControlType_UPGRADE_ATFA_RS232;
    wrapper->debug = "lockFrontPanel";
    spdlog::info("CArmToFrontFrame0040: lock/unlock front panel: {} {}", lock, wrapper->toString());
    frameroute::sendFrame(wrapper);
}

BEXON_REGISTER_FRAME(CArmToFrontFrame0001)
