#include "miravo/OperationCatalogue.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include <google/protobuf/descriptor.h>

#include "miravo/miravoToHost.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace catalogue {

namespace {

bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<SOperationEntry> buildOperations()
{
    std::vector<SOperationEntry> out;
    for (int main = 1; main <= 7; ++main) {
        for (const CMiravoBase::SOperation& op : CMiravoBase::operations(main)) {
            SOperationEntry entry;
            entry.main = main;
            entry.sub = op.sub;
            entry.grand = op.grand;
            entry.answer = op.answer;
            entry.built = op.handler != nullptr;
            entry.request = op.request != nullptr ? op.request() : nullptr;
            entry.data = op.data != nullptr ? op.data() : nullptr;
            entry.name = op.name != nullptr ? op.name : (entry.request != nullptr ? entry.request->name() : "");
            out.push_back(std::move(entry));
        }
    }
    return out;
}

template <class Message>
SNotificationEntry notice(uint32_t id)
{
    return {id, Message::descriptor(), Message::descriptor()->name()};
}

std::vector<SNotificationEntry> buildNotifications()
{
    namespace rf = ResponseFrame;
    using m = miravoToHost;
    std::vector<SNotificationEntry> out = {
        notice<rf::CPrcSubBoardMiss>(m::kPrcSubBoardMiss),
        notice<rf::CPrcNameChange>(m::kPrcNameChange),
        notice<rf::CPrcSubBoardTemp>(m::kPrcSubBoardTemp),
        notice<rf::CPrcScrFreeze>(m::kPrcScrFreeze),
        notice<rf::CPrcScrBlackout>(m::kPrcScrBlackout),
        notice<rf::CPrcTestModel>(m::kPrcTestModel),
        notice<rf::CPrcSetFactory>(m::kPrcSetFactory),
        notice<rf::CPrcVsyncFrameRate>(m::kPrcVsyncInfo),
        notice<rf::CPrcExistOtherSoftwareConnect>(m::kPrcConnectInfo),
        notice<rf::CPrcCurGenlockSource>(m::kPrcCurGenlockSource),
        notice<rf::CPrcCabinetRealMaxBright>(m::kPrcCabinetRealMaxBright),
        notice<rf::CInputSourceAdd>(m::kInputSourceAdd),
        notice<rf::CInputSourceMiss>(m::kInputSourceMiss),
        notice<rf::CInputSourceChange>(m::kInputSourceChange),
        notice<rf::CReferenceInChange>(m::kReferenceInChange),
        notice<rf::COutputportAdd>(m::kOutputportAdd),
        notice<rf::COutputportMiss>(m::kOutputportMiss),
        notice<rf::CReceiverAdd>(m::kReceiverAdd),
        notice<rf::CReceiverMiss>(m::kReceiverMiss),
        notice<rf::CReceiverChange>(m::kReceiverChange),
        notice<rf::CRunLogChange>(m::kRunLogChange),
        notice<rf::CCurPrjChange>(m::kCurPrjChange),
        notice<rf::CProjectNew>(m::kProjectNew),
        notice<rf::CProjectClose>(m::kProjectClose),
        notice<rf::CProjectOpen>(m::kProjectOpen),
        notice<rf::CProjectDelete>(m::kProjectDelete),
        notice<rf::CProjectRename>(m::kProjectRename),
        notice<rf::CPresetLoad>(m::kPresetLoad),
        notice<rf::CCurPrjBright>(m::kCurPrjBright),
        notice<rf::CCurPrjColorTemperature>(m::kCurPrjColorTemperature),
        notice<rf::CCurPrjGenlock>(m::kCurPrjGenlock),
        notice<rf::CCurPrjSignalColorAdjust>(m::kCurPrjSignalColorAdjust),
        notice<rf::CCabiParamPackAdd>(m::kCabiParamPackAdd),
        notice<rf::CCabiParamPackDelete>(m::kCabiParamPackDelete),
        notice<rf::CTaskProgress>(m::kTaskProgress),
    };
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return out;
}

size_t distance(std::string_view a, std::string_view b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

const std::vector<SOperationEntry>& operations()
{
    static const std::vector<SOperationEntry> table = buildOperations();
    return table;
}

const SOperationEntry* find(int main, int sub, int grand)
{
    for (const SOperationEntry& entry : operations()) {
        if (entry.main == main && entry.sub == sub && (entry.anyGrand() || entry.grand == grand)) {
            return &entry;
        }
    }
    return nullptr;
}

const SOperationEntry* findByName(std::string_view name)
{
    for (const SOperationEntry& entry : operations()) {
        if (sameText(entry.name, name) || (entry.request != nullptr && sameText(entry.request->full_name(), name))) {
            return &entry;
        }
    }
    return nullptr;
}

const std::vector<SNotificationEntry>& notifications()
{
    static const std::vector<SNotificationEntry> table = buildNotifications();
    return table;
}

const SNotificationEntry* notification(uint32_t id)
{
    for (const SNotificationEntry& entry : notifications()) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

const SNotificationEntry* notificationByName(std::string_view name)
{
    for (const SNotificationEntry& entry : notifications()) {
        if (sameText(entry.name, name) || sameText(entry.message->full_name(), name)) {
            return &entry;
        }
    }
    return nullptr;
}

const google::protobuf::Descriptor* upgradeProgress() { return ResponseFrame::CPrcUpgradeAsyncReq::descriptor(); }

std::vector<std::string> nearestNames(std::string_view name, size_t count)
{
    std::vector<std::pair<size_t, std::string>> scored;
    for (const SOperationEntry& entry : operations()) {
        scored.emplace_back(distance(name, entry.name), entry.name);
    }
    for (const SNotificationEntry& entry : notifications()) {
        scored.emplace_back(distance(name, entry.name), entry.name);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (const auto& [score, text] : scored) {
        if (out.size() >= count) {
            break;
        }
        if (std::find(out.begin(), out.end(), text) == out.end()) {
            out.push_back(text);
        }
    }
    return out;
}

}  // namespace catalogue
