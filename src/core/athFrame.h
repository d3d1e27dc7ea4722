#pragma once

#include "core/baseFrame.h"

class CArmToHostFrame00 : public CArmToHostBaseFrame {
public:
    explicit CArmToHostFrame00(std::string className) : CArmToHostBaseFrame(std::move(className)) {}
    FrameList process() override { return {}; }
};

#define BEXON_ATH_PLACEHOLDER(cls)                                                      \
    class cls : public CArmToHostFrame00 {                                              \
    public:                                                                             \
        explicit cls(std::string className) : CArmToHostFrame00(std::move(className)) {} \
        FrameList process() override { return {}; }                                     \
    };

BEXON_ATH_PLACEHOLDER(CArmToHostFrame00ef)
BEXON_ATH_PLACEHOLDER(CArmToHostFrame00F1)
BEXON_ATH_PLACEHOLDER(CArmToHostFrame00F2)
BEXON_ATH_PLACEHOLDER(CArmToHostFrame00F3)
BEXON_ATH_PLACEHOLDER(CArmToHostFrame00F4)
BEXON_ATH_PLACEHOLDER(CArmToHostFrame00F5)

#undef BEXON_ATH_PLACEHOLDER
