// Detection answers of the receiving cards, the current project, the cabinet
// packs, the processor log and the transceivers.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ValueTypes.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/DetectAnswers.h"
#include "miravo/MessageFill.h"
#include "vprotocal/protobuf/DetectAnswer.pb.h"

namespace detectanswers {

namespace {

// A file read by a helper query, released when it goes out of scope.
struct SFileBytes {
    // The helper sets this through a reference and ownership passes to this struct, so the buffer
    // must come from new[]. Keep the struct as a local: a copy would release the same buffer a
    // second time.
    char* data = nullptr;
    int size = 0;
    // delete[] on null does nothing, so a query that delivered no file needs no special case.
    ~SFileBytes() { delete[] data; }
    bool empty() const { return data == nullptr || size <= 0; }
};

}  // namespace

namespace {

// A port's state as the receivers' answer writes it.
struct SPortState {
    SOutputMask mask;
    bool connected = false;
    int32_t rate = 0;
    // Compares mask, connection and rate. AnswerReceivers relies on it to detect a changed port,
    // and a member added above joins the comparison by itself.
    bool operator==(const SPortState&) const = default;
};

// Used both to write the answer and to check the stored one, so the two cannot disagree. The rate
// is compared after scaling, which means a change too small to alter the integer in the answer
// does not force a rebuild.
SPortState portState(const CMiravoHelper& helper, const SOutputMask& mask)
{
    return {mask, helper.IsPortConnected(mask), miravoToHost::scaleToInt32(helper.GetNetworkPortSpeed(mask), 10.0)};
}

void fillReceivers(const CMiravoHelper& helper, DetectAnswer::AnswerDetectRcvInfo& answer,
                   std::vector<SPortState>& ports)
{
    std::map<SOutputMask, std::map<int, SReceiverStatus>> receivers;
    helper.GetAllReceiversInfo(receivers);
    for (const auto& [mask, cards] : receivers) {
        // Read once for each port and then repeated on its cards: a port with three cards adds one
        // entry to ports and three receiver entries with the same state.
        const SPortState state = portState(helper, mask);
        ports.push_back(state);
        for (const auto& [index, card] : cards) {
            DetectAnswer::SReceiverInfo* info = answer.add_receiver_infos();
            DetectAnswer::SPortInfo* port = info->mutable_from_port();
            messagefill::fillPortMask(port, mask);
            port->set_is_connected(state.connected);
            port->set_port_transmit_rate(state.rate);
            messagefill::fillReceiverBody(info, card, 10.0, false);
            info->set_string_index(index);
        }
    }
}

// The last receivers' answer and what it was made of: the device model,
// the count of its cards' changes read before the cards, and the states of
// their ports. The same again makes the same bytes.
struct SReceiversAnswer {
    // Serves only as an identity to compare with; it is not dereferenced through this record.
    const CDeviceBase* device = nullptr;
    uint64_t cards = 0;
    std::vector<SPortState> ports;
    std::vector<char> bytes;
};

// Guards g_receivers, which all callers of AnswerReceivers share.
std::mutex g_receiversMutex;
// Starts with a null device, which matches no real one, so the first request always builds the
// answer.
SReceiversAnswer g_receivers;

}  // namespace

void FillReceivers(const CMiravoHelper& helper, DetectAnswer::AnswerDetectRcvInfo& answer)
{
    // The port states matter only to the stored answer, so this path collects and drops them.
    std::vector<SPortState> ports;
    fillReceivers(helper, answer, ports);
}

void FillCabinetPacks(const CMiravoHelper& helper, DetectAnswer::AnswerDetectCabinetPacks& answer)
{
    std::vector<SCabinetLibPackInfo> packs;
    for (int i = 0; i < helper.GetCabinetPackCount(); ++i) {
        packs.push_back(helper.GetCabinetLibPackInfo(i));
    }
    // Packs that share a z-order are all listed, in library order.
    std::stable_sort(packs.begin(), packs.end(),
                     [](const SCabinetLibPackInfo& a, const SCabinetLibPackInfo& b) { return a.iZOrder < b.iZOrder; });
    for (const SCabinetLibPackInfo& pack : packs) {
        SFileBytes file;
        helper.GetAllCabinetPacks(pack.packId.ToString(), file.data, file.size);
        // A pack without a file gets no entry at all, so the number of package entries can be
        // lower than the number of packs.
        if (!file.empty()) {
            answer.add_package_infos()->add_pack_file_info(file.data, static_cast<size_t>(file.size));
        }
    }
    SFileBytes first;
    helper.GetCabinetParamFirstPack(first.data, first.size);
    if (!first.empty()) {
        answer.add_cabinet_first_pack(first.data, static_cast<size_t>(first.size));
    }
}

void FillHistoryLog(const CMiravoHelper& helper, DetectAnswer::AnswerDetectHistoryLog& answer)
{
    std::vector<std::string> lines;
    helper.GetHistoryLogInfos(lines);
    for (const std::string& line : lines) {
        // One bad line must not make the application reject the whole log.
        answer.add_history_log_infos(messagefill::text(line));
    }
}

void FillTransceivers(const CMiravoHelper& helper, DetectAnswer::AnswerDetectTranscInfo& answer)
{
    std::vector<STranscFirmInfo> transceivers;
    helper.GetTransceiverInfos(transceivers);
    for (const STranscFirmInfo& t : transceivers) {
        DetectAnswer::STranscFirmInfo* out = answer.add_transceiver_info();
        out->set_is_sender(t.bSender);
        out->set_slot_number(t.iSlotNum);
        out->set_board_type(t.iBoardType);
        out->set_same_board_index(t.iSameBoardIndex);
        out->set_chip_index(t.iChipIndex);
        out->set_chip_type(t.iChipType);
        // Lanes are nested under their transceiver and keep the order in which the query listed
        // them.
        for (const SSerDesInfo& lane : t.vecSerDes) {
            DetectAnswer::SSerDesInfo* serdes = out->add_serdes_info();
            serdes->set_serdes_num(lane.iLane);
            serdes->set_tx_pll(lane.bTxPll);
            serdes->set_issued_pack(static_cast<int64_t>(lane.ullSendPackets));
            serdes->set_link_status(lane.bLink);
            serdes->set_received_pack(static_cast<int64_t>(lane.ullRecvPackets));
            serdes->set_errored_pack(static_cast<int64_t>(lane.ullCheckErrorPackets));
            serdes->set_error_0xfe(static_cast<int64_t>(lane.ullFEErrorPackets));
        }
    }
}

void AnswerReceivers(CMiravoHelper& helper, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    const CDeviceBase* device = helper.getDeviceBase();
    // Without a device there is no change count to judge a stored answer by, so the answer is
    // built anew and nothing is stored.
    if (device == nullptr) {
        answerWith<DetectAnswer::AnswerDetectRcvInfo>(helper, FillReceivers, outcome);
        return;
    }
    // Many hosts ask for the cards at once, and they change seldom: the
    // bytes are made again only once the cards or their ports changed.
    const uint64_t cards = device->ReceiversChangeCount();
    // Held through the check and the build, so hosts that ask at the same moment wait for one
    // build and then copy its bytes.
    std::lock_guard<std::mutex> lock(g_receiversMutex);
    // The two plain comparisons come first, and the port queries run only when both hold. With no
    // ports stored, all_of is true, so an answer without cards is reused as well.
    if (g_receivers.device == device && g_receivers.cards == cards &&
        std::all_of(g_receivers.ports.begin(), g_receivers.ports.end(),
                    [&helper](const SPortState& port) { return portState(helper, port.mask) == port; })) {
        outcome.data = g_receivers.bytes;
        return;
    }
    SReceiversAnswer made{device, cards, {}, {}};
    google::protobuf::Arena arena(answerArenaOptions());
    auto* answer = google::protobuf::Arena::CreateMessage<DetectAnswer::AnswerDetectRcvInfo>(&arena);
    fillReceivers(helper, *answer, made.ports);
    made.bytes = Serialize(*answer);
    // Copied before the move below, which empties made. Only plain bytes are stored, so nothing in
    // g_receivers refers to the arena that ends with this function.
    outcome.data = made.bytes;
    g_receivers = std::move(made);
}

void AnswerCurrentProject(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                          CMiravoBase::SOutcome& outcome)
{
    // The text of a default SUUID stands for no current project; the outcome is then left
    // untouched, and so it is for an empty archive below.
    if (helper.GetCurrentProjectID() == SUUID().ToString()) {
        return;
    }
    const SProjectContainInfo contain = SelectProjectContent(request.payload, request.length);
    std::vector<char> archive;
    helper.GetCurProjectData(archive, contain, false);
    if (archive.empty()) {
        return;
    }
    // Built as a plain local because a Fill function for answerWith receives only the helper and
    // the message, with no way to pass in the request's selection.
    DetectAnswer::AnswerDetectProject answer;
    answer.add_project_file_info(archive.data(), archive.size());
    outcome.data = Serialize(answer);
}

void AnswerCabinetPacks(CMiravoHelper& helper, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    answerWith<DetectAnswer::AnswerDetectCabinetPacks>(helper, FillCabinetPacks, outcome);
}

void AnswerHistoryLog(CMiravoHelper& helper, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    answerWith<DetectAnswer::AnswerDetectHistoryLog>(helper, FillHistoryLog, outcome);
}

void AnswerTransceivers(CMiravoHelper& helper, const CMiravoBase::SRequest&, CMiravoBase::SOutcome& outcome)
{
    answerWith<DetectAnswer::AnswerDetectTranscInfo>(helper, FillTransceivers, outcome);
}

}  // namespace detectanswers
