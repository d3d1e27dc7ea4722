#pragma once

#include "device/CProcessorKind.h"

// Processor of type 22; the service does not create it.
class CProcessorNorvel final : public CProcessorKind<PROCESSOR::ProcType_Norvel> {
public:
    using CProcessorKind::CProcessorKind;
};
