#include "core/LittleEndian.h"
#include "frames/output/Rtaframe08.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>

#include <fmt/format.h>

#include "core/CurrentInstance.h"
#include "frames/output/DetectRcvThread.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/COutputPortSimulator.h"
#include "hardware/HardwareConversions.h"

namespace {

constexpr int kReplyPresentOnly = 1;
constexpr size_t kReportMin = 40;
constexpr size_t kCardNumber = 0x55;
constexpr size_t kUid = 0xBE;
constexpr size_t kUidSize = 16;
constexpr size_t kCabinetId = 0xCE;
constexpr size_t kCabinetIdSize = 32;
constexpr size_t kRecordSize = CRtaframe08::RCV_CARD_INFO_LEN - 1;
// The detect types of a full hand-over, in order.
constexpr int kFullTypes[] = {0xFF, 0x0B, 0x0F, 0x0D, 0x09};

std::mutex g_hooksMutex;
SRcvCardIntakeHooks g_hooks;

SRcvCardIntakeHooks hooks()
{
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return g_hooks;
}

using littleendian::le16;

CDetectRcvThread* detectThread() { return currentinstance::get<CDetectRcvThread>(); }

// One hand-over to the intake, in its turn when it keeps turns.
void inTurn(const SRcvCardIntakeHooks& intake, const std::function<void()>& handOver)
{
    if (intake.turn) {
        intake.turn(handOver);
    } else {
        handOver();
    }
}

// The identities of the cards of a buffer.
RcvCardUidMap identitiesOf(const DetectBuffer& buffer, const std::string& name)
{
    RcvCardUidMap map;
    for (const auto& [key, ports] : buffer) {
        for (const auto& [port, replies] : ports) {
            for (const auto& reply : replies) {
                // Bytes from the card header on; 0 past the copy's end.
                const size_t header = static_cast<size_t>(reply->getRcvCardHeader() - reply->data());
                const auto byteAt = [&reply, header](size_t offset) -> uint8_t {
                    const size_t at = header + offset;
                    return at < reply->length() ? reply->data()[at] : 0;
                };
                const uint16_t number = static_cast<uint16_t>(byteAt(kCardNumber) << 8 | byteAt(kCardNumber + 1));
                tagSRcvCardUid id;
                for (size_t i = 0; i < kUidSize; ++i) {
                    const uint8_t c = byteAt(kUid + i);
                    if (c == 0) {
                        break;
                    }
                    id.uid.push_back(static_cast<char>(c));
                }
                // Each byte's decimal digits, one after another.
                char digits[kCabinetIdSize * 3];
                size_t n = 0;
                for (size_t i = 0; i < kCabinetIdSize; ++i) {
                    const uint8_t b = byteAt(kCabinetId + i);
                    if (b >= 100) {
                        digits[n++] = static_cast<char>('0' + b / 100);
                    }
                    if (b >= 10) {
                        digits[n++] = static_cast<char>('0' + b / 10 % 10);
                    }
                    digits[n++] = static_cast<char>('0' + b % 10);
                }
                id.cabinetId.assign(digits, n);
                if (id.uid.empty() || id.cabinetId.empty()) {
                    spdlog::warn("{}/{} : rcvCard uid null and cabinet id null", name, "updateRcvCardUID");
                }
                spdlog::debug("{}/{} : rcvCard  {} {}", name, "updateRcvCardUID", id.uid, id.cabinetId);
                map[key][port][number] = std::move(id);
            }
        }
    }
    return map;
}

std::string nowSeconds()
{
    using namespace std::chrono;
    return std::to_string(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace

void setRcvCardIntakeHooks(SRcvCardIntakeHooks installed)
{
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_hooks = std::move(installed);
}

// ---- reply copies and statistics records ----

tagSParseF2ARcvFrame::tagSParseF2ARcvFrame(const uint8_t* source, uint16_t length)
    : m_buffer(source != nullptr ? source : nullptr, source != nullptr ? source + length : nullptr),
      m_length(source != nullptr ? length : 0)
{
    // A copy always reaches its card header, so the header address is valid.
    if (m_buffer.size() < kRcvCardHeader + 1) {
        m_buffer.resize(kRcvCardHeader + 1, 0);
    }
}

uint8_t tagSParseF2ARcvFrame::headerByte(size_t offset) const
{
    const size_t at = static_cast<size_t>(getRcvCardHeader() - m_buffer.data()) + offset;
    return at < m_length ? m_buffer[at] : 0;
}

tagSRcvCardDetectInfo::tagSRcvCardDetectInfo() : firstTime(nowSeconds()), lastTime(firstTime) {}

std::string tagSRcvCardDetectInfo::toString() const
{
    return firstTime + "~" + lastTime + " " + std::to_string(count) + " : " + label;
}

bool recordDetectStatics(DetectStatics& statics, const tagSBoardKey& key, uint16_t port, const std::string& label)
{
    auto record = std::make_shared<tagSRcvCardDetectInfo>();
    record->label = label;
    auto& list = statics[key][port];
    for (auto& known : list) {
        if (known->label == label) {
            ++known->count;
            known->lastTime = record->lastTime;
            return false;
        }
    }
    list.push_back(std::move(record));
    return true;
}

void dumpDetectStatics(spdlog::logger& logger, const DetectStatics& statics, const std::string& separator)
{
    for (const auto& [key, ports] : statics) {
        logger.debug("board {}", key.toString());
        logger.debug("{}", separator);
        for (const auto& [port, records] : ports) {
            logger.debug("port {} ", port);
            for (const auto& record : records) {
                logger.debug("card: {}", record->toString());
            }
        }
        logger.debug("{}", separator);
    }
}

// ---- the collector ----

CRtaframe08::CRtaframe08()
{
    CTimerThread::m_name = "CRtaframe08";
    startLoop();
}

CRtaframe08::~CRtaframe08()
{
    stopLoop();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_processTimerId != 0) {
        killTimer(m_processTimerId);
    }
    m_detectBuffers.clear();
    m_detectStatics.clear();
}

void CRtaframe08::armProcessTimer()
{
    if (m_processTimerId == 0) {
        m_processTimerId = startTimer(kGapMs);
    } else {
        restartTimer(m_processTimerId, kGapMs);
    }
}

void CRtaframe08::setProcessTimer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    armProcessTimer();
}

void CRtaframe08::notifyDetectRecvThread(int, int result)
{
    if (CDetectRcvThread* thread = detectThread()) {
        thread->detected(result);
    }
}

void CRtaframe08::fileReply(int detectType, const tagSBoardKey& key, uint16_t portIndex, RcvFramePtr reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& replies = m_detectBuffers[detectType][key][portIndex];
    if (reply) {
        replies.push_back(std::move(reply));
    }
}

DetectBuffer CRtaframe08::getDetectBuffer(int detectType)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_detectBuffers.find(detectType);
    return it == m_detectBuffers.end() ? DetectBuffer{} : it->second;
}

void CRtaframe08::clearDetectBuffer(int detectType)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_detectBuffers.find(detectType);
    if (it != m_detectBuffers.end()) {
        it->second.clear();
    }
}

int CRtaframe08::getDevicePortIndex(const tagSBoardKey& key, uint16_t port)
{
    auto board = CDeviceSimulator::getInstance()->getOutputBoardSimulator(key.slot, key.boardType, kReplyPresentOnly);
    if (board == nullptr) {
        spdlog::error("{}: COutputBoardSimulator not valid", "getDevicePortIndex");
        return -1;
    }
    const std::vector<COutputPortSimulator*> ports = board->getNetportSimulators();
    if (port >= ports.size() || ports[port] == nullptr) {
        spdlog::error("{}: COutputPortSimulator not valid", "getDevicePortIndex");
        return -1;
    }
    return ports[port]->GetPortIdx();
}

uint8_t CRtaframe08::getDevicePortCount()
{
    size_t count = 0;
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(kReplyPresentOnly)) {
        if (board != nullptr) {
            count += board->getNetportSimulators().size();
        }
    }
    return static_cast<uint8_t>(count);
}

void CRtaframe08::process()
{
    static uint16_t rcvCardValityCnt = 0;

    const std::shared_ptr<_stFrameWrapper> wrapper = m_frameWrapper;
    if (!wrapper || wrapper->data == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        armProcessTimer();
    }
    const auto length = static_cast<uint16_t>(wrapper->bufferSize & 0xFFFF);
    if (length < kReportMin || static_cast<size_t>(wrapper->bufferSize) < kReportMin) {
        spdlog::error("{}/{} report of {} bytes too short, dropped", m_name, "process", wrapper->bufferSize);
        return;
    }
    auto copy = std::make_shared<tagSParseF2ARcvFrame>(wrapper->data, length);
    const uint8_t* r = copy->data();
    const tagSBoardKey key{le16(r + 1), r[6]};
    const uint16_t port = le16(r + 21);
    const bool cardReply = (r[23] & 0x01) != 0;

    const int portIndex = getDevicePortIndex(key, port);
    if (portIndex == -1) {
        spdlog::critical("{}: {} getDevicePortIndex {} not valid", m_name, "process", -1);
        return;
    }
    CDetectRcvThread* thread = detectThread();
    int detectType = 0;
    int subCmd = 0;
    if (thread == nullptr || !thread->getDetectType(detectType, subCmd)) {
        spdlog::error("{}/{} getDetectType failed", m_name, "process");
        return;
    }
    if (cardReply && copy->get08FrameSize() >= RCV_CARD_INFO_LEN) {
        spdlog::error("{}/{} reply of {} bytes exceeds {}, dropped", m_name, "process", copy->get08FrameSize(),
                      RCV_CARD_INFO_LEN - 1);
        return;
    }
    fileReply(detectType, key, static_cast<uint16_t>(portIndex), cardReply ? std::move(copy) : nullptr);
    if (cardReply) {
        return;
    }
    const uint16_t finished = static_cast<uint16_t>(m_finishedPortCnt.fetch_add(1) + 1);
    if (finished != getDevicePortCount()) {
        return;
    }

    // End of pass.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        stopTimer(m_processTimerId);
    }
    _printStatics(getDetectBuffer(kBasicDetect));
    const int valid = CheckRcvCardValidity(detectType);
    if (valid == 0 && rcvCardValityCnt < kMaxInvalidPasses) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_detectBuffers.clear();
        }
        thread->rcvCardChanged();
        ++rcvCardValityCnt;
    } else if (detectType == kBasicDetect && updateRcvCardUID()) {
        thread->rcvCardChanged();
        updateRcvCardInfo();
        rcvCardValityCnt = 0;
    } else if (!thread->isDetectAll()) {
        if (detectType == kBasicDetect) {
            updateRcvCardInfo();
            if (auto follow = hooks().cardsChanged) {
                follow(0);
            }
        } else {
            // Nobody takes these outside a full detection.
            clearDetectBuffer(detectType);
        }
    } else if (thread->isEofDetects(detectType)) {
        if (updateRcvCardInfos()) {
            if (auto follow = hooks().cardsChanged) {
                follow(1);
            }
        } else {
            thread->rcvCardChanged();
            rcvCardValityCnt = 0;
        }
        spdlog::info("{}/{} updateRcvCardInfos called", m_name, "process");
    }
    m_finishedPortCnt = 0;
    notifyDetectRecvThread(0, 0);
}

void CRtaframe08::timerEvent(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (id != m_processTimerId) {
        return;
    }
    spdlog::warn("{}/{} TIME OUT timerId {}", m_name, "timerEvent", id);
    m_finishedPortCnt = 0;
    m_detectBuffers.clear();
    stopTimer(m_processTimerId);
    notifyDetectRecvThread(0, 1);
}

// ---- identities ----

bool CRtaframe08::updateRcvCardUID()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_detectBuffers.find(kBasicDetect);
    if (it == m_detectBuffers.end()) {
        return true;
    }
    const DetectBuffer copy = it->second;
    return updateRcvCardUID(copy);
}

bool CRtaframe08::updateRcvCardUID(const DetectBuffer& buffer)
{
    static RcvCardUidMap lastRecvCardUid;
    RcvCardUidMap fresh = identitiesOf(buffer, m_name);
    const bool changed = !compare(lastRecvCardUid, fresh);
    lastRecvCardUid = std::move(fresh);
    spdlog::info("{}/{} : rcvCard changed {}", m_name, "updateRcvCardUID", changed);
    return changed;
}

bool CRtaframe08::compare(RcvCardUidMap& stored, RcvCardUidMap& fresh)
{
    if (fresh.size() != stored.size()) {
        spdlog::info("{} {} boardKey size {}=>{}", m_name, "compare", fresh.size(), stored.size());
        return false;
    }
    for (const auto& [key, ports] : fresh) {
        auto s = stored.find(key);
        const size_t storedPorts = s == stored.end() ? 0 : s->second.size();
        if (ports.size() != storedPorts) {
            spdlog::info("{} {} rcvCard size port  {}=>{}", m_name, "compare", ports.size(), storedPorts);
            return false;
        }
        for (const auto& [port, cards] : ports) {
            size_t storedCards = 0;
            if (s != stored.end()) {
                auto sp = s->second.find(port);
                storedCards = sp == s->second.end() ? 0 : sp->second.size();
            }
            if (cards.size() != storedCards) {
                spdlog::info("{} {} rcvCard size {}=>{}", m_name, "compare", cards.size(), storedCards);
                return false;
            }
        }
    }
    if (stored.empty()) {
        return true;
    }
    for (const auto& [key, ports] : stored) {
        auto n = fresh.find(key);
        if (n == fresh.end()) {
            return false;
        }
        for (const auto& [port, cards] : ports) {
            auto np = n->second.find(port);
            if (np == n->second.end()) {
                return false;
            }
            for (const auto& [number, id] : cards) {
                auto nc = np->second.find(number);
                if (nc == np->second.end() || nc->second != id) {
                    return false;
                }
            }
        }
    }
    return true;
}

// ---- hand-over ----

RcvRecords CRtaframe08::buildRecords(const std::vector<RcvFramePtr>& replies)
{
    RcvRecords records;
    records.reserve(replies.size());
    for (const auto& reply : replies) {
        std::vector<uint8_t> record(kRecordSize, 0);
        const size_t frame = std::min<size_t>(reply->get08FrameSize(), RCV_CARD_INFO_LEN);
        if (frame > 1) {
            std::memcpy(record.data(), reply->getRcvCardHeader() + 1, std::min(frame - 1, kRecordSize));
        }
        records.push_back(std::move(record));
    }
    return records;
}

bool CRtaframe08::updateRcvCardInfos()
{
    std::map<int, DetectBuffer> copies;
    for (int type : kFullTypes) {
        copies[type] = getDetectBuffer(type);
    }
    const DetectBuffer& basic = copies[0xFF];
    auto entries = [](const DetectBuffer& b, const tagSBoardKey& key) { return b.count(key); };
    auto portEntries = [](const DetectBuffer& b, const tagSBoardKey& key, uint16_t port) -> size_t {
        auto it = b.find(key);
        return it == b.end() ? 0 : it->second.count(port);
    };
    auto replies = [](const DetectBuffer& b, const tagSBoardKey& key, uint16_t port) -> size_t {
        auto it = b.find(key);
        if (it == b.end()) {
            return 0;
        }
        auto p = it->second.find(port);
        return p == it->second.end() ? 0 : p->second.size();
    };
    bool consistent = true;
    for (const auto& [key, ports] : basic) {
        const DetectBuffer& before = copies[0x0B];
        const DetectBuffer& after = copies[0x0F];
        const DetectBuffer& cabinet = copies[0x0D];
        const DetectBuffer& upgrade = copies[0x09];
        if (entries(before, key) == 0 || entries(after, key) == 0) {
            spdlog::error("updateRcvCardInfos boardCnt inconsistency! beforecount{} aftercount{}", entries(before, key),
                          entries(after, key));
            consistent = false;
        } else if (entries(cabinet, key) == 0) {
            spdlog::error("updateRcvCardInfos boardCnt inconsistency! tmpRcvCabinetBuffer:{}", entries(cabinet, key));
            consistent = false;
        } else if (entries(upgrade, key) == 0) {
            spdlog::error("updateRcvCardInfos boardCnt inconsistency! tmpRcvUpgradeBuffer:{}", entries(upgrade, key));
            consistent = false;
        }
        for (auto p = ports.begin(); consistent && p != ports.end(); ++p) {
            const uint16_t port = p->first;
            const size_t n = p->second.size();
            if (portEntries(before, key, port) == 0 || portEntries(after, key, port) == 0) {
                spdlog::error("updateRcvCardInfos portCnt inconsistency! beforecount{} aftercount{}",
                              portEntries(before, key, port), portEntries(after, key, port));
                consistent = false;
            } else if (portEntries(cabinet, key, port) == 0 || portEntries(upgrade, key, port) == 0) {
                spdlog::error("updateRcvCardInfos portCnt inconsistency! cabinetcount{} upgradecount{}",
                              portEntries(cabinet, key, port), portEntries(upgrade, key, port));
                consistent = false;
            } else if (replies(before, key, port) != n || replies(after, key, port) != n) {
                spdlog::error("updateRcvCardInfos rcvCnt inconsistency-1! rcvCnt{} == {}", n,
                              replies(before, key, port));
                consistent = false;
            } else if (replies(cabinet, key, port) != n) {
                spdlog::error("updateRcvCardInfos rcvCnt inconsistency-2! rcvCnt{} == {}", n,
                              replies(cabinet, key, port));
                consistent = false;
            } else if (replies(upgrade, key, port) != n) {
                spdlog::error("updateRcvCardInfos rcvCnt inconsistency-3! rcvCnt{} == {}", n,
                              replies(upgrade, key, port));
                consistent = false;
            }
        }
        if (!consistent) {
            spdlog::error("rcv card info inconsistency!");
            break;
        }
    }
    if (consistent) {
        const SRcvCardIntakeHooks intake = hooks();
        inTurn(intake, [&] {
            for (const auto& [key, ports] : basic) {
                for (const auto& [port, list] : ports) {
                    if (intake.updateBegin) {
                        intake.updateBegin(TransPortIdx(port));
                    }
                    for (int type : kFullTypes) {
                        const auto& board = copies[type].at(key);
                        const RcvRecords records = buildRecords(board.at(port));
                        if (intake.updateData) {
                            intake.updateData(type, records, false);
                        }
                    }
                    if (intake.updateFinished) {
                        intake.updateFinished();
                    }
                }
            }
        });
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_detectBuffers.clear();
    return consistent;
}

void CRtaframe08::updateRcvCardInfo()
{
    DetectBuffer copy = getDetectBuffer(kBasicDetect);
    _updateRcvCardInfo(copy);
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_detectBuffers.find(kBasicDetect);
    if (it != m_detectBuffers.end()) {
        it->second.clear();
    }
}

void CRtaframe08::_updateRcvCardInfo(DetectBuffer& buffer)
{
    const SRcvCardIntakeHooks intake = hooks();
    inTurn(intake, [&] {
        for (const auto& [key, ports] : buffer) {
            for (const auto& [port, list] : ports) {
                if (intake.updateBegin) {
                    intake.updateBegin(TransPortIdx(port));
                }
                const std::vector<RcvFramePtr> replies = list;
                const RcvRecords records = buildRecords(replies);
                if (intake.updateData) {
                    intake.updateData(kBasicDetect, records, true);
                }
                if (intake.updateFinished) {
                    intake.updateFinished();
                }
            }
        }
    });
}

// ---- validity ----

int CRtaframe08::CheckRcvCardValidity(int detectType)
{
    CDetectRcvThread* thread = detectThread();
    if (thread == nullptr || !thread->isDetectAll() || !thread->isEofDetects(detectType)) {
        return 1;
    }
    if (CheckRcvCardBeforeMcsValidtity() == 1 || CheckRcvCardAfterMcsValidtity() == 1 ||
        CheckRcvCardCabinetTypeValidtity() == 1 || CheckRcvCardBasicInfoValidtity() == 1) {
        return 1;
    }
    return 0;
}

int CRtaframe08::checkValidity(int detectType)
{
    const DetectBuffer copy = getDetectBuffer(detectType);
    const auto plausible = hooks().plausible;
    std::map<tagSBoardKey, int> verdicts;
    for (const auto& [key, ports] : copy) {
        size_t count = 0;
        int verdict = 0;
        for (const auto& [port, replies] : ports) {
            const RcvRecords records = buildRecords(replies);
            count += replies.size();
            if (plausible && plausible(detectType, records)) {
                verdict = 1;
                break;
            }
        }
        verdicts[key] = count == 0 ? 1 : verdict;
    }
    return std::all_of(verdicts.begin(), verdicts.end(), [](const auto& v) { return v.second == 1; }) ? 1 : 0;
}

int CRtaframe08::CheckRcvCardBasicInfoValidtity() { return checkValidity(0xFF); }
int CRtaframe08::CheckRcvCardAfterMcsValidtity() { return checkValidity(0x0B); }
int CRtaframe08::CheckRcvCardBeforeMcsValidtity() { return checkValidity(0x0F); }
int CRtaframe08::CheckRcvCardCabinetTypeValidtity() { return checkValidity(0x0D); }

// ---- statistics ----

void CRtaframe08::printStatics() { _printStatics(getDetectBuffer(kBasicDetect)); }

void CRtaframe08::_printStatics(const DetectBuffer& buffer)
{
    std::string text;
    for (const auto& [key, ports] : buffer) {
        text += fmt::format("---- board: type {} slot {}\n", CDictUtils::boardType(key.boardType),
                            uint16_t{key.slot});
        for (const auto& [port, replies] : ports) {
            text += fmt::format("     detect rcvcard:  port {} cards {} ", port, replies.size());
            std::string label;
            for (const auto& reply : replies) {
                const unsigned number = reply->headerByte(kCardNumber) << 8 | reply->headerByte(kCardNumber + 1);
                fmt::format_to(std::back_inserter(label), "{}-{} ", number, reply->headerByte(2));
            }
            text += label + "\n";
            if (recordDetectStatics(m_detectStatics, key, port, label)) {
                spdlog::info("{}/{} not found {}", "CRtaframe08", "_printStatics", label);
            }
        }
    }
    if (text.empty()) {
        text = "No rcvcard detected";
    }
    spdlog::info("{} {} \n {}", "CRtaframe08", "_printStatics", text);
    dumpDetectStatics(*spdlog::default_logger(), m_detectStatics, std::string(38, '-'));
}
