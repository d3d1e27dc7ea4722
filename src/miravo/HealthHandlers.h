#pragma once

#include "miravo/CMiravoBase.h"

// Handlers of the health-alert requests (5,19,x) and the dynamic-gamut
// requests (5,20,x) of the current project. Each parses its message (the
// parse result is not tested, so what did not parse keeps its default) and
// calls one operation of the helper; none logs a field.
namespace health {

using Handler = void(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);

Handler InputAlert;
Handler InputSignalInfo;
Handler CableErrorRate;
Handler RcvTemperature;
Handler RcvHumidity;
Handler Voltage;
Handler PowerSupply;
Handler Fan;
Handler EmailNotify;
Handler RecoveryNotify;
Handler SenderMail;
Handler ReceiverMails;
Handler AlwaysDisplay;

Handler DynamicEnable;
Handler DynaColorSpace;
// The twelve values, each / 100000, as one float gamut.
Handler CustomColorGamut;
Handler DynamicColorTemp;

}  // namespace health
