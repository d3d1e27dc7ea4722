#include "core/baseFrame.h"
#include "core/frameFactory.h"

// Report 0x08: accepted and ignored.
class CFpgaToArmFrame08 : public CFpgaToArmBaseFrame {
public:
    explicit CFpgaToArmFrame08(std::string className) : CFpgaToArmBaseFrame(std::move(className)) {}
    FrameList process() override { return {}; }
};

BEXON_REGISTER_FRAME(CFpgaToArmFrame08)

extern const int g_frameLink_fpgaToArmFrame08;
const int g_frameLink_fpgaToArmFrame08 = 1;
