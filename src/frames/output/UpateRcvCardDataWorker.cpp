#include "frames/output/UpateRcvCardDataWorker.h"

#include <algorithm>
#include <cstring>

#include "core/FrameRoute.h"

namespace {

constexpr uint16_t kBlockStart = 16;

uint32_t fieldValue(const uint8_t* block, const tagSCompare& field)
{
    uint32_t value = 0;
    for (uint16_t i = 0; i < field.count && i < 4; ++i) {
        const uint32_t byte = block[field.offset + i];
        value = field.byteOrder == 0 ? value | (byte << (8 * i)) : (value << 8) | byte;
    }
    return value;
}

bool changed(const tagSCompare& field, uint32_t before, uint32_t after)
{
    if (field.mode == 1) {
        return before != after;
    }
    return static_cast<uint32_t>(after - before) > field.threshold;
}

} // namespace

CUpateRcvCardDataWorker* CUpateRcvCardDataWorker::getInstance()
{
    static CUpateRcvCardDataWorker instance;
    return &instance;
}

CUpateRcvCardDataWorker::CUpateRcvCardDataWorker()
{
    CTimerThread::m_name = "CUpateRcvCardDataWorker";
    CreateMonitorParam();
    startLoop();
}

CUpateRcvCardDataWorker::~CUpateRcvCardDataWorker() { stopLoop(); }

void CUpateRcvCardDataWorker::CreateMonitorParam()
{
    std::vector<tagSCompare> table;
    table.push_back({27, 2, 0, static_cast<uint32_t>(m_firstFraction * 16), 0});
    table.push_back({29, 2, 0, static_cast<uint32_t>(m_secondFraction * 100), 0});
    table.push_back({65, 4, 0, 1, 0});
    table.push_back({149, 1, 0, 1, 0});
    std::lock_guard<std::mutex> lock(m_monitorMutex);
    m_monitors = std::move(table);
}

std::vector<tagSCompare> CUpateRcvCardDataWorker::monitorTable()
{
    std::lock_guard<std::mutex> lock(m_monitorMutex);
    return m_monitors;
}

void CUpateRcvCardDataWorker::SetAutoUpdateEnable(int enable)
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_autoUpdate = enable;
}

void CUpateRcvCardDataWorker::SetAllRcvCardChange(int changedAll)
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_allChanged = changedAll;
}

void CUpateRcvCardDataWorker::SetInterface(_eFrameChannelType channel, const tagSInterface& iface)
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_channel = channel;
    m_interface = iface;
}

bool CUpateRcvCardDataWorker::sameShape(const CardData& data) const
{
    if (data.size() != m_blocks.size()) {
        return false;
    }
    auto kept = m_blocks.begin();
    for (auto board = data.begin(); board != data.end(); ++board, ++kept) {
        if (board->second.size() != kept->second.size()) {
            return false;
        }
        auto keptPort = kept->second.begin();
        for (auto port = board->second.begin(); port != board->second.end(); ++port, ++keptPort) {
            if (port->second.size() != keptPort->second.size()) {
                return false;
            }
        }
    }
    return true;
}

void CUpateRcvCardDataWorker::resizeMarks(const CardData& data)
{
    m_marks.clear();
    for (const auto& [key, ports] : data) {
        for (const auto& [port, cards] : ports) {
            m_marks[key][port].assign(cards.size(), 0);
        }
    }
}

void CUpateRcvCardDataWorker::DataChangeVectorResize(const CardData& data)
{
    std::lock_guard<std::mutex> lock(m_changeMutex);
    resizeMarks(data);
}

void CUpateRcvCardDataWorker::SetRcvCardData(const CardData& data, const CardLengths& lengths)
{
    std::lock_guard<std::mutex> dataLock(m_dataMutex);
    // The new blocks as copies, a missing length or pointer counting as an
    // empty block.
    Blocks blocks;
    for (const auto& [key, ports] : data) {
        for (const auto& [port, cards] : ports) {
            auto& out = blocks[key][port];
            out.resize(cards.size());
            const std::vector<uint16_t>* sizes = nullptr;
            if (auto b = lengths.find(key); b != lengths.end()) {
                if (auto p = b->second.find(port); p != b->second.end()) {
                    sizes = &p->second;
                }
            }
            for (size_t c = 0; c < cards.size(); ++c) {
                if (cards[c] != nullptr && sizes != nullptr && c < sizes->size()) {
                    out[c].assign(cards[c], cards[c] + (*sizes)[c]);
                }
            }
        }
    }
    if (!sameShape(data)) {
        m_allChanged = 1;
        DataChangeVectorResize(data);
    } else if (m_autoUpdate != 0) {
        std::lock_guard<std::mutex> monitorLock(m_monitorMutex);
        std::lock_guard<std::mutex> changeLock(m_changeMutex);
        for (auto board = blocks.begin(), kept = m_blocks.begin(); board != blocks.end(); ++board, ++kept) {
            for (auto port = board->second.begin(), keptPort = kept->second.begin(); port != board->second.end();
                 ++port, ++keptPort) {
                std::vector<int>& marks = m_marks[board->first][port->first];
                marks.resize(port->second.size(), 0);
                for (size_t c = 0; c < port->second.size(); ++c) {
                    const std::vector<uint8_t>& now = port->second[c];
                    const std::vector<uint8_t>& before = keptPort->second[c];
                    for (const tagSCompare& field : m_monitors) {
                        const size_t end = static_cast<size_t>(field.offset) + field.count;
                        if (end >= now.size() || end >= before.size()) {
                            continue;
                        }
                        if (changed(field, fieldValue(before.data(), field), fieldValue(now.data(), field))) {
                            marks[c] = 1;
                            m_anyChanged = 1;
                        }
                    }
                }
            }
        }
        if ((m_anyChanged != 0 || m_allChanged != 0) && m_changeTimerId == 0) {
            m_changeTimerId = startTimer(kChangeDelayMs);
        }
        if (m_overtimeTimerId == 0) {
            m_overtimeTimerId = startTimer(kOvertimeMs);
        }
    }
    m_blocks = std::move(blocks);
}

std::shared_ptr<_stFrameWrapper> CUpateRcvCardDataWorker::GroupRcvCardFrame(_eFrameChannelType channel,
                                                                            const tagSInterface& iface,
                                                                            const uint8_t* data, uint16_t length)
{
    if (data == nullptr || length < kBlockStart) {
        return nullptr;
    }
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->setData(data + kBlockStart, length - kBlockStart);
    wrapper->channelType = channel;
    wrapper->fd = iface.fd;
    std::memcpy(wrapper->peer, iface.peer, sizeof(wrapper->peer));
    wrapper->source = iface.source;
    return wrapper;
}

void CUpateRcvCardDataWorker::send(const std::vector<uint8_t>& block, _eFrameChannelType channel,
                                   const tagSInterface& iface)
{
    const auto length = static_cast<uint16_t>(std::min<size_t>(block.size(), 0xFFFF));
    if (auto wrapper = GroupRcvCardFrame(channel, iface, block.data(), length)) {
        frameroute::sendFrame(wrapper);
    }
}

void CUpateRcvCardDataWorker::timerEvent(int id)
{
    if (id != 0 && id == m_changeTimerId) {
        SendChangeData();
    }
}

void CUpateRcvCardDataWorker::SendChangeData()
{
    std::lock_guard<std::mutex> dataLock(m_dataMutex);
    std::lock_guard<std::mutex> changeLock(m_changeMutex);
    if (m_allChanged != 0 || m_anyChanged != 0) {
        const bool all = m_allChanged != 0;
        for (const auto& [key, ports] : m_blocks) {
            for (const auto& [port, cards] : ports) {
                std::vector<int>& marks = m_marks[key][port];
                marks.resize(cards.size(), 0);
                for (size_t c = 0; c < cards.size(); ++c) {
                    if (all || marks[c] != 0) {
                        send(cards[c], m_channel, m_interface);
                        marks[c] = 0;
                    }
                }
            }
        }
    }
    m_allChanged = 0;
    m_anyChanged = 0;
}

void CUpateRcvCardDataWorker::ReadRcvCardData(_eFrameChannelType channel, const tagSInterface& iface)
{
    std::lock_guard<std::mutex> dataLock(m_dataMutex);
    std::lock_guard<std::mutex> changeLock(m_changeMutex);
    for (const auto& [key, ports] : m_blocks) {
        for (const auto& [port, cards] : ports) {
            std::vector<int>& marks = m_marks[key][port];
            marks.resize(cards.size(), 0);
            for (size_t c = 0; c < cards.size(); ++c) {
                send(cards[c], channel, iface);
                marks[c] = 0;
            }
        }
    }
    m_allChanged = 0;
    m_anyChanged = 0;
}

void ActivelyUpateData(void* worker)
{
    if (worker != nullptr) {
        static_cast<CUpateRcvCardDataWorker*>(worker)->SendChangeData();
    }
}

void UpateDataOvertime(void* worker)
{
    if (worker != nullptr) {
        auto* w = static_cast<CUpateRcvCardDataWorker*>(worker);
        w->SetAllRcvCardChange(1);
        w->SendChangeData();
    }
}
