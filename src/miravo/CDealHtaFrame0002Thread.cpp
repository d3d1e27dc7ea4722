/*
 * Turns frames from the host into whole requests and sends the answers back. A frame enters at
 * setFrameWrapper on the receiving thread: preProcess answers a short request of one pack at once,
 * and other frames go through m_scheduler to the worker. There Deal takes one frame per call,
 * process files its pack in m_readBuffers under keyWord and hands a finished set to CMiravoBase,
 * and send passes the answers to m_sink. m_readBuffers, m_pendingBytes, m_curFrame and m_curSource
 * have no lock and belong to the worker, so the fast path must not touch them.
 */
#include "core/LittleEndian.h"
#include "miravo/CDealHtaFrame0002Thread.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <spdlog/spdlog.h>

#include "core/FrameRoute.h"
#include "core/RequestNote.h"
#include "core/configure.h"
#include "miravo/CMiravoBase.h"
#include "miravo/RequestRecord.h"

namespace {

void requestThreadFn(void* arg)
{
    if (arg != nullptr) {
        static_cast<CDealHtaFrame0002Thread*>(arg)->Deal();
    }
}

constexpr size_t kHostHeader = 16;
// Main 2, sub 9, grand 3 laid out as keyWord does it: 2 << 40 | 9 << 32 | 3 << 24. The serial's
// bits are zero, so the serial of a request plays no part in the test. kPurgeMatch leaves out the
// grand frame as well.
constexpr uint64_t kPurgeTrigger = 0x20903000000ULL;
constexpr uint64_t kPurgeMatch = 0x20900000000ULL;
// Priority of answers to the host: they go out first.
constexpr int32_t kAnswerPriority = 4;

using littleendian::le16;

// getInstance gives nullptr once the instance has been released, hence the test.
void refreshDeviceModel()
{
    if (CMiravoBase* base = CMiravoBase::getInstance()) {
        base->getHelper()->SetRealParamInfo();
    }
}

}  // namespace

// The environment is read once, here, so the bounds stay fixed while the thread object lives.
CDealHtaFrame0002Thread::CDealHtaFrame0002Thread()
    : m_scheduler(CConfigure::byteCountSetting(kQueueBoundSetting, std::getenv(kQueueBoundSetting),
                                               kDefaultMaxQueuedBytes, kLeastMaxQueuedBytes, kMostMaxQueuedBytes),
                  CConfigure::byteCountSetting(kSourceShareSetting, std::getenv(kSourceShareSetting),
                                               kDefaultMaxSourceBytes, kLeastMaxSourceBytes, kMostMaxSourceBytes),
                  "CDealHtaFrame0002Thread"),
      m_maxPendingBytes(CConfigure::byteCountSetting(
          "BEXON_PENDING_REQUEST_MAX_BYTES", std::getenv("BEXON_PENDING_REQUEST_MAX_BYTES"), kDefaultMaxPendingBytes,
          kLeastMaxPendingBytes, kMostMaxPendingBytes))
{
    setWork(requestThreadFn, this);
    m_sink = [](const FrameWrapperPtr& answer) {
        frameroute::sendFrame(answer);
    };
}

CDealHtaFrame0002Thread::~CDealHtaFrame0002Thread()
{
    // Comes first because the lines below use the worker's state without a lock. m_droppedRequests
    // may already count a frame that Deal took just as the stop came.
    Stop();
    const auto [frames, held] = m_scheduler.clear();
    m_droppedRequests += frames;
    if (m_droppedRequests > 0) {
        spdlog::info("{}/{} stopped: {} request frames not processed, dropped ({} bytes held)", m_className, "Deal",
                     m_droppedRequests, held);
    }
    // The map holds raw pointers, so destroying it alone would leak the packs; erase frees them.
    while (!m_readBuffers.empty()) {
        erase(m_readBuffers.begin());
    }
    spdlog::info("CDealHtaFrame0002Thread thread destroyed");
}

// The sum wraps at 256: bytes 0xF0 and 0x20 give 0x10. A null pointer or a length of 0 gives 0.
uint8_t CDealHtaFrame0002Thread::checkByte(const uint8_t* bytes, int length)
{
    uint8_t sum = 0;
    for (int i = 0; bytes != nullptr && i < length; ++i) {
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    return sum;
}

// Main, sub and grand frame go to bits 40, 32 and 24, the serial to bits 0 to 15. Header bytes 02
// 09 00 05 00 give 0x20900000005.
uint64_t CDealHtaFrame0002Thread::keyWord(const uint8_t* packHeader)
{
    return (static_cast<uint64_t>(packHeader[0]) << 40) | (static_cast<uint64_t>(packHeader[1]) << 32) |
           (static_cast<uint64_t>(packHeader[2]) << 24) | le16(packHeader + 3);
}

size_t CDealHtaFrame0002Thread::pendingPacks(uint64_t key) const
{
    auto it = m_readBuffers.find(key);
    return it == m_readBuffers.end() ? 0 : it->second.packs.size();
}

// Matches the new and new[] in check. Null is accepted because preProcess also calls this when no
// pack was copied.
void CDealHtaFrame0002Thread::release(SPackData* pack)
{
    if (pack != nullptr) {
        delete[] pack->pPackData;
        delete pack;
    }
}

// Takes each length off before the pack is freed, so m_pendingBytes stays the sum over all held
// packs. The iterator is invalid afterwards; loops fetch the next one first.
void CDealHtaFrame0002Thread::erase(std::map<uint64_t, SPending>::iterator it)
{
    for (SPackData* pack : it->second.packs) {
        m_pendingBytes -= static_cast<uint64_t>(pack->length);
        release(pack);
    }
    m_readBuffers.erase(it);
}

// CMiravoBase fills in only the bytes of an answer, so the connection of the request is copied
// over to lead it back to its host.
void CDealHtaFrame0002Thread::copyConnection(const _stFrameWrapper& from, _stFrameWrapper& to)
{
    to.fd = from.fd;
    std::memcpy(to.peer, from.peer, sizeof(to.peer));
    to.channelType = from.channelType;
    to.source = from.source;
}

// Works in steps: passed means that sum, size and mode hold, wellFormed that the length fits too.
// Only then is pack set, and the caller owns it.
CDealHtaFrame0002Thread::SChecked CDealHtaFrame0002Thread::check(const _stFrameWrapper& frame, const char* path)
{
    SChecked result;
    refreshDeviceModel();
    const int64_t n = frame.bufferSize;
    const uint8_t* bytes = frame.data;
    if (bytes == nullptr || n < 1) {
        return result;
    }
    const uint8_t cb = bytes[n - 1];
    const uint8_t sum = checkByte(bytes, static_cast<int>(n - 1));
    spdlog::debug("{}/{} buffersize {} cb {} checkbyte {}", m_className, path, n, cb, sum);
    if (cb != sum) {
        spdlog::error("CDealHtaFrame0002Thread cb != checkbyte");
        return result;
    }
    // 33 is 16 bytes of host header, 16 of pack header and the sum. The fixed offsets read below
    // lie inside the frame only from this size on.
    if (n < kMinFrameSize) {
        return result;
    }
    result.mode = le16(bytes + 14);
    if (result.mode != 1 && result.mode != 2) {
        return result;
    }
    result.passed = true;
    const uint16_t length = le16(bytes + kHostHeader + 12);
    spdlog::debug("{}/{} pPackData length {} ", m_className, path, length);
    // 17 is the host header plus the sum byte: a frame of 43 bytes must state 26, a header of 16
    // and a slice of 10. The match also keeps the copy below inside the frame, ending just before
    // the sum.
    result.wellFormed = n - 17 == length;
    if (result.wellFormed) {
        result.pack = new SPackData;
        result.pack->pPackData = new char[length];
        std::memcpy(result.pack->pPackData, bytes + kHostHeader, length);
        result.pack->length = length;
    }
    return result;
}

void CDealHtaFrame0002Thread::send(std::vector<FrameWrapperPtr>& answers)
{
    // The frames of the answer are ready together: each but the last says
    // that more of it follows.
    FrameWrapperPtr previous;
    for (auto& answer : answers) {
        if (!answer) {
            continue;
        }
        if (previous) {
            previous->moreOfAnswer = true;
        }
        previous = answer;
    }
    // A second pass, so that every moreOfAnswer is set before the sink gets the first frame.
    for (auto& answer : answers) {
        if (!answer) {
            continue;
        }
        answer->priority = kAnswerPriority;
        if (m_sink) {
            m_sink(answer);
        }
    }
}

void CDealHtaFrame0002Thread::setFrameWrapper(std::shared_ptr<_stFrameWrapper> frame)
{
    if (!frame) {
        return;
    }
    // No answers means that the worker still has to handle the frame. An operation let through
    // here must therefore answer, or it would run twice; those that preBufferReceived takes are
    // all Sync or Data.
    std::vector<FrameWrapperPtr> answers = preProcess(frame);
    if (!answers.empty()) {
        if (frame->source) {
            frame->source->markSeen();
        }
        send(answers);
        return;
    }
    m_scheduler.admit(std::move(frame));
}

uint64_t CDealHtaFrame0002Thread::sourceBytes(const _stFrameWrapper& frame)
{
    // The local pointer keeps the source alive during the call below.
    std::shared_ptr<CRequestSource> source = frame.source ? frame.source : requestsources::find(frame);
    return m_scheduler.sourceBytes(source.get());
}

std::vector<FrameWrapperPtr> CDealHtaFrame0002Thread::preProcess(std::shared_ptr<_stFrameWrapper> frame)
{
    std::vector<FrameWrapperPtr> answers;
    if (!frame || frame->bufferSize >= kFastPathLimit) {
        return answers;
    }
    SChecked checked = check(*frame, "preProcess");
    if (!checked.passed) {
        return answers;
    }
    const uint8_t* head = frame->data + kHostHeader;
    const uint16_t count = le16(head + 8);
    const uint16_t index = le16(head + 10);
    // Only a request that is complete in one pack can run here, since joining packs needs the
    // worker's m_readBuffers.
    if (checked.pack != nullptr && count == 1 && index == 0) {
        if (CMiravoBase* base = CMiravoBase::getInstance()) {
            answers = base->preBufferReceived(checked.pack, frame);
        }
        for (auto& answer : answers) {
            copyConnection(*frame, *answer);
        }
        spdlog::debug("{}/{} preBufferReceived rets {}", m_className, "preProcess", answers.size());
    }
    release(checked.pack);
    if (answers.empty() && checked.mode == 2) {
        spdlog::debug("CDealHtaFrame0002Thread::process checked {}, index {}, total count {}", checked.wellFormed,
                      index, count);
    }
    return answers;
}

void CDealHtaFrame0002Thread::Deal()
{
    // Wakes now and then to drop requests whose packs stopped coming.
    std::optional<CRequestScheduler::Clock::time_point> deadline;
    // With nothing pending there is nothing to time out, so no deadline is set and the worker need
    // not wake each second.
    if (!m_readBuffers.empty()) {
        deadline = CRequestScheduler::Clock::now() + std::chrono::seconds(1);
    }
    CRequestScheduler::STaken taken = m_scheduler.take([this] { return !isRunning(); }, deadline);
    if (!isRunning()) {
        // A frame taken as the stop came still counts as dropped.
        m_droppedRequests += taken ? 1 : 0;
        m_scheduler.done(taken);
        return;
    }
    if (!taken) {
        dropIdle(requestsources::now());
        return;
    }
    m_curFrame = taken.frame;
    m_curSource = taken.source;
    std::vector<FrameWrapperPtr> answers = process();
    m_curFrame.reset();
    m_curSource.reset();
    send(answers);
    // Last, so that the frame counts as in work for its source until its answers have been sent.
    m_scheduler.done(taken);
}

// The worker sleeps inside m_scheduler.take, so waking it has to go through the scheduler.
void CDealHtaFrame0002Thread::wake() { m_scheduler.wake(); }

// Runs a frame that did not come from m_scheduler.take; the answers go back to the caller and are
// not sent.
std::vector<FrameWrapperPtr> CDealHtaFrame0002Thread::process(std::shared_ptr<_stFrameWrapper> frame)
{
    m_curFrame = std::move(frame);
    m_curSource = m_curFrame ? CRequestScheduler::sourceOf(*m_curFrame) : nullptr;
    std::vector<FrameWrapperPtr> answers = process();
    m_curFrame.reset();
    m_curSource.reset();
    return answers;
}

std::vector<FrameWrapperPtr> CDealHtaFrame0002Thread::process()
{
    std::vector<FrameWrapperPtr> answers;
    if (!m_curFrame) {
        return answers;
    }
    _stFrameWrapper& frame = *m_curFrame;
    const Clock::time_point now = requestsources::now();
    if (frame.readAt == Clock::time_point{}) {
        // Not handed in by an intake: read now.
        frame.readAt = now;
        frame.heldAtRead = m_curSource ? m_curSource->heldTime(now) : Clock::duration{};
    }
    // Before the pack is filed: a pack that comes after the time-out finds its old request gone
    // and starts a new one.
    dropIdle(now);
    SChecked checked = check(frame, "process");
    if (!checked.passed) {
        return answers;
    }
    const uint8_t* head = frame.data + kHostHeader;
    const uint64_t key = keyWord(head);
    const uint16_t count = le16(head + 8);
    const uint16_t index = le16(head + 10);
    // A pack's acknowledgement; with a reason, the request's refusal.
    auto acknowledge = [&](int result, std::string reason) {
        if (!reason.empty()) {
            CMiravoBase::SRequest refused;
            refused.main = static_cast<signed char>(head[0]);
            refused.sub = static_cast<signed char>(head[1]);
            refused.grand = static_cast<signed char>(head[2]);
            refused.serial = le16(head + 3);
            refused.frame = m_curFrame;
            requestnote::begin();
            requestnote::refuse(std::move(reason));
            requestrecord::record(refused, result, Clock::now());
        }
        auto answer = CMiravoBase::getInstance() == nullptr
                          ? nullptr
                          : CMiravoBase::getInstance()->DoSimpleSyncAnswer(head[0], head[1], head[2],
                                                                           le16(head + 3), result);
        if (answer) {
            copyConnection(frame, *answer);
            answers.push_back(std::move(answer));
        }
    };

    // The last pack of an upload ends every partly received transfer.
    if ((key & kPurgeTrigger) == kPurgeTrigger) {
        // Runs before this pack is filed, because its own key matches kPurgeMatch too and it would
        // be erased with the others.
        for (auto it = m_readBuffers.begin(); it != m_readBuffers.end();) {
            auto next = std::next(it);
            if ((it->first & kPurgeMatch) == kPurgeMatch) {
                erase(it);
            }
            it = next;
        }
    }

    if (checked.pack != nullptr) {
        // The first pack of a key creates the entry. From here on the entry owns the pack, and
        // erase is what frees it.
        SPending& pending = m_readBuffers[key];
        pending.packs.push_back(checked.pack);
        pending.last = CRequestScheduler::SRead{frame.readAt, frame.heldAtRead};
        pending.source = m_curSource;
        m_pendingBytes += static_cast<uint64_t>(checked.pack->length);
        // The pack with the highest index closes the request: of 3 packs, index 2. In 32 bits an
        // index of 65535 gives 65536 and cannot match a count of 0.
        if (static_cast<uint32_t>(index) + 1 == static_cast<uint32_t>(count)) {
            spdlog::debug("m_readBuffers[keyWord].size() = {}, pReadHead->sumPackCount = {}", pending.packs.size(),
                          count);
            auto it = m_readBuffers.find(key);
            if (pending.packs.size() != count) {
                // Read before erase, since pending refers to the entry that goes away. If packs 0
                // and 2 of 3 arrived, 2 is not 3 and the host gets -2.
                const size_t received = pending.packs.size();
                erase(it);
                acknowledge(-2, fmt::format("{} of its {} packs received", received, count));
                return answers;
            }
            if (CMiravoBase* base = CMiravoBase::getInstance()) {
                answers = base->bufferReceived(pending.packs, m_curFrame);
            }
            erase(it);
            for (auto& answer : answers) {
                copyConnection(frame, *answer);
            }
            return answers;
        }
        if (m_readBuffers.size() > kMaxPending || m_pendingBytes > m_maxPendingBytes) {
            // May erase this very request when it alone passes the byte bound, so pending must not
            // be used after this call.
            dropIdlest(key);
            if (checked.mode == 1 && m_readBuffers.find(key) == m_readBuffers.end()) {
                // Dropped alone for its size: it cannot complete as sent.
                acknowledge(-2, "dropped for its size: its packs pass the bound of pending requests");
                return answers;
            }
        }
    }

    if (checked.mode == 1) {
        acknowledge(checked.pack != nullptr ? 0 : -1, checked.pack != nullptr ? "" : "its pack is not well formed");
    } else {
        spdlog::debug("CDealHtaFrame0002Thread::process checked {}, index {}, total count {}", checked.wellFormed,
                      index, count);
    }
    return answers;
}

// Time since the last pack of the request, up to the next frame of the same source: the one in
// work, else the first queued, else now.
CDealHtaFrame0002Thread::Clock::duration CDealHtaFrame0002Thread::silence(const SPending& pending,
                                                                        Clock::time_point now)
{
    const CRequestSource* source = pending.source.get();
    if (source == nullptr) {
        return now - pending.last.at;
    }
    // The frames of its source read before the next one waiting were no
    // pack of it: the host was silent on it until then.
    std::optional<CRequestScheduler::SRead> next;
    if (m_curFrame && m_curSource.get() == source) {
        next = CRequestScheduler::SRead{m_curFrame->readAt, m_curFrame->heldAtRead};
    } else {
        next = m_scheduler.firstQueued(source);
    }
    if (!next) {
        next = CRequestScheduler::SRead{now, source->heldTime(now)};
    }
    // A last pack read at 10 s with 2 s held and a next frame at 45 s with 12 s held give 35 - 10
    // = 25 s, which is below the time-out.
    return (next->at - pending.last.at) - (next->held - pending.last.held);
}

void CDealHtaFrame0002Thread::dropIdle(Clock::time_point now)
{
    for (auto it = m_readBuffers.begin(); it != m_readBuffers.end();) {
        auto next = std::next(it);
        if (silence(it->second, now) >= kPendingTimeout) {
            spdlog::warn("{}/{} request 0x{:011x} dropped: no pack for {} s, {} packs held", m_className, "dropIdle",
                         it->first, kPendingTimeout.count(), it->second.packs.size());
            erase(it);
        }
        it = next;
    }
}

// Each pass erases one request and then tests both bounds again, so it ends when they hold or
// nothing more may go.
void CDealHtaFrame0002Thread::dropIdlest(uint64_t keep)
{
    for (;;) {
        const bool tooMany = m_readBuffers.size() > kMaxPending;
        if (!tooMany && m_pendingBytes <= m_maxPendingBytes) {
            return;
        }
        // The request on which its host has been silent longest, by the
        // measure of the time-out.
        const Clock::time_point now = requestsources::now();
        auto idlest = m_readBuffers.end();
        Clock::duration longest{};
        for (auto it = m_readBuffers.begin(); it != m_readBuffers.end(); ++it) {
            if (it->first == keep) {
                continue;
            }
            const Clock::duration silent = silence(it->second, now);
            // The first candidate is taken whatever its silence, so one is found even if all are
            // at zero. On a tie the lower key goes.
            if (idlest == m_readBuffers.end() || silent > longest) {
                idlest = it;
                longest = silent;
            }
        }
        if (idlest == m_readBuffers.end()) {
            // Only keep is left. It is given up for its bytes, never for the number of requests.
            idlest = m_readBuffers.find(keep);
            if (tooMany || idlest == m_readBuffers.end()) {
                return;
            }
        }
        const std::string reason = tooMany ? fmt::format("{} requests", kMaxPending)
                                           : fmt::format("{} bytes", m_maxPendingBytes);
        spdlog::warn("{}/{} request 0x{:011x} dropped: more than {} pending, {} packs held", m_className, "dropIdlest",
                     idlest->first, reason, idlest->second.packs.size());
        erase(idlest);
    }
}
