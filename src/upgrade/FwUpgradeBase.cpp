#include "upgrade/FwUpgradeBase.h"

#include <cmath>
#include <cstring>
#include <thread>

#include <spdlog/spdlog.h>

#include "core/DeviceLinks.h"
#include "core/FrameRoute.h"
#include "upgrade/UpgradeLinks.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace {

constexpr tagEInterfaceSource kDesktopSource = 3;
constexpr uint32_t kEraseBlock = 65536;
constexpr uint32_t kPage = 256;
constexpr uint8_t kThreeInOneInputBoard = 0x60;

}  // namespace

tagSInterface tagSInterface::of(const _stFrameWrapper* wrapper)
{
    tagSInterface out;
    if (wrapper != nullptr) {
        out.fd = wrapper->fd;
        std::memcpy(out.peer, wrapper->peer, sizeof(out.peer));
        out.source = wrapper->source;
    }
    return out;
}

CFwUpgradeBase::CFwUpgradeBase(std::vector<SRkUpgradeProcessor> targets, tagSFirmwarePack* pack,
                               const tagSInterface& iface, CEventCreator* creator)
    : CUpgradeBase(AppEventType_Upgrade, creator), m_ups(std::move(targets)), m_pFwPack(pack), m_interface(iface)
{
}

bool CFwUpgradeBase::setUpgradePercent(unsigned int percent)
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    m_percent = static_cast<uint16_t>(percent);
    return true;
}

bool CFwUpgradeBase::setUpgradeResult(unsigned char result)
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    m_result = result;
    return true;
}

uint8_t CFwUpgradeBase::getUpgradeResult() const
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    return m_result;
}

uint16_t CFwUpgradeBase::getUpgradePercent() const
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    return m_percent;
}

int CFwUpgradeBase::TranUpgradeResult(unsigned char percent, unsigned char result)
{
    switch (result) {
    case 0:
        return percent <= 99 ? 2 : 4;
    case 1:
        return 5;
    case 2:
        return 6;
    case 3:
        return 3;
    default:
        spdlog::error("TranUpgradeResult upgrade fail, result={}", static_cast<int>(result));
        return 3;
    }
}

void CFwUpgradeBase::sendStatusMiravo()
{
    const SRkUpgradeProcessor target = m_ups.empty() ? SRkUpgradeProcessor{} : m_ups.front();
    sendStatusMiravo(target, getUpgradePercent(), getUpgradeResult());
}

void CFwUpgradeBase::sendStatusMiravo(const SRkUpgradeProcessor& target, int percent, unsigned char result)
{
    const std::shared_ptr<IFwBoard> board = upgradelinks::presentBoard(static_cast<uint16_t>(target.slot),
                                                                       static_cast<uint8_t>(target.boardType));
    if (board == nullptr) {
        return;
    }
    const int firmwareType =
        board->firmwareType(static_cast<uint8_t>(target.programType), static_cast<uint8_t>(target.programIndex));
    const int whole = percent / 100;
    const int status = TranUpgradeResult(static_cast<unsigned char>(whole), result);
    upgradelinks::setUpgradeStatus(static_cast<int>(target.slot),
                                   {static_cast<int32_t>(target.boardType), static_cast<int32_t>(target.boardIndex),
                                    static_cast<int32_t>(target.programType),
                                    static_cast<int32_t>(target.programIndex), whole, status});
    spdlog::info("sendStatusMiravo percent{}, result{}", whole, status);

    ResponseFrame::CPrcUpgradeAsyncReq message;
    message.set_slot_number(static_cast<int32_t>(target.slot));
    message.set_board_type(static_cast<int32_t>(target.boardType));
    message.set_board_index(static_cast<int32_t>(target.boardIndex));
    message.set_program_type(firmwareType);
    message.set_program_index(static_cast<int32_t>(target.programIndex));
    message.set_cur_progress(whole);
    message.set_cur_status(status);
    const std::vector<uint8_t> frame = upgradelinks::upgradeProgressFrame(message.SerializeAsString());

    const std::vector<bufferevent*> connections = devicelinks::allClientsOf(kDesktopSource);
    if (connections.empty()) {
        spdlog::error("sendStatusMiravo no desktop connection: the report of slot {} is not sent", target.slot);
        return;
    }
    if (frame.empty()) {
        spdlog::error("sendStatusMiravo no answer frame writer: the report of slot {} is not sent", target.slot);
        return;
    }
    for (bufferevent* bev : connections) {
        auto wrapper = std::make_shared<_stFrameWrapper>();
        wrapper->channelType = FrameChannelType_HTA_LAN;
        wrapper->fd = m_interface.fd;
        std::memcpy(wrapper->peer, &bev, sizeof(bev));
        wrapper->setData(frame.data(), static_cast<int64_t>(frame.size()));
        wrapper->debug = "sendStatusMiravo";
        frameroute::sendFrame(wrapper);
    }
}

int CFwUpgradeBase::addProgress(int ms)
{
    m_upgradeTime.doneTime += ms;
    if (m_upgradeTime.totalTime == 0) {
        return 0;  // no budget yet
    }
    const float share = static_cast<float>(m_upgradeTime.doneTime) / static_cast<float>(m_upgradeTime.totalTime);
    return static_cast<int>(share * 10000.0F);
}

void CFwUpgradeBase::updateUpgradeTime(unsigned int length)
{
    tagSUpgradeTime& t = m_upgradeTime;
    t.doneTime = 0;
    const uint8_t kind = m_pFwPack != nullptr ? CKestinFwUnpack::programTypeParse(m_pFwPack->chipType) : 0;
    if (m_pFwPack == nullptr || kind == 2 || kind == 3) {
        t.blockCount = static_cast<uint32_t>((static_cast<uint64_t>(length) + kEraseBlock - 1) / kEraseBlock);
        t.writeCount = static_cast<uint32_t>((static_cast<uint64_t>(length) + kPage - 1) / kPage);
    } else {
        t.blockCount = length / kEraseBlock;
        t.writeCount = t.blockCount * (kEraseBlock / kPage);
    }
    if (m_pFwPack != nullptr && m_pFwPack->boardType == kThreeInOneInputBoard && m_pFwPack->chipIndex != 0) {
        t.blockTime = 2000;
        t.writeTime = 128;
        t.checkTime = 10000;
        t.totalTime = static_cast<int>(t.writeCount * 128 + t.blockCount * 2000 + 11000);
    } else {
        t.blockTime = 300;
        t.writeTime = 5;
        t.checkTime = 5000;
        t.totalTime = static_cast<int>(t.writeCount * 5 + t.blockCount * 300 + 6000);
    }
}

bool CFwUpgradeBase::GetUpgradeStatus(unsigned short slot, unsigned char boardType, unsigned char chipType,
                                      unsigned char chipIndex, unsigned char which)
{
    const std::shared_ptr<IFwBoard> board = upgradelinks::presentBoard(slot, boardType);
    if (board == nullptr) {
        spdlog::warn("Can't find subboard slot: 0x{:02x} type: 0x{:02x}", slot, boardType);
        return false;
    }
    const std::optional<SFwChipVersion> version = board->chipVersion(chipType, chipIndex);
    if (!version) {
        spdlog::warn("Can't find chip index: 0x{:02x} type: 0x{:02x}", chipIndex, chipType);
        return false;
    }
    switch (which) {
    case 0:
        return (version->flags & 0x08) != 0;
    case 1:
        return (version->flags & 0x04) != 0;
    case 2:
        return (version->flags & 0x01) != 0;
    case 3:
        return (version->flags & 0x02) != 0;
    default:
        return false;
    }
}

void CFwUpgradeBase::ClearUpgradeFlag(unsigned short slot, unsigned char boardType, unsigned char chipType,
                                      unsigned char chipIndex)
{
    const std::shared_ptr<IFwBoard> board = upgradelinks::presentBoard(slot, boardType);
    if (board == nullptr) {
        spdlog::warn("Can't find subboard slot: 0x{:02x} type: 0x{:02x}", slot, boardType);
        return;
    }
    board->ClearChipUpgradeFlag(chipType, chipIndex);
}

