// Fuzz target: reports 0xEE with random flags, reply types, ports and
// lengths (0 to 2100) through the report frame and into the detection
// thread's collector, whose pass evaluation (statistics, validity,
// identities, hand-over) then runs on what was filed. Read-back replies
// (type 0x59) reach the trimming-factor collector of an output board in
// slot 7 while a read-back of that board's first port waits for them: a
// thread reads back for as long as the run lasts.
// Input: records of five bytes (flags, reply type, port, u16 length) each
// followed by up to that many bytes of the report's tail.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "FuzzTarget.h"
#include "core/CurrentInstance.h"
#include "core/frameWrapper.h"
#include "frames/fpga/FpgaToArmFrameee.h"
#include "frames/output/DetectRcvThread.h"
#include "frames/output/ReadTrimmingFactor.h"
#include "frames/output/Rtaframe08.h"
#include "frames/output/Rtaframe59.h"
#include "hardware/CBackBoardSimulator.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/COutputBoardSimulator.h"

namespace {

constexpr size_t kRecordHead = 5;
constexpr size_t kMaxLength = 2100;
constexpr int kTypes[] = {0xFF, 0x0B, 0x0F, 0x0D, 0x09};

// Output board 131 in slot 7 with four net ports, and the reader that
// waits on it until the run ends. The collectors are made first, so they
// outlive the reading thread at exit.
class CWaitingReadBack {
public:
    CWaitingReadBack()
    {
        CDeviceSimulator* model = CDeviceSimulator::getInstance();
        auto back = std::static_pointer_cast<CBackBoardSimulator>(
            model->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1));
        tagSBoardCntAndSlot ranges;
        ranges.outputBoardCnt = 1;
        ranges.outputSlotStart = 7;
        ranges.outputSlotEnd = 7;
        back->SetBoardCntAndSlot(ranges);
        auto* board = static_cast<COutputBoardSimulator*>(
            model->createSubBoardSimulator(7, 131, EBoardSet_VideoOutputBoard, 1).get());
        for (uint8_t i = 0; i < 4; ++i) {
            board->createOutputPortSimulator(130, i, 0xFF, 0);
        }
        CRtaframe59::getInstance();
        CReadTrimmingFactorStdAysnc::getInstance();
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                CReadTrimmingFactorStdAysnc::getInstance()->read(0, 0, 0, 0, 64, 64);
            }
        });
    }
    ~CWaitingReadBack()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

CDetectRcvThread* detection()
{
    static CDetectRcvThread* thread = [] {
        spdlog::set_level(spdlog::level::off);
        auto* t = new CDetectRcvThread();
        currentinstance::publish(t);
        return t;
    }();
    static CWaitingReadBack readBack;
    return thread;
}

std::vector<uint8_t> reportOf(uint8_t flags, uint8_t type, uint8_t port, size_t length, const uint8_t* tail,
                              size_t tailSize)
{
    std::vector<uint8_t> r(length, 0);
    static const uint8_t header[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    for (size_t i = 0; i < length; ++i) {
        if (i == 1) {
            r[i] = 7;
        } else if (i == 6) {
            r[i] = 131;
        } else if (i == 16) {
            r[i] = 0xEE;
        } else if (i == 21) {
            r[i] = port;
        } else if (i == 23) {
            r[i] = flags;
        } else if (i >= 25 && i < 37) {
            r[i] = header[i - 25];
        } else if (i == 37) {
            r[i] = type;
        } else if (i >= 38 && i - 38 < tailSize) {
            r[i] = tail[i - 38];
        }
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDetectRcvThread* thread = detection();
    CRtaframe08* collector = thread->collector();
    CFpgaToArmFrameee frame("CFpgaToArmFrameee");
    size_t at = 0;
    size_t n = 0;
    while (at + kRecordHead <= size) {
        const uint8_t flags = data[at];
        const uint8_t type = data[at + 1];
        const uint8_t port = data[at + 2];
        const size_t length = (data[at + 3] | (data[at + 4] << 8)) % (kMaxLength + 1);
        at += kRecordHead;
        const size_t tail = std::min(size - at, length > 38 ? length - 38 : 0);
        const std::vector<uint8_t> bytes = reportOf(flags, type, port, length, data + at, tail);
        at += tail;
        auto wrapper = std::make_shared<_stFrameWrapper>();
        wrapper->channelType = FrameChannelType_FTA_LAN;
        wrapper->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
        frame.setFrameWrapper(wrapper);
        frame.process();
        frame.frame08Received(wrapper);
        if (bytes.size() >= CFpgaToArmFrameee::kMinReport && bytes.size() - 37 < CRtaframe08::RCV_CARD_INFO_LEN) {
            auto copy = std::make_shared<tagSParseF2ARcvFrame>(bytes.data(), static_cast<uint16_t>(bytes.size()));
            collector->fileReply(kTypes[n++ % 5], tagSBoardKey{7, 131}, port, std::move(copy));
        }
    }
    collector->printStatics();
    collector->updateRcvCardUID();
    collector->CheckRcvCardBasicInfoValidtity();
    collector->CheckRcvCardCabinetTypeValidtity();
    collector->updateRcvCardInfos();
    return 0;
}
