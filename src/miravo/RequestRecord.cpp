/*
 * Writes one activity-log entry for a request, plus a warning when it was refused. resultOf()
 * reduces an answer to a result number of the kind record() takes, where 1 means success. Both
 * read the request note, which holds the message name and the refusal reason, so they must run
 * while it still belongs to this request.
 */
#include "miravo/RequestRecord.h"

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/ActivityLog.h"
#include "core/RequestNote.h"
#include "core/RequestSource.h"
#include "miravo/LoggedMessage.h"
#include "miravo/OperationCatalogue.h"

namespace {
std::string sourceText(const CRequestSource* source)
{
    if (source == nullptr) {
        return "an unknown source";
    }
    if (source->kind() == CRequestSource::Kind::Connection) {
        return fmt::format("connection {}", source->id());
    }
    return "udp " + source->name();
}
}  // namespace

namespace requestrecord {

int resultOf(CMiravoBase::EAnswer kind, const CMiravoBase::SOutcome& outcome)
{
    // A sync answer carries its own op_result; for the other kinds the noted reason decides, so an
    // empty one gives 1 and a noted refusal gives 0.
    if (kind == CMiravoBase::EAnswer::Sync) {
        return outcome.ret.op_result;
    }
    return requestnote::reason().empty() ? 1 : 0;
}

void record(const CMiravoBase::SRequest& request, int result, std::chrono::steady_clock::time_point began)
{
    CActivityLog::SEntry entry;
    entry.kind = CActivityLog::EKind::Request;
    entry.main = request.main;
    entry.sub = request.sub;
    entry.grand = request.grand;
    entry.serial = request.serial;
    entry.result = result;
    entry.typeName = requestnote::messageName();
    if (entry.typeName == nullptr) {
        // No message noted: the catalogue's request message, else the
        // operation's own name.
        const catalogue::SOperationEntry* op = catalogue::find(request.main, request.sub, request.grand);
        if (op != nullptr && op->request != nullptr) {
            entry.typeName = &op->request->full_name();
        } else if (op != nullptr && !op->name.empty()) {
            entry.typeName = &op->name;
        }
    }
    // A request refused before its packs were whole has no payload to show.
    if (request.payload != nullptr) {
        // A negative length is raised to 0 first, since -1 cast to size_t would become a huge
        // size.
        loggedmessage::keep(entry, request.payload, static_cast<size_t>(std::max(request.length, 0)));
    }
    std::shared_ptr<CRequestSource> source;
    if (request.frame) {
        // The frame's own source wins; the lookup is used only when it has none. With no source at
        // all, datagram is false and the warning names "an unknown source".
        source = request.frame->source ? request.frame->source : requestsources::find(*request.frame);
    }
    if (source && source->kind() == CRequestSource::Kind::Connection) {
        entry.connection = source->id();
    }
    entry.datagram = source && source->kind() == CRequestSource::Kind::Datagram;
    // Every value but 1 counts as a refusal, so 0 and -1 both log a warning and carry a reason.
    if (result != 1) {
        const std::string& noted = requestnote::reason();
        entry.reason = noted.empty() ? fmt::format("operation ({},{},{}) refused without a reason given", request.main,
                                                   request.sub, request.grand)
                                     : activitylog::bounded(noted);
        const std::string name = activitylog::shortName(entry.typeName);
        spdlog::warn("request ({},{},{}) {}serial {} from {} refused, op_result {}: {}", request.main, request.sub,
                     request.grand, name.empty() ? name : name + " ", request.serial, sourceText(source.get()), result,
                     entry.reason);
    }
    // Taken last, so the time includes building the entry and logging the warning, but not the
    // append.
    entry.tookMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    CActivityLog::instance().append(std::move(entry));
}

}  // namespace requestrecord
