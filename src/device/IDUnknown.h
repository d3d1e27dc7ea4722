#pragma once

#include <string>

// Root interface of the device model: interfaces are looked up by id text.
class IDUnknown {
public:
    virtual bool QueryInterface(std::string iid, void** out) = 0;

protected:
    ~IDUnknown() = default;
};
