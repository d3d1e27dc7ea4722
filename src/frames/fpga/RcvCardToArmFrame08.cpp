#include "core/FrameRoute.h"
#include "core/baseFrame.h"
#include "core/frameFactory.h"

// Frames sent by receiving cards to the service; registered, doing nothing.
class CRcvCardToArmBaseFrame : public CBaseFrame {
public:
    explicit CRcvCardToArmBaseFrame(std::string className) : CBaseFrame(std::move(className)) {}
    FrameList process() override { return localProcess(); }
    void response(const std::shared_ptr<_stFrameWrapper>& answer) override
    {
        if (answer) {
            frameroute::sendFrame(answer);
        }
    }
    virtual FrameList localProcess() { return {}; }
};

class CRcvCardToArmFrame08 : public CRcvCardToArmBaseFrame {
public:
    explicit CRcvCardToArmFrame08(std::string className) : CRcvCardToArmBaseFrame(std::move(className)) {}
    FrameList process() override { return {}; }
};

BEXON_REGISTER_FRAME(CRcvCardToArmFrame08)

extern const int g_frameLink_rcvCardToArmFrame08;
const int g_frameLink_rcvCardToArmFrame08 = 1;
