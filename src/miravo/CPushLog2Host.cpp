/*
 * Turns device events into single lines of text and writes them to the run log. The push methods
 * for signal and genlock changes ask a builder for the line and write nothing when it returns no
 * value; the processor-name line is written each time. Both builders look up the board and port in
 * the device model and format through inputLine, so their lines share one layout. The builders do
 * no writing themselves.
 */
#include "miravo/CPushLog2Host.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/RunLog.h"
#include "core/PublicFunction.h"
#include "core/networkUtils.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTransDataConverter.h"

std::string CPushLog2Host::processorNameLine()
{
    CDeviceSimulator::getInstance();
    tagSDeviceName record = CDeviceSimulator::m_helper.getBasicData()->GetDeviceName();
    std::string name;
    CPublicFunction::Bytes2String(record.name, sizeof(record.name), name);
    tagSNetworkState state;
    CNetworkUtils::getNetworkState(state, CNetworkUtils::GetConfigLanName());
    tagUIPV4 ip;
    for (int i = 0; i < 4; ++i) {
        ip.octet[i] = state.ip[i];
    }
    return fmt::format("Registered service: discovered:{}//{}", name, CNetworkUtils::transIPNumToString(ip));
}

namespace {
constexpr uint8_t kBoardTypeSt2110In = 45;
// Both tables are indexed by the state, 0 for lost and 1 for locked, so the order of their entries
// must not change.
const char* const kSignalText[] = {"signal was lost", "signal was locked"};
const char* const kGenlockText[] = {"timing reference was lost", "timing reference was locked"};

void writeRunLog(const std::string& line)
{
    runlog::write(line);
}

// "<slot>-<name>[<port>] <text>": the slot counted from the first input slot,
// the port number left out on ST 2110 boards.
std::string inputLine(const CInputBoardSimulator& board, const CInputPortSimulator& port, const std::string& name,
                      const char* text)
{
    auto base = static_cast<uint8_t>(CDeviceSimulator::m_helper.getBoardCntAndSlot().inputSlotStart & 0xFF);
    // Counts from 1: with a first input slot of 16, a board in slot 18 gives 18 - 16 + 1 = 3.
    auto slotNumber = static_cast<uint8_t>(board.GetSlot() - base + 1);
    if (board.GetBoardType() == kBoardTypeSt2110In) {
        return fmt::format("{}-{} {}", static_cast<unsigned>(slotNumber), name, text);
    }
    // Port indexes start at 0 and are printed from 1: slot number 3, name SDI and index 1 give
    // "3-SDI2 signal was lost".
    return fmt::format("{}-{}{} {}", static_cast<unsigned>(slotNumber), name, static_cast<int>(port.GetPortIdx()) + 1,
                       text);
}
}  // namespace

void CPushLog2Host::PushProcessorNameLog()
{
    writeRunLog(processorNameLine());
}

// Lost or locked is read from the model, not passed in, so the model must hold the new signal
// state before this is called.
std::optional<std::string> CPushLog2Host::signalChangedLine(uint16_t slot, uint16_t boardType, uint16_t videoType,
                                                            uint16_t portIdx)
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    auto type8 = static_cast<uint8_t>(boardType);
    std::shared_ptr<CInputPortSimulator> port = model->getInputPortSimulator(slot, type8, static_cast<uint8_t>(portIdx), 1);
    std::shared_ptr<CInputBoardSimulator> board = model->getInputBoardSimulator(slot, type8, 1);
    if (port == nullptr || board == nullptr || port->getVideoSource() == nullptr) {
        return std::nullopt;
    }
    std::string name = CMiravoTransDataConverter().TransSignalTypeToString(videoType);
    // The mask keeps bit 0 alone, which also keeps the index inside the two-entry table.
    int locked = port->getVideoSource()->GetSignalInfo().signal & 0x01;
    return inputLine(*board, *port, name, kSignalText[locked]);
}

std::optional<std::string> CPushLog2Host::genlockChangedLine(const tagSVsyncInfoVsyncSource& source, int state)
{
    // The state is used as an index into kGenlockText, so other values must be turned away first.
    if (state != 0 && state != 1) {
        return std::nullopt;
    }
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    std::shared_ptr<CInputPortSimulator> port = model->getInputPortSimulator(source.slot, source.boardType, source.portIdx, 1);
    std::shared_ptr<CInputBoardSimulator> board = model->getInputBoardSimulator(source.slot, source.boardType, 1);
    if (port == nullptr || board == nullptr) {
        return std::nullopt;
    }
    uint8_t portIdx = source.portIdx;
    // The name comes from the board's port type here, not from a video type as in
    // signalChangedLine.
    return inputLine(*board, *port, board->GetInputPortTypeName(portIdx), kGenlockText[state]);
}

void CPushLog2Host::PushSignalChangedLog(const uint16_t& slot, const uint16_t& boardType, const uint16_t& videoType,
                                         const uint16_t& portIdx)
{
    if (auto line = signalChangedLine(slot, boardType, videoType, portIdx)) {
        writeRunLog(*line);
    }
}

void CPushLog2Host::PushGenlockChangedLog(const tagSVsyncInfoVsyncSource& source, const tagEVsync& vsync,
                                          const int& state)
{
    (void)vsync;  // the kind does not change the line
    if (auto line = genlockChangedLine(source, state)) {
        writeRunLog(*line);
    }
}
