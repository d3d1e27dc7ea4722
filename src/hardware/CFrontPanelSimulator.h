#pragma once

#include "hardware/CSubBoardSimulator.h"

// The front panel; created with the model, absent until the inventory reports it.
class CFrontPanelSimulator : public CSubBoardSimulator {
public:
    CFrontPanelSimulator(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present);
    ~CFrontPanelSimulator() override = default;

    std::string name() const override { return "FRONT_PANEL_SIMULATOR"; }
    nlohmann::json toJson() const override { return {{"name", "FrontPanel"}}; }
};

// The preview-output board.
class CPreviewOutBoardSimulator : public CSubBoardSimulator {
public:
    CPreviewOutBoardSimulator(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present)
    {
        SetBoardKey(slot, boardType, boardSet, present);
    }
    ~CPreviewOutBoardSimulator() override = default;

    std::string name() const override { return "PREVIEW_OUT_BOARD_SIMULATOR"; }
};
