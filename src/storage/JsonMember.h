#pragma once
// A member of a JSON object, null ones as absent.

#include <nlohmann/json.hpp>

namespace jsonmember {

// The member key of obj, or null when obj is no object or the member is
// absent or null.
inline const nlohmann::json* member(const nlohmann::json& obj, const char* key)
{
    if (!obj.is_object()) {
        return nullptr;
    }
    const auto it = obj.find(key);
    return it == obj.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace jsonmember
