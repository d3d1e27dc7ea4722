#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

struct _stFrameWrapper;

// Interface of every object of the hardware model.
class CAbstractSimulator {
public:
    virtual ~CAbstractSimulator() = default;

    // Fixed upper-case identifier of the class.
    virtual std::string name() const = 0;
    virtual void parse(std::shared_ptr<_stFrameWrapper> frame) { (void)frame; }
    virtual void createFromJson(const nlohmann::json& value) { (void)value; }
    // Diagnostic description.
    virtual nlohmann::json toJson() const { return nullptr; }
};
