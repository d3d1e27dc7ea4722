#pragma once

#include "hardware/CBaseBoard.h"

// Base of every board object of the chassis.
class CSubBoardSimulator : public CBaseBoard {
public:
    CSubBoardSimulator() { m_className = "CSubBoardSimulator"; }
    ~CSubBoardSimulator() override = default;

    static tagEBoardSET getBoardSetFromBoardType(uint8_t boardType);
};
