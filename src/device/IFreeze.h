#pragma once

// Freeze switch of the processor.
class IFreeze {
public:
    virtual bool SetFreezeOnOff(bool on) = 0;
    virtual bool GetFreezeOnOff() = 0;

protected:
    ~IFreeze() = default;
};
