#pragma once

#include "device/CProcessorKind.h"

// The processor the service runs as (type 12).
class CProcessorKestin final : public CProcessorKind<PROCESSOR::ProcType_Kestin> {
public:
    using CProcessorKind::CProcessorKind;
};
