#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/baseFrame.h"
#include "frames/output/Rtaframe08.h"

class CXLogger;

// Report 0xEE: a receiving card's reply relayed by an output board's FPGA.
// Detection replies go to the detection thread's collector, read-back
// replies to the read-back collector, every other reply back to the host
// of the last receiving-card pass-through command.
class CFpgaToArmFrameee : public CFpgaToArmBaseFrame {
public:
    static constexpr size_t kMinReport = 40;

    explicit CFpgaToArmFrameee(std::string className);

    void setFrameWrapper(std::shared_ptr<_stFrameWrapper> wrapper) override;
    FrameList process() override;

    // Files a detection reply in the object's own maps.
    void frame08Received(const std::shared_ptr<_stFrameWrapper>& wrapper);
    void printStatics(const tagSBoardKey& key, int portIdx);

    // Where the receiving-card logger comes from; none: no lines.
    static void setRcvLoggerSource(std::function<CXLogger*()> source);

    enum class EKind { Short, Detection, ReadBack, ReadBackDropped, PassThrough };
    // What the report is.
    static EKind classify(const uint8_t* report, int64_t size);

private:
    std::map<tagSBoardKey, std::map<uint16_t, std::vector<std::shared_ptr<tagSParseF2ARcvFrame>>>> m_frames;
    DetectStatics m_detectStatics;
    std::string m_name = "CFpgaToArmFrameee";
};
