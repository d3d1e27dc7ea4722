#pragma once
// The detect-reply collector of the receiving-card detection: replies filed
// by detect type, board and device port index, the end of a pass, the
// cards' identities, the hand-over to the device model, the validity check
// and the detect statistics.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/TimerThread.h"
#include "core/frameWrapper.h"
#include "hardware/RcvCardRecords.h"

// Owned copy of one report 0xEE carrying a card reply.
class tagSParseF2ARcvFrame {
public:
    static constexpr size_t kRcvCardHeader = 37;
    tagSParseF2ARcvFrame(const uint8_t* source, uint16_t length);
    virtual ~tagSParseF2ARcvFrame() = default;
    tagSParseF2ARcvFrame(const tagSParseF2ARcvFrame&) = delete;
    tagSParseF2ARcvFrame& operator=(const tagSParseF2ARcvFrame&) = delete;

    // The receiving-card header inside the copy.
    virtual const uint8_t* getRcvCardHeader() const { return m_buffer.data() + kRcvCardHeader; }
    const uint8_t* data() const { return m_buffer.data(); }
    uint16_t length() const { return m_length; }
    // Byte at an offset from the card header; 0 past the copy's end.
    uint8_t headerByte(size_t offset) const;
    // Length of the 08 frame: the report from its reply-type byte on.
    uint16_t get08FrameSize() const { return m_length > kRcvCardHeader ? m_length - kRcvCardHeader : 0; }

private:
    std::vector<uint8_t> m_buffer;
    uint16_t m_length;
};

class tagSParseF2ARcvFrameEE : public tagSParseF2ARcvFrame {
public:
    using tagSParseF2ARcvFrame::tagSParseF2ARcvFrame;
    const uint8_t* getRcvCardHeader() const override { return data() + 24; }
};

using RcvFramePtr = std::shared_ptr<tagSParseF2ARcvFrame>;
using DetectBuffer = std::map<tagSBoardKey, std::map<uint16_t, std::vector<RcvFramePtr>>>;

// One record of the detect statistics: a board port's card list, when it
// was first and last seen, and how often it came back.
struct tagSRcvCardDetectInfo {
    tagSRcvCardDetectInfo();
    std::string toString() const;

    std::string label;
    std::string firstTime;
    std::string lastTime;
    uint32_t count = 0;
};
using DetectStatics = std::map<tagSBoardKey, std::map<uint16_t, std::list<std::shared_ptr<tagSRcvCardDetectInfo>>>>;

// Records a board port's card list in the statistics; true when it is new.
bool recordDetectStatics(DetectStatics& statics, const tagSBoardKey& key, uint16_t port, const std::string& label);
// Dumps the statistics at debug level, with that separator line.
void dumpDetectStatics(spdlog::logger& logger, const DetectStatics& statics, const std::string& separator);

// The identity of one card.
struct tagSRcvCardUid {
    std::string uid;
    std::string cabinetId;
    bool operator!=(const tagSRcvCardUid& other) const { return uid != other.uid || cabinetId != other.cabinetId; }
};
using RcvCardUidMap = std::map<tagSBoardKey, std::map<uint16_t, std::map<uint16_t, tagSRcvCardUid>>>;

// One card's reply as the device model takes it: the 08 frame after its
// type byte, zero-filled to 2047 bytes.
using RcvRecords = std::vector<std::vector<uint8_t>>;

// What the collector asks of the device model, installed by the service.
// Until then nothing is handed over and no data is plausible.
struct SRcvCardIntakeHooks {
    std::function<void(int portNumber)> updateBegin;
    // detectType 0xFF (with the keep flag), 0x0B, 0x0F, 0x0D or 0x09.
    std::function<void(int detectType, const RcvRecords& records, bool keep)> updateData;
    std::function<void()> updateFinished;
    // Runs one hand-over (each port's begin, data and finish) as one turn
    // of the intake, which no other thread then uses; unset: runs it.
    std::function<void(const std::function<void()>& handOver)> turn;
    // The device model's plausibility test of one port's records.
    std::function<bool(int detectType, const RcvRecords& records)> plausible;
    // The hardware model's follow-up after the cards' information changed.
    std::function<void(int changed)> cardsChanged;
};
void setRcvCardIntakeHooks(SRcvCardIntakeHooks hooks);

class CRtaframe08 : public CTimerThread {
public:
    static constexpr int kBasicDetect = 255;
    static constexpr size_t RCV_CARD_INFO_LEN = 2048;
    static constexpr int kGapMs = 50;
    static constexpr uint16_t kMaxInvalidPasses = 10;

    CRtaframe08();
    ~CRtaframe08() override;

    void preTimerRun() override {}
    void timerEvent(int id) override;

    void setFrameWrapper(std::shared_ptr<_stFrameWrapper> wrapper) { m_frameWrapper = std::move(wrapper); }
    // Files the last report; at the end of a pass evaluates it.
    void process();

    // Files one reply under the detect type, board and device port index;
    // a null reply only makes sure the port's entry exists.
    void fileReply(int detectType, const tagSBoardKey& key, uint16_t portIndex, RcvFramePtr reply);
    DetectBuffer getDetectBuffer(int detectType);
    void clearDetectBuffer(int detectType);
    int getDevicePortIndex(const tagSBoardKey& key, uint16_t port);
    uint8_t getDevicePortCount();
    void setProcessTimer();
    void notifyDetectRecvThread(int unused, int result);

    // Identity tracking.
    bool updateRcvCardUID();
    bool updateRcvCardUID(const DetectBuffer& buffer);
    bool compare(RcvCardUidMap& stored, RcvCardUidMap& fresh);

    // Hand-over to the device model.
    bool updateRcvCardInfos();
    void updateRcvCardInfo();
    void _updateRcvCardInfo(DetectBuffer& buffer);
    // One port's records of a reply list.
    static RcvRecords buildRecords(const std::vector<RcvFramePtr>& replies);

    // Validity of a completed pass: 1 usable, 0 detect again.
    int CheckRcvCardValidity(int detectType);
    int CheckRcvCardBasicInfoValidtity();
    int CheckRcvCardAfterMcsValidtity();
    int CheckRcvCardBeforeMcsValidtity();
    int CheckRcvCardCabinetTypeValidtity();

    // Detect statistics.
    void printStatics();
    void _printStatics(const DetectBuffer& buffer);
    const DetectStatics& detectStatics() const { return m_detectStatics; }

private:
    int checkValidity(int detectType);
    void armProcessTimer();

    int m_processTimerId = 0;
    std::shared_ptr<_stFrameWrapper> m_frameWrapper;
    std::atomic<uint16_t> m_finishedPortCnt{0};
    std::mutex m_mutex;
    std::map<int, DetectBuffer> m_detectBuffers;
    DetectStatics m_detectStatics;
    std::string m_name = "CRtaframe08";
};
