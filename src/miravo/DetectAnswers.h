#pragma once

#include <vector>

#include <google/protobuf/arena.h>
#include <google/protobuf/message.h>

#include "device/IDeviceBase.h"
#include "miravo/CMiravoBase.h"

namespace DetectAnswer {
class AnswerDetectBasicInfo;
class AnswerDetectStatusInfo;
class AnswerDetectInputsignal;
class AnswerDetectOutputPort;
class AnswerDetectRcvInfo;
class AnswerDetectCabinetPacks;
class AnswerDetectHistoryLog;
class AnswerDetectTranscInfo;
}  // namespace DetectAnswer


// The detection answers of main frame 1, read from the device model through
// the helper's queries, and the content selection of a current-project
// request.
namespace detectanswers {

// (1,1) processor identity, firmware and capabilities.
void FillBasicInfo(const CMiravoHelper& helper, DetectAnswer::AnswerDetectBasicInfo& answer);
// (1,2) name, temperatures, projects, network and switch states.
void FillStatusInfo(const CMiravoHelper& helper, DetectAnswer::AnswerDetectStatusInfo& answer);
// (1,3) reference input and every input signal.
void FillInputSignals(const CMiravoHelper& helper, DetectAnswer::AnswerDetectInputsignal& answer);
// (1,4) output ports and fibres.
void FillOutputPorts(const CMiravoHelper& helper, DetectAnswer::AnswerDetectOutputPort& answer);

// The message's bytes, then the message cleared; empty when it serialises
// to nothing (the dispatcher then sends its empty-data block).
std::vector<char> Serialize(google::protobuf::Message& message);

// Where an answer is built: blocks that grow to hold its parts, so that
// an answer of many cards takes a few allocations, not one for each part.
google::protobuf::ArenaOptions answerArenaOptions();

// Builds the answer on an arena and hands its bytes to the dispatcher.
template <typename Message>
void answerWith(const CMiravoHelper& helper, void (*fill)(const CMiravoHelper&, Message&),
                CMiravoBase::SOutcome& outcome)
{
    google::protobuf::Arena arena(answerArenaOptions());
    Message* answer = google::protobuf::Arena::CreateMessage<Message>(&arena);
    fill(helper, *answer);
    outcome.data = Serialize(*answer);
}

// The dispatcher's handlers of (1,1) to (1,4); the request payload is not read.
void AnswerBasicInfo(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void AnswerStatusInfo(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void AnswerInputSignals(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                        CMiravoBase::SOutcome& outcome);
void AnswerOutputPorts(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);

// ---- receiving cards, current project, packs, log and transceivers ----
// (1,5) every receiving card, by port, then by its index on the port;
// voltages in tenths, no cabinet type.
void FillReceivers(const CMiravoHelper& helper, DetectAnswer::AnswerDetectRcvInfo& answer);
// (1,7) the packs' sub-pack archives by z-order (equal z-orders in library
// order), then the first-pack file.
void FillCabinetPacks(const CMiravoHelper& helper, DetectAnswer::AnswerDetectCabinetPacks& answer);
// (1,8) the processor log, oldest line first, each line mended to UTF-8.
void FillHistoryLog(const CMiravoHelper& helper, DetectAnswer::AnswerDetectHistoryLog& answer);
// (1,9) the transceivers with their lanes.
void FillTransceivers(const CMiravoHelper& helper, DetectAnswer::AnswerDetectTranscInfo& answer);
void AnswerReceivers(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
// (1,6) the current project's archive, with what the request selects; no
// data without a current project or archive.
void AnswerCurrentProject(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                          CMiravoBase::SOutcome& outcome);
void AnswerCabinetPacks(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void AnswerHistoryLog(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);
void AnswerTransceivers(CMiravoHelper& helper, const CMiravoBase::SRequest& request,
                        CMiravoBase::SOutcome& outcome);
// ---- end of receiving cards, current project, packs, log and transceivers ----

// What a current-project request asks the archive to contain: everything
// at first, then the request's three flags as sent and its frame-picture
// flags over places 0 to 9 (later elements have no effect). A payload that
// does not parse is logged and keeps the fields read whole before the fault.
SProjectContainInfo SelectProjectContent(const char* payload, int length);

}  // namespace detectanswers
