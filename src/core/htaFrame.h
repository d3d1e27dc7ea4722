#pragma once

#include "core/htaBaseFrame.h"

#define BEXON_HTA_GROUP(cls)                                                              \
    class cls : public CHostToArmBaseFrame {                                              \
    public:                                                                               \
        explicit cls(std::string className) : CHostToArmBaseFrame(std::move(className)) {} \
        FrameList process() override { return CHostToArmBaseFrame::process(); }           \
    };

BEXON_HTA_GROUP(CHostToArmFrame00)
BEXON_HTA_GROUP(CHostToArmFrame04)
BEXON_HTA_GROUP(CHostToArmFrame0b)
BEXON_HTA_GROUP(CHostToArmFrame10)

#undef BEXON_HTA_GROUP
