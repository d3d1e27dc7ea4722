#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "miravo/CMiravoBase.h"

// Every operation the dispatcher answers and every notification the service
// pushes, with their names and messages: read from the dispatcher's own
// table, so what is listed is what is answered.
namespace catalogue {

struct SOperationEntry {
    int main = 0;
    int sub = 0;
    // CMiravoBase::kAnyGrand: every grand frame.
    int grand = 0;
    CMiravoBase::EAnswer answer = CMiravoBase::EAnswer::Sync;
    // False for an operation listed but not built: it answers as an unknown one.
    bool built = false;
    // Null: no request message.
    const google::protobuf::Descriptor* request = nullptr;
    // A data answer's message; null: raw bytes, or no data answer.
    const google::protobuf::Descriptor* data = nullptr;
    // Unique over the catalogue.
    std::string name;

    bool anyGrand() const { return grand == CMiravoBase::kAnyGrand; }
    // The grand frame a request of it carries: 0 where any is taken.
    int requestGrand() const { return anyGrand() ? 0 : grand; }
};

struct SNotificationEntry {
    uint32_t id = 0;
    const google::protobuf::Descriptor* message = nullptr;
    // The message's short name.
    std::string name;
};

// In main-frame order, each main frame in its table's order.
const std::vector<SOperationEntry>& operations();
// The entry the dispatcher takes for these ids; null when none.
const SOperationEntry* find(int main, int sub, int grand);
// By the operation's name or its request message's full name, ignoring case.
const SOperationEntry* findByName(std::string_view name);

// The notifications in id order.
const std::vector<SNotificationEntry>& notifications();
const SNotificationEntry* notification(uint32_t id);
const SNotificationEntry* notificationByName(std::string_view name);

// The progress frames of an upgrade carry this message.
const google::protobuf::Descriptor* upgradeProgress();

// Up to count names of operations and notifications nearest to name (by
// edit distance, ignoring case), nearest first.
std::vector<std::string> nearestNames(std::string_view name, size_t count);

}  // namespace catalogue
