/*
 * Serves a handful of host commands that need little or no stored state: a network query and a
 * heartbeat that are answered, and three that act on a connection, the receiving cards or the
 * detection thread and return no frame. Answers are built by answerTo, which copies the request's
 * route so they go back where the request came from. Payload handlers take their bytes from
 * commandData and check the size before reading. A long run of further commands is registered with
 * an empty handler, so they are accepted without effect.
 */
#include "frames/host/htaframe00xx.h"

#include <cstring>

#include <spdlog/spdlog.h>

#include "core/CurrentInstance.h"
#include "core/frameFactory.h"
#include "core/hostFrameHeader.h"
#include "core/DeviceLinks.h"
#include "core/networkUtils.h"
#include "frames/host/HostCommandData.h"
#include "frames/host/HostFrameDump.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "frames/output/DetectRcvThread.h"
#include "hardware/CDeviceSimulator.h"

namespace {

// An answer on the request's connection and channel.
std::shared_ptr<_stFrameWrapper> answerTo(const _stFrameWrapper& request, const uint8_t* bytes, size_t size)
{
    // The answer is a new wrapper and the request stays untouched. The caller must have a valid
    // request, since the route is read from it without a test.
    auto answer = std::make_shared<_stFrameWrapper>();
    tagSFrameRoute::of(request).applyTo(*answer);
    answer->setData(bytes, static_cast<int64_t>(size));
    return answer;
}

// The size comes from the class constant, so the array, the minimum accepted length and the length
// sent stay equal.
const uint8_t kHeartbeat[CHostToArmFrame999900::kHeartbeatSize] = {0x99, 0x99, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00};

}  // namespace

FrameList CHostToArmFrame00eb00::localProcess()
{
    CDeviceSimulator::getInstance();
    // Two sources feed the answer: the stored setting gives DHCP and the TCP port, while the state
    // read for the configured LAN interface gives the addresses. The state starts zeroed, so a
    // field that getNetworkState leaves alone goes out as zeros.
    const tagSNetworkSetting setting = CDeviceSimulator::m_helper.getBasicData()->GetDeviceNetWork();
    tagSNetworkState state{};
    CNetworkUtils::getNetworkState(state, CNetworkUtils::GetConfigLanName());

    // Zeroing the buffer fixes the bytes that are not assigned below: 1, 3 and 24 to 46 are sent
    // as 0.
    uint8_t bytes[kAnswerSize] = {};
    bytes[0] = 0xEA;
    // The size is stored in a single byte, so kAnswerSize must stay below 256 or the cast would
    // cut it.
    bytes[2] = static_cast<uint8_t>(kAnswerSize);
    bytes[4] = 0x01;
    bytes[5] = 0x01;
    bytes[6] = setting.dhcp;
    // The port goes out low byte first: 5000 is 0x1388, so byte 7 is 0x88 and byte 8 is 0x13.
    bytes[7] = static_cast<uint8_t>(setting.tcpPort & 0xFF);
    bytes[8] = static_cast<uint8_t>(setting.tcpPort >> 8);
    // Three four-byte addresses follow without gaps, at 9 to 12, 13 to 16 and 17 to 20, which is
    // why the next constant sits at 21.
    std::memcpy(bytes + 9, state.ip, 4);
    std::memcpy(bytes + 13, state.other1, 4);
    std::memcpy(bytes + 17, state.other2, 4);
    bytes[21] = 0x01;
    bytes[22] = 0x02;
    bytes[23] = 0x0C;
    return {answerTo(*m_frameWrapper, bytes, kAnswerSize)};
}

FrameList CHostToArmFrame999900::process()
{
    const auto& frame = m_frameWrapper;
    // The constant is cast to the signed type of bufferSize so that a negative size is rejected;
    // an unsigned comparison would turn it into a huge length. Passing this test also makes the
    // cast to size_t below lossless.
    if (!frame || frame->data == nullptr || frame->bufferSize < static_cast<int64_t>(kHeartbeatSize)) {
        return {};
    }
    if (static_cast<size_t>(frame->bufferSize) < hostframe::kHeaderSize) {
        // Too short for the header's addressing: its class name is all that is read.
        return localProcess();
    }
    // A frame long enough to hold a host header takes the base class's normal path instead of the
    // shortcut.
    return CHostToArmFrame00::process();
}

// The reply is the constant pattern, not a copy of the bytes received. There is no null test here
// because process rejects a missing frame before it calls this.
FrameList CHostToArmFrame999900::localProcess() { return {answerTo(*m_frameWrapper, kHeartbeat, kHeartbeatSize)}; }

FrameList CHostToArmFrame008200::localProcess()
{
    const SCommandData data = commandData(m_frameWrapper, dataOffset);
    // One byte is enough for this command; an empty payload is logged as an error and changes
    // nothing.
    if (data.size == 0) {
        spdlog::error("CHostToArmFrame008200 bufferSize is over");
        return {};
    }
    dumpHostFrame(*m_frameWrapper);
    const uint8_t source = data.bytes[0];
    spdlog::info("CHostToArmFrame008200::localProcess object={}", source);
    // A frame may have no connection behind it, in which case the source is logged but recorded
    // nowhere.
    if (bufferevent* connection = devicelinks::connectionOf(*m_frameWrapper)) {
        devicelinks::setSource(connection, source);
    }
    return {};
}

FrameList CHostToArmFrame00cd00::localProcess()
{
    const SCommandData data = commandData(m_frameWrapper, dataOffset);
    // The tunnel header is six bytes: port index at 0 and length at 4; bytes 2 and 3 are not read
    // here. It must be complete before the length can be trusted to exist.
    if (data.size < 6) {
        return {};
    }
    const uint16_t portIdx = data.u16(0);
    const uint16_t length = data.u16(4);
    // The declared length must fit in what arrived: length 10 needs 16 bytes, and surplus bytes
    // are ignored. The sum is computed as unsigned int, so a length of 0xFFFF gives 65541 and does
    // not wrap. A length of 0 passes.
    if (data.size < 6u + length) {
        return {};
    }
    spdlog::info("CHostToArmFrame00cd00 portIdx={}", portIdx);
    CDeviceSimulator::getInstance();
    // The route is stored before the bytes are sent, so it is already in place when a card
    // replies.
    CDeviceSimulator::m_helper.setTransparentRcvRoute(tagSFrameRoute::of(*m_frameWrapper));
    CArmToRcvCardFrame::sendToRcv(portIdx, data.bytes + 6, length, 0);
    return {};
}

FrameList CHostToArmFrame008500::localProcess()
{
    spdlog::info("CHostToArmFrame008500::localProcess");
    // Without a current detection thread the notice is dropped; it is not kept for a thread that
    // starts later.
    if (CDetectRcvThread* detect = currentinstance::get<CDetectRcvThread>()) {
        detect->rcvCardChanged();
    }
    return {};
}

BEXON_REGISTER_FRAME(CHostToArmFrame00eb00)
BEXON_REGISTER_FRAME(CHostToArmFrame999900)
BEXON_REGISTER_FRAME(CHostToArmFrame008200)
BEXON_REGISTER_FRAME(CHostToArmFrame00cd00)
BEXON_REGISTER_FRAME(CHostToArmFrame008500)

// Commands known to the service that are accepted and ignored.
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame000600, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame000700, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame001501, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame001502, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame001503, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame001504, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame001505, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame001506, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame001507, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame001508, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame001509, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame00150a, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame001900, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame001a00, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame004000, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame004200, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame004300, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame004c01, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame004c02, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame004d00, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame005000, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame005300, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame005500, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame005f01, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame005f02, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame005f03, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame005f04, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame006000, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame006100, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame006200, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame008000, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame008101, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame008102, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame008103, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame008104, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame008105, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame008106, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame008107, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame008108, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame008109, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame00810a, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame00810b, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame00810c, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame008140, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame009f00, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame00a000, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame00a101, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame00a102, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame00a103, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame00a201, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame00a202, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame00a203, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame00a204, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame00a300, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame00a901, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame00a902, CHostToArmFrame00)
BEXON_HOST_EMPTY_COMMAND(CHostToArmFrame00ee00, CHostToArmFrame00)

// Referenced from the frame registry so this file is always linked in.
extern const int g_frameLink_htaframe00xx;
// The value is never used for its content; what counts is that another file names the symbol.
const int g_frameLink_htaframe00xx = 1;
