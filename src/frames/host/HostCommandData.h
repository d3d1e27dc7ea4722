#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/frameFactory.h"
#include "core/frameWrapper.h"
#include "core/htaFrame.h"

// The command data of a host frame: from the data offset to the frame's end.
// Fields are little-endian; callers read only within size.
struct SCommandData {
    const uint8_t* bytes = nullptr;
    size_t size = 0;

    uint16_t u16(size_t at) const { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); }
    uint32_t u32(size_t at) const { return u16(at) | (static_cast<uint32_t>(u16(at + 2)) << 16); }
};

SCommandData commandData(const std::shared_ptr<_stFrameWrapper>& frame, uint16_t offset);

// False, with the error line "<name> bufferSize is over", when the data is
// shorter than minimum.
bool commandSizeAtLeast(const std::string& className, const SCommandData& data, size_t minimum);

// A text field up to its first zero byte (at most size bytes), control
// characters shown as \xNN so a field cannot start a log line of its own.
std::string printableField(const uint8_t* field, size_t size);

class CMiravoHelper;
// The request dispatcher's helper (creating the dispatcher), or null.
CMiravoHelper* dispatcherHelper();

// Pushes the pending FPGA parameter groups (after replacing the mask with
// *replace when given) and clears the mask, under the mask's lock.
void pushSendParamFlag(std::optional<uint64_t> replace = std::nullopt);

// The first steps of a setting command's handler: the size check, then (with
// dump) the frame dump at debug level. False when the data is too short. The
// size error names errorName, or the class when it is empty.
bool acceptCommand(const CHostToArmBaseFrame& frame, size_t minimum, SCommandData& data, bool dump = true,
                   std::string_view errorName = {});

// acceptCommand for data longer than n bytes.
inline bool acceptOver(const CHostToArmBaseFrame& frame, size_t n, SCommandData& data, bool dump = true,
                       std::string_view errorName = {})
{
    return acceptCommand(frame, n + 1, data, dump, errorName);
}

// Declares and registers a command class of the family of that group base
// that overrides only localProcess.
#define BEXON_HOST_COMMAND(cls, base)                                \
    class cls : public base {                                        \
    public:                                                          \
        explicit cls(std::string name) : base(std::move(name)) {}    \
        FrameList localProcess() override;                           \
    };                                                               \
    BEXON_REGISTER_FRAME(cls)

#define BEXON_HOST_SETTING_COMMAND(cls) BEXON_HOST_COMMAND(cls, CHostToArmFrame00)

// A command known to the service that is accepted and ignored: no answer,
// no log line, no change.
#define BEXON_HOST_EMPTY_COMMAND(cls, base)                          \
    class cls : public base {                                        \
    public:                                                          \
        explicit cls(std::string name) : base(std::move(name)) {}    \
        FrameList localProcess() override { return {}; }             \
    };                                                               \
    BEXON_REGISTER_FRAME(cls)
