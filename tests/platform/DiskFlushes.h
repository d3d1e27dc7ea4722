#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace diskflushes {

// The paths written to disk (the platform's "fsync" calls) since the
// record was last cleared, oldest first.
inline std::vector<std::string> paths()
{
    std::vector<std::string> flushed;
    for (const platform::SPlatformCall& call : platform::desktop::Calls()) {
        if (call.kind == "fsync" && !call.args.empty())
            flushed.push_back(call.args[0]);
    }
    return flushed;
}

}  // namespace diskflushes
