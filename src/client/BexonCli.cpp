#include "client/BexonCli.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <google/protobuf/descriptor.h>
#include <nlohmann/json.hpp>

#include "client/HostLink.h"
#include "client/RefusalReason.h"
#include "client/MessageJson.h"
#include "client/ClientFrames.h"
#include "miravo/AnswerFrame.h"
#include "miravo/CDealHtaFrame0002Thread.h"
#include "miravo/OperationCatalogue.h"
#include "vprotocal/protobuf/Detect.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace bexoncli {

namespace {

using catalogue::SOperationEntry;
using Clock = CHostLink::Clock;
using json = nlohmann::json;

// Frames from this size on are answered by the request worker, in order.
constexpr size_t kWorkerFrameSize = static_cast<size_t>(CDealHtaFrame0002Thread::kFastPathLimit);

volatile std::sig_atomic_t g_interrupted = 0;
extern "C" void onInterrupt(int) { g_interrupted = 1; }

struct SOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 9999;
    uint16_t udpPort = 9099;
    uint16_t inspectPort = 9980;
    uint16_t serial = 1;
    uint16_t mode = clientframes::kModeUnacknowledged;
    double timeout = 5.0;
    bool udp = false;
    bool quiet = false;
    bool why = false;
    bool json = false;
    std::string target;
    std::string body;
    bool hasBody = false;
    int count = 0;
    double forSeconds = 0;
    std::vector<std::string> ids;
};

// A one-line failure with its exit status.
struct SFailure {
    int status = kUsage;
    std::string text;
};

std::string opText(int main, int sub, int grand) { return fmt::format("({},{},{})", main, sub, grand); }

std::string opText(const SOperationEntry& op)
{
    return op.anyGrand() ? fmt::format("({},{},*)", op.main, op.sub) : opText(op.main, op.sub, op.grand);
}

const char* answerText(CMiravoBase::EAnswer answer)
{
    switch (answer) {
    case CMiravoBase::EAnswer::Sync: return "sync";
    case CMiravoBase::EAnswer::Data: return "data";
    case CMiravoBase::EAnswer::None: return "none";
    }
    return "none";
}

std::string answerMessage(const SOperationEntry& op)
{
    switch (op.answer) {
    case CMiravoBase::EAnswer::Sync: return ResponseFrame::CSyncResponse::descriptor()->full_name();
    case CMiravoBase::EAnswer::Data: return op.data != nullptr ? op.data->full_name() : "raw bytes";
    case CMiravoBase::EAnswer::None: return "";
    }
    return "";
}

std::string idText(uint32_t id) { return fmt::format("0x{:06x}", id); }

// "5,9,1" or "5,9": the numbers, else nothing.
std::optional<clientframes::SOperationId> parseIds(const std::string& text)
{
    std::vector<int> numbers;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        if (part.empty() || part.size() > 4) {
            return std::nullopt;
        }
        size_t used = 0;
        int value = 0;
        try {
            value = std::stoi(part, &used, 0);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        if (used != part.size() || value < -128 || value > 255) {
            return std::nullopt;
        }
        numbers.push_back(value);
    }
    if (numbers.size() < 2 || numbers.size() > 3) {
        return std::nullopt;
    }
    return clientframes::SOperationId{numbers[0], numbers[1], numbers.size() == 3 ? numbers[2] : 0};
}

// The operation a user named, by numbers or name.
const SOperationEntry* resolve(const std::string& target, clientframes::SOperationId& ids, SFailure& failure)
{
    if (const auto numbers = parseIds(target)) {
        ids = *numbers;
        const SOperationEntry* op = catalogue::find(ids.main, ids.sub, ids.grand);
        if (op == nullptr) {
            std::vector<std::string> same;
            for (const SOperationEntry& entry : catalogue::operations()) {
                if (entry.main == ids.main && same.size() < 8) {
                    same.push_back(opText(entry) + " " + entry.name);
                }
            }
            failure = {kUsage, fmt::format("no operation {}{}{}", opText(ids.main, ids.sub, ids.grand),
                                           same.empty() ? "; main frames are 1 to 7" : "; of main frame: ",
                                           fmt::join(same, ", "))};
        }
        return op;
    }
    const SOperationEntry* op = catalogue::findByName(target);
    if (op == nullptr) {
        failure = {kUsage, fmt::format("no operation named \"{}\"; nearest: {}", target,
                                       fmt::join(catalogue::nearestNames(target, 5), ", "))};
        return nullptr;
    }
    ids = {op->main, op->sub, op->requestGrand()};
    return op;
}

class CCommand {
public:
    CCommand(const SOptions& options, std::istream& in, std::ostream& out, std::ostream& err)
        : m_o(options), m_in(in), m_out(out), m_err(err)
    {
    }

    int list();
    int describe();
    int call();
    int listen();
    int detect();

private:
    int fail(const SFailure& failure)
    {
        m_err << "bexon: " << failure.text << '\n';
        return failure.status;
    }
    int linkFailure(CHostLink::EStatus status, const CHostLink& link)
    {
        (void)status;
        return fail({kNoAnswer, link.fault()});
    }
    Clock::time_point deadline() const
    {
        return Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(m_o.timeout * 1000));
    }
    // The request's bytes from the body, or a failure.
    bool encode(const SOperationEntry& op, const std::string& text, std::string& bytes, SFailure& failure);
    // Sends one request on link and waits for its answer; answer is set
    // unless the operation answers none.
    int exchange(CHostLink& link, const SOperationEntry& op, const clientframes::SOperationId& ids,
                 uint16_t serial, const std::string& bytes, std::optional<clientframes::SMessage>& answer);
    // After a request that answers none: a detection too long for the fast
    // path, answered by the request worker after that request, so that the
    // connection stays open until it has run (the service drops what a
    // closed connection left queued).
    int settle(CHostLink& link, uint16_t serial, Clock::time_point until);
    void notice(const clientframes::SMessage& message, std::ostream& to) const;
    bool noticed(const clientframes::SMessage& message) const;
    // The answer as JSON text.
    std::string answerJson(const SOperationEntry& op, const clientframes::SMessage& answer, int& status) const;
    std::string why(const clientframes::SOperationId& ids, uint16_t serial) const;
    void describeType(const google::protobuf::Descriptor* type, std::set<std::string>& seen);

    const SOptions& m_o;
    std::istream& m_in;
    std::ostream& m_out;
    std::ostream& m_err;
    std::set<uint32_t> m_idFilter;
};

int CCommand::list()
{
    if (m_o.json) {
        json operations = json::array();
        for (const SOperationEntry& op : catalogue::operations()) {
            operations.push_back({{"main", op.main},
                                  {"sub", op.sub},
                                  {"grand", op.anyGrand() ? json(nullptr) : json(op.grand)},
                                  {"name", op.name},
                                  {"request", op.request != nullptr ? json(op.request->full_name()) : json(nullptr)},
                                  {"answer", answerText(op.answer)},
                                  {"answer_message", op.answer == CMiravoBase::EAnswer::None
                                                         ? json(nullptr)
                                                         : json(answerMessage(op))},
                                  {"built", op.built}});
        }
        json notifications = json::array();
        for (const catalogue::SNotificationEntry& n : catalogue::notifications()) {
            notifications.push_back({{"id", idText(n.id)}, {"name", n.name}, {"message", n.message->full_name()}});
        }
        m_out << json{{"operations", operations}, {"notifications", notifications}}.dump(1) << '\n';
        return kOk;
    }
    m_out << "Operations (main,sub,grand; * any grand frame): name, request message -> answer\n";
    for (const SOperationEntry& op : catalogue::operations()) {
        m_out << fmt::format("{:<11} {:<30} {} -> {}{}{}\n", opText(op), op.name,
                             op.request != nullptr ? op.request->full_name() : "(no message)", answerText(op.answer),
                             op.answer == CMiravoBase::EAnswer::None ? "" : " " + answerMessage(op),
                             op.built ? "" : " (not built: answered as unknown)");
    }
    m_out << "\nNotifications: id, name, message\n";
    for (const catalogue::SNotificationEntry& n : catalogue::notifications()) {
        m_out << fmt::format("{} {:<30} {}\n", idText(n.id), n.name, n.message->full_name());
    }
    return kOk;
}

void CCommand::describeType(const google::protobuf::Descriptor* type, std::set<std::string>& seen)
{
    if (type == nullptr || !seen.insert(type->full_name()).second) {
        return;
    }
    m_out << "// " << type->full_name() << " (" << type->file()->name() << ")\n" << type->DebugString() << '\n';
    for (int i = 0; i < type->field_count(); ++i) {
        const google::protobuf::FieldDescriptor* field = type->field(i);
        if (field->message_type() != nullptr && field->message_type()->containing_type() != type) {
            describeType(field->message_type(), seen);
        }
        if (field->enum_type() != nullptr && field->enum_type()->containing_type() == nullptr &&
            seen.insert(field->enum_type()->full_name()).second) {
            m_out << "// " << field->enum_type()->full_name() << '\n' << field->enum_type()->DebugString() << '\n';
        }
    }
}

int CCommand::describe()
{
    std::set<std::string> seen;
    clientframes::SOperationId ids;
    SFailure failure;
    const SOperationEntry* op = parseIds(m_o.target) ? resolve(m_o.target, ids, failure)
                                                     : catalogue::findByName(m_o.target);
    if (op != nullptr) {
        m_out << fmt::format("{} {}: request {}, answer {}{}\n\n", opText(*op), op->name,
                             op->request != nullptr ? op->request->full_name() : "(no message)",
                             answerText(op->answer),
                             op->answer == CMiravoBase::EAnswer::None ? "" : " " + answerMessage(*op));
        describeType(op->request, seen);
        if (op->answer == CMiravoBase::EAnswer::Data) {
            describeType(op->data, seen);
        }
        return kOk;
    }
    if (const catalogue::SNotificationEntry* n = catalogue::notificationByName(m_o.target)) {
        m_out << fmt::format("notification {} {}\n\n", idText(n->id), n->name);
        describeType(n->message, seen);
        return kOk;
    }
    const google::protobuf::Descriptor* type =
        google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(m_o.target);
    if (type != nullptr) {
        describeType(type, seen);
        return kOk;
    }
    if (!failure.text.empty()) {
        return fail(failure);
    }
    return fail({kUsage, fmt::format("no operation, notification or message named \"{}\"; nearest: {}", m_o.target,
                                     fmt::join(catalogue::nearestNames(m_o.target, 5), ", "))});
}

bool CCommand::encode(const SOperationEntry& op, const std::string& text, std::string& bytes, SFailure& failure)
{
    const bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
    if (op.request == nullptr) {
        const json parsed = json::parse(text, nullptr, false);
        if (!blank && !(parsed.is_object() && parsed.empty())) {
            failure = {kUsage, fmt::format("{} {} takes no message; give no body or {{}}", opText(op), op.name)};
            return false;
        }
        bytes.clear();
        return true;
    }
    std::unique_ptr<google::protobuf::Message> message = messagejson::make(op.request);
    std::string fault;
    if (!message || !messagejson::fromJson(blank ? "{}" : text, *message, fault)) {
        failure = {kUsage, fault};
        return false;
    }
    bytes = message->SerializeAsString();
    const size_t most = clientframes::maxBody(clientframes::maxSlice());
    if (!clientframes::fitsOneRequest(bytes.size(), clientframes::maxSlice())) {
        failure = {kUsage, fmt::format("the request is {} bytes; one request carries at most {} ({} packs of {})",
                                       bytes.size(), most, clientframes::kMaxPacks, clientframes::maxSlice())};
        return false;
    }
    return true;
}

bool CCommand::noticed(const clientframes::SMessage& message) const
{
    if (message.kind == answerframe::kPush) {
        return m_idFilter.empty() || m_idFilter.count(message.notificationId()) > 0;
    }
    return message.kind == answerframe::kUpgradeProgress && m_idFilter.empty();
}

void CCommand::notice(const clientframes::SMessage& message, std::ostream& to) const
{
    const double t = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The fields are protobuf's JSON text as it is; the rest is composed.
    std::string id = "progress";
    std::string name = catalogue::upgradeProgress()->name();
    const google::protobuf::Descriptor* type = catalogue::upgradeProgress();
    if (message.kind == answerframe::kPush) {
        const catalogue::SNotificationEntry* n = catalogue::notification(message.notificationId());
        id = idText(message.notificationId());
        name = n != nullptr ? n->name : "";
        type = n != nullptr ? n->message : nullptr;
    }
    std::string fields;
    if (type == nullptr || !messagejson::decode(type, message.payload, fields)) {
        fields = json{{"undecoded_bytes", message.payload.size()}}.dump();
    }
    to << "{\"t\":" << json(std::round(t * 1000) / 1000).dump() << ",\"id\":" << json(id).dump()
       << ",\"name\":" << json(name).dump() << ",\"fields\":" << fields << "}" << std::endl;
}

int CCommand::exchange(CHostLink& link, const SOperationEntry& op, const clientframes::SOperationId& ids,
                       uint16_t serial, const std::string& bytes, std::optional<clientframes::SMessage>& answer)
{
    const auto frames = clientframes::requestFrames(ids, serial, m_o.mode, bytes, clientframes::maxSlice());
    const Clock::time_point until = deadline();
    const auto matches = [&](const clientframes::SMessage& m) {
        return m.kind == answerframe::kAnswer && m.serial == serial && m.ids[0] == static_cast<uint8_t>(ids.main) &&
               m.ids[1] == static_cast<uint8_t>(ids.sub) && m.ids[2] == static_cast<uint8_t>(ids.grand);
    };
    const auto other = [&](const clientframes::SMessage& m) {
        if (!m_o.quiet && noticed(m)) {
            notice(m, m_err);
        }
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        CHostLink::EStatus status = link.send(frames[i], until);
        if (status != CHostLink::EStatus::Ok) {
            return linkFailure(status, link);
        }
        // Acknowledged packs: each but the last answers 0 when stored.
        if (m_o.mode == clientframes::kModeAcknowledged && i + 1 < frames.size()) {
            int result = 0;
            status = link.wait(until, [&](const clientframes::SMessage& m) {
                if (!matches(m)) {
                    other(m);
                    return false;
                }
                ResponseFrame::CSyncResponse ack;
                ack.ParseFromString(m.payload);
                result = ack.op_result();
                return true;
            });
            if (status != CHostLink::EStatus::Ok) {
                return linkFailure(status, link);
            }
            if (result != 0) {
                return fail({kRefused, fmt::format("pack {} of {} was not stored: op_result {}", i, frames.size(),
                                                   result)});
            }
        }
    }
    if (op.answer == CMiravoBase::EAnswer::None) {
        return settle(link, serial, until);
    }
    const CHostLink::EStatus status = link.wait(until, [&](const clientframes::SMessage& m) {
        if (matches(m)) {
            answer = m;
            return true;
        }
        other(m);
        return false;
    });
    if (status != CHostLink::EStatus::Ok) {
        return linkFailure(status, link);
    }
    return kOk;
}

int CCommand::settle(CHostLink& link, uint16_t serial, Clock::time_point until)
{
    Detect::CPrcBasicInfo probe;
    while (probe.ByteSizeLong() + clientframes::kFrameOverhead < kWorkerFrameSize) {
        probe.add_reserve(0);
    }
    const clientframes::SOperationId ids{1, 1, 0};
    const auto frames = clientframes::requestFrames(ids, serial, clientframes::kModeUnacknowledged,
                                                    probe.SerializeAsString(), clientframes::maxSlice());
    CHostLink::EStatus status = link.send(frames.front(), until);
    if (status != CHostLink::EStatus::Ok) {
        return linkFailure(status, link);
    }
    status = link.wait(until, [&](const clientframes::SMessage& m) {
        if (m.kind == answerframe::kAnswer && m.serial == serial && m.ids[0] == 1 && m.ids[1] == 1) {
            return true;
        }
        if (!m_o.quiet && noticed(m)) {
            notice(m, m_err);
        }
        return false;
    });
    return status == CHostLink::EStatus::Ok ? kOk : linkFailure(status, link);
}

std::string CCommand::answerJson(const SOperationEntry& op, const clientframes::SMessage& answer,
                                 int& status) const
{
    status = kOk;
    if (op.answer == CMiravoBase::EAnswer::Sync || answer.payload.size() < CMiravoBase::kEmptyDataSize) {
        ResponseFrame::CSyncResponse sync;
        const bool empty = answer.payload.find_first_not_of('\0') == std::string::npos;
        if (op.answer == CMiravoBase::EAnswer::Sync && !empty && !sync.ParseFromString(answer.payload)) {
            status = kNoAnswer;
            return json{{"undecoded_bytes", answer.payload.size()}}.dump();
        }
        if (op.answer == CMiravoBase::EAnswer::Sync) {
            json out = {{"op_result", sync.op_result()}};
            const int32_t extra[4] = {sync.res_addtion_1(), sync.res_addtion_2(), sync.res_addtion_3(),
                                      sync.res_addtion_4()};
            for (int i = 0; i < 4; ++i) {
                if (extra[i] != 0) {
                    out[fmt::format("res_addtion_{}", i + 1)] = extra[i];
                }
            }
            status = sync.op_result() == 1 ? kOk : kRefused;
            return out.dump();
        }
    }
    std::string out;
    if (op.data != nullptr && messagejson::decode(op.data, answer.payload, out)) {
        return out;
    }
    if (op.data != nullptr) {
        status = kNoAnswer;
        return json{{"undecoded_bytes", answer.payload.size()}}.dump();
    }
    // Raw bytes, as base64.
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    const std::string& b = answer.payload;
    for (size_t i = 0; i < b.size(); i += 3) {
        const uint32_t n = (uint32_t{static_cast<uint8_t>(b[i])} << 16) |
                           (i + 1 < b.size() ? uint32_t{static_cast<uint8_t>(b[i + 1])} << 8 : 0) |
                           (i + 2 < b.size() ? uint32_t{static_cast<uint8_t>(b[i + 2])} : 0);
        text += kAlphabet[(n >> 18) & 63];
        text += kAlphabet[(n >> 12) & 63];
        text += i + 1 < b.size() ? kAlphabet[(n >> 6) & 63] : '=';
        text += i + 2 < b.size() ? kAlphabet[n & 63] : '=';
    }
    return json{{"size", b.size()}, {"base64", text}}.dump();
}

std::string CCommand::why(const clientframes::SOperationId& ids, uint16_t serial) const
{
    const std::string reason = refusal::refusalReason(m_o.host, m_o.inspectPort, ids.main, ids.sub, ids.grand,
                                                           serial, deadline());
    return reason;
}

int CCommand::call()
{
    clientframes::SOperationId ids;
    SFailure failure;
    const SOperationEntry* op = resolve(m_o.target, ids, failure);
    if (op == nullptr) {
        return fail(failure);
    }
    std::string text = m_o.body;
    if (m_o.hasBody && text == "-") {
        text.assign(std::istreambuf_iterator<char>(m_in), std::istreambuf_iterator<char>());
    }
    std::string bytes;
    if (!encode(*op, text, bytes, failure)) {
        return fail(failure);
    }
    CHostLink link;
    const CHostLink::EStatus opened =
        link.open(m_o.host, m_o.udp ? m_o.udpPort : m_o.port, m_o.udp, deadline());
    if (opened != CHostLink::EStatus::Ok) {
        return linkFailure(opened, link);
    }
    std::optional<clientframes::SMessage> answer;
    const int sent = exchange(link, *op, ids, m_o.serial, bytes, answer);
    if (sent != kOk) {
        return sent;
    }
    if (!answer) {
        m_out << "{}\n";
        return kOk;
    }
    int status = kOk;
    m_out << answerJson(*op, *answer, status) << '\n';
    if (status == kRefused && m_o.why) {
        const std::string reason = why(ids, m_o.serial);
        m_err << "bexon: refused: " << (reason.empty() ? "no reason found in the inspector's log" : reason) << '\n';
    }
    if (status == kNoAnswer) {
        m_err << "bexon: the answer does not decode as " << answerMessage(*op) << '\n';
    }
    return status;
}

int CCommand::listen()
{
    for (const std::string& id : m_o.ids) {
        if (const catalogue::SNotificationEntry* n = catalogue::notificationByName(id)) {
            m_idFilter.insert(n->id);
            continue;
        }
        size_t used = 0;
        unsigned long value = 0;
        try {
            value = std::stoul(id, &used, 0);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != id.size() || used == 0 || catalogue::notification(static_cast<uint32_t>(value)) == nullptr) {
            return fail({kUsage, fmt::format("no notification \"{}\"; nearest: {}", id,
                                             fmt::join(catalogue::nearestNames(id, 5), ", "))});
        }
        m_idFilter.insert(static_cast<uint32_t>(value));
    }
    CHostLink link;
    const CHostLink::EStatus opened = link.open(m_o.host, m_o.port, false, deadline());
    if (opened != CHostLink::EStatus::Ok) {
        return linkFailure(opened, link);
    }
    struct sigaction action{};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    struct sigaction previous{};
    sigaction(SIGINT, &action, &previous);
    g_interrupted = 0;
    const Clock::time_point until = m_o.forSeconds > 0
                                        ? Clock::now() + std::chrono::milliseconds(
                                                             static_cast<int64_t>(m_o.forSeconds * 1000))
                                        : Clock::time_point::max();
    int heard = 0;
    const CHostLink::EStatus status = link.wait(
        until,
        [&](const clientframes::SMessage& m) {
            if (!noticed(m)) {
                return false;
            }
            notice(m, m_out);
            ++heard;
            return m_o.count > 0 && heard >= m_o.count;
        },
        [] { return g_interrupted != 0; });
    sigaction(SIGINT, &previous, nullptr);
    if (status == CHostLink::EStatus::TimedOut) {
        if (m_o.count > 0 && heard < m_o.count) {
            return fail({kNoAnswer, fmt::format("{} of {} notifications heard in {} s", heard, m_o.count,
                                                m_o.forSeconds)});
        }
        return kOk;
    }
    if (status != CHostLink::EStatus::Ok) {
        return linkFailure(status, link);
    }
    return kOk;
}

int CCommand::detect()
{
    static const char* const kKeys[] = {"basic_info", "status_info", "input_signals", "output_ports"};
    CHostLink link;
    const CHostLink::EStatus opened = link.open(m_o.host, m_o.udp ? m_o.udpPort : m_o.port, m_o.udp, deadline());
    if (opened != CHostLink::EStatus::Ok) {
        return linkFailure(opened, link);
    }
    std::string out = "{";
    for (int sub = 1; sub <= 4; ++sub) {
        const SOperationEntry* op = catalogue::find(1, sub, 0);
        std::optional<clientframes::SMessage> answer;
        const uint16_t serial = static_cast<uint16_t>(m_o.serial + sub - 1);
        const int sent = exchange(link, *op, {1, sub, 0}, serial, std::string(), answer);
        if (sent != kOk) {
            return sent;
        }
        int status = kOk;
        out += fmt::format("{}\"{}\":{}", sub == 1 ? "" : ",", kKeys[sub - 1], answerJson(*op, *answer, status));
        if (status != kOk) {
            return fail({status, fmt::format("the answer to (1,{},0) does not decode", sub)});
        }
    }
    m_out << out << "}\n";
    return kOk;
}

}  // namespace

int run(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err)
{
    SOptions o;
    CLI::App app{"bexon: sends requests to the processor's control service and prints its answers and "
                 "notifications as JSON"};
    app.require_subcommand(1);
    app.footer("Exit status: 0 success; 1 a refusal (op_result 0, -1 or -2); 2 a usage error, an unknown "
               "operation or a body that does not fit; 3 nothing listening, the connection closed, no frame "
               "or no answer in time.");
    app.add_option("--host", o.host, "the service's address")->capture_default_str();
    app.add_option("--port", o.port, "the TCP port (the console's \"tcp port = \" line)")->capture_default_str();
    app.add_option("--udp-port", o.udpPort, "the UDP port")->capture_default_str();
    app.add_option("--inspect-port", o.inspectPort, "the inspector's HTTP port, read by --why")
        ->capture_default_str();
    app.add_option("--serial", o.serial, "the request's serial, echoed by its answer")->capture_default_str();
    app.add_option("--mode", o.mode, "the packs' transfer mode: 1 every pack acknowledged, 2 only the request")
        ->check(CLI::IsMember({1, 2}))
        ->capture_default_str();
    app.add_option("--timeout", o.timeout, "seconds to wait for the connection and the answer")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();

    CLI::App* list = app.add_subcommand("list", "every operation and notification with its messages");
    list->add_flag("--json", o.json, "as one JSON document");
    CLI::App* describe = app.add_subcommand("describe", "the fields of an operation's or notification's messages");
    describe->add_option("NAME", o.target, "M,S,G, an operation's name, a notification's name or a message's")
        ->required();
    CLI::App* call = app.add_subcommand("call", "one request; its answer on standard output");
    call->add_option("OPERATION", o.target, "M,S,G or the operation's name")->required();
    call->add_option("JSON", o.body, "the request's message as JSON; - reads standard input");
    call->add_flag("--udp", o.udp, "send by datagram to --udp-port");
    call->add_flag("--quiet", o.quiet, "leave notifications out");
    call->add_flag("--why", o.why, "on a refusal, its reason from the inspector's log");
    CLI::App* listen = app.add_subcommand("listen", "notifications as JSON lines");
    listen->add_option("--count", o.count, "stop after this many")->check(CLI::PositiveNumber);
    listen->add_option("--for", o.forSeconds, "stop after this many seconds")->check(CLI::PositiveNumber);
    listen->add_option("--id", o.ids, "only these notifications (ids such as 0x010506, or names)");
    CLI::App* detect = app.add_subcommand("detect", "(1,1) to (1,4) in one JSON document");
    detect->add_flag("--udp", o.udp, "send by datagram to --udp-port");
    for (CLI::App* sub : {list, describe, call, listen, detect}) {
        sub->fallthrough();
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {
            return app.exit(e, out, err);
        }
        err << "bexon: " << e.what() << " (bexon --help)\n";
        return kUsage;
    }
    o.hasBody = call->count("JSON") > 0;
    CCommand command(o, in, out, err);
    if (*list) {
        return command.list();
    }
    if (*describe) {
        return command.describe();
    }
    if (*call) {
        return command.call();
    }
    if (*listen) {
        return command.listen();
    }
    return command.detect();
}

}  // namespace bexoncli
