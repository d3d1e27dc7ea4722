/*
 * Each thread has its own note, so no lock is needed; the first non-empty reason and the first
 * name stay until begin().
 */
#include "core/RequestNote.h"

#include <utility>

namespace {
struct SRequestNote {
    std::string reason;
    const std::string* message = nullptr;
};
thread_local SRequestNote t_requestNote;
}  // namespace

namespace requestnote {

void begin()
{
    t_requestNote.reason.clear();
    t_requestNote.message = nullptr;
}

void refuse(std::string reason)
{
    if (t_requestNote.reason.empty()) {
        t_requestNote.reason = std::move(reason);
    }
}

void message(const std::string& name)
{
    if (t_requestNote.message == nullptr) {
        // Keeps the address, not a copy, so the string must outlive the note.
        t_requestNote.message = &name;
    }
}

const std::string& reason() { return t_requestNote.reason; }

const std::string* messageName() { return t_requestNote.message; }

}  // namespace requestnote
