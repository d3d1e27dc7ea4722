// Front-panel chip version 0x0041 and the sub-board flash tunnel 0x009E,
// sub-commands 0x01 to 0x07.
#include <cstring>

#include <spdlog/spdlog.h>

#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/host/HostCommandData.h"
#include "frames/host/HostFrameDump.h"
#include "hardware/CDeviceSimulator.h"

BEXON_HOST_SETTING_COMMAND(CHostToArmFrame004100)

namespace {
constexpr size_t kVersionBytes = 22;
constexpr uint16_t kFrontPanelSlot = 248;
constexpr uint8_t kFrontPanelType = 248;
constexpr uint8_t kFrontPanelChipType = 2;
constexpr size_t kFlashHeader = 54;
constexpr uint16_t kMaxFlashData = 16384;
}  // namespace

FrameList CHostToArmFrame004100::localProcess()
{
    const SCommandData data = commandData(m_frameWrapper, dataOffset);
    if (!commandSizeAtLeast(getClassName(), data, kVersionBytes)) {
        return {};
    }
    spdlog::debug("CHostToArmFrame004100 : Front panel info updating");
    dumpHostFrame(*m_frameWrapper);
    spdlog::info("CHostToArmFrame004100: chipType={} flag={} mianVer={} subVer={} svn={}", data.bytes[0],
                 data.bytes[2], data.bytes[7], data.bytes[8], data.u16(9));
    std::shared_ptr<CFrontPanelSimulator> front = CDeviceSimulator::getInstance()->getFrontPanelSimulator(0);
    if (front == nullptr) {
        return {};
    }
    front->SetBoardKey(kFrontPanelSlot, kFrontPanelType, EBoardSet_FrontBoard, 1);
    if (data.bytes[0] != kFrontPanelChipType) {
        return {};
    }
    tagSEachFpgaVersion record;
    static_assert(sizeof(record) == 32, "a version record is 32 bytes");
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    std::memcpy(static_cast<void*>(&record), data.bytes, kVersionBytes);
    const uint16_t count = front->SetChipVersionInfo(record);
    spdlog::debug("CFrontPanelSimulator SetChipVersionInfo called: {}", count);
    CDeviceSimulator::m_helper.getBasicData()->SetObtainFrontInfo(1);
    return {};
}

// One flash operation packet for a sub-board's FPGA; the header's
// sub-command names the operation. Bad packets are dropped silently.
class CHostToArmFrame009eTunnel : public CHostToArmFrame00 {
public:
    explicit CHostToArmFrame009eTunnel(std::string name) : CHostToArmFrame00(std::move(name)) {}
    FrameList localProcess() override
    {
        const SCommandData data = commandData(m_frameWrapper, dataOffset);
        if (data.size < kFlashHeader || data.bytes[2] == 0) {
            return {};
        }
        const uint16_t n = data.u16(52);
        if (n > kMaxFlashData || data.size < kFlashHeader + n) {
            return {};
        }
        CArmToFpgaFrame::A2FOpFlashAllSpeed(data.u16(0), data.bytes[2], m_frameWrapper->data[2], data.bytes[12],
                                            data.u32(16), data.u32(24), data.u32(32), n, data.bytes + kFlashHeader);
        return {};
    }
};

#define BEXON_FLASH_TUNNEL_COMMAND(cls)                                                  \
    class cls : public CHostToArmFrame009eTunnel {                                       \
    public:                                                                              \
        explicit cls(std::string name) : CHostToArmFrame009eTunnel(std::move(name)) {}   \
    };                                                                                   \
    BEXON_REGISTER_FRAME(cls)

BEXON_FLASH_TUNNEL_COMMAND(CHostToArmFrame009e01)
BEXON_FLASH_TUNNEL_COMMAND(CHostToArmFrame009e02)
BEXON_FLASH_TUNNEL_COMMAND(CHostToArmFrame009e03)
BEXON_FLASH_TUNNEL_COMMAND(CHostToArmFrame009e04)
BEXON_FLASH_TUNNEL_COMMAND(CHostToArmFrame009e05)
BEXON_FLASH_TUNNEL_COMMAND(CHostToArmFrame009e06)
BEXON_FLASH_TUNNEL_COMMAND(CHostToArmFrame009e07)

#undef BEXON_FLASH_TUNNEL_COMMAND

// Referenced from the frame registry so this file is always linked in.
extern const int g_frameLink_htaframe0041;
const int g_frameLink_htaframe0041 = 1;
