#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <utility>

// One difference step between two device objects: the item code names the
// change, value points at the record of that change.
//
// A step made with Make owns its record (owner) and frees it as the type it
// was made with; Get<T> hands the record out only as that type. A step
// built from its code alone carries no record.
struct SStepInfo {
    int32_t item = 0;
    void* value = nullptr;
    std::shared_ptr<void> owner;
    const std::type_info* type = nullptr;

    SStepInfo() = default;
    explicit SStepInfo(int32_t code) : item(code) {}

    template <typename T, typename... Args>
    static SStepInfo Make(int32_t code, Args&&... args)
    {
        auto record = std::make_shared<T>(T{std::forward<Args>(args)...});
        SStepInfo step;
        step.item = code;
        step.value = record.get();
        step.type = &typeid(T);
        step.owner = std::move(record);
        return step;
    }

    // The owned record when it is a T, else null.
    template <typename T>
    const T* Get() const
    {
        if (!owner || type == nullptr || *type != typeid(T))
            return nullptr;
        return static_cast<const T*>(value);
    }
};
