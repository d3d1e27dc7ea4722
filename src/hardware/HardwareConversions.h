#pragma once
// Codes of the hardware model as the desktop application knows them.

#include <cstdint>
#include <string>

#include "core/ValueTypes.h"

class CInputBoardSimulator;
class CInputPortSimulator;

// Video port type as reported by the hardware model.
using tagEVideoPortType = int32_t;

// The desktop application's signal type of an input-port type: 1 HDMI,
// 2 DP, 3 HDMI 2.1, 0 any other.
int TransSignalType(uint8_t portType);

// The device model's key of an input port: its board's slot and type,
// same-board index 0, the port index and the signal type of its port type.
SSignalMask signalMaskOf(const CInputBoardSimulator& board, const CInputPortSimulator& port);

// Display name of an input-port type.
std::string TransSignalTypeToString(const tagEVideoPortType& type);

// Receiving-card shutter-position code of the device model's shutter
// position: 0 gives 1, 1 gives 0, any other value 0.
uint32_t TransShutterPosition(const int32_t& position);

// Port and card with the wildcard 0xFFFF as signed indices with the
// wildcard -1: port 0xFFFF gives -1 and -1, card 0xFFFF gives card -1.
void TransParamToSdkNeed(uint16_t port, uint16_t card, int& portOut, int& cardOut);

// Whether the cards take their temperature themselves: source 1.
bool TransThermalRemoval(const int32_t& source);

// Number of the selected SFP: 0 gives 1, 1 gives 2, any other value 0.
uint32_t TransSFPSelected(const uint8_t& selected);

// The application's flat net-port number of a device port id: the id
// itself without a back board or at or past 20 × the output-board
// count, 80 when the port or its board is not present.
uint16_t TransPortIdx(uint16_t portId);

// The device-wide port index of an application port number: the number
// itself without a back board, above 79 or at or past 20 x the output
// boards; 80 when no present net port has it.
uint16_t TransFlatPortIdx(uint16_t flatPort);
