#pragma once
// Helpers the translator's source files share: the hardware model's helper
// and device data, the output group in use, the present input port of a
// signal, the change-mask bits, gains, delays and the 3D records of the
// output group.

#include <cstdint>
#include <memory>

#include "core/ValueTypes.h"
#include "hardware/HardwareRecords.h"

class COutputGroup;
class CInputPortSimulator;
class CBasicData;
class CDeviceSimulatorHelper;
class CMiravoTransDataConverter;
struct SDouble3D;
struct SSigle3D;

namespace transshared {

// An index field that names every group, port or input.
inline constexpr uint16_t kAll = 0xFFFF;
// The change-mask bits of the output area and of the cabinet layout.
inline constexpr uint64_t kAreaBit = 1ULL << 24;
inline constexpr uint64_t kLayoutBit = 1ULL << 29;

// The hardware model's helper, its output group in use and its device-wide
// data, the model made first.
CDeviceSimulatorHelper& helper();
std::shared_ptr<COutputGroup> groupInUse();
CBasicData* basicData();

// The desktop values into the hardware model's codes.
extern const CMiravoTransDataConverter kConvert;

// The output group in use; null when its index has no group.
COutputGroup* outputGroupInUse();

// The present input port at slot, board type and port index. Values the
// hardware model's narrower fields cannot hold find nothing, so that no
// key wraps onto another port (255 would also match any board type).
std::shared_ptr<CInputPortSimulator> presentInputPort(int slot, int boardType, int portIndex);

// The five int32 that name an input signal.
SSignalMask signalMask(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType);

// A gain in percent, x 100, truncated toward zero and saturated to u16; NaN
// gives 0.
uint16_t gainCode(double gain);

// The five fields that name an input in the output group's records.
tagSOG3DEachRightEyeInput videoKey(const SSignalMask& mask);
// A 3D mode record of the translated source format.
tagSOG3DMode modeOf(int32_t sourceFormat);
// The 3D delay field: the delay in 8 ns units, saturated to 32 bits.
uint32_t delayValue(int32_t ms, int32_t us, int32_t ns);
// The eye order and delay of single 3D and of double 3D.
tagSOG3DOutputOrder singleOrderOf(const SSigle3D& single);
tagSOGDouble3DOutputOrder doubleOrderOf(const SDouble3D& d);
// The one record of the double-3D inputs.
tagSOGEachDouble3DInputInfo double3DInputs(const SDouble3D& d);

}  // namespace transshared
