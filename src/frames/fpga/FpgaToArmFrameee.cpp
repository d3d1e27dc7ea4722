#include "frames/fpga/FpgaToArmFrameee.h"

#include <cstring>
#include <mutex>

#include <spdlog/spdlog.h>

#include "core/CurrentInstance.h"
#include "core/XLogger.h"
#include "core/frameFactory.h"
#include "frames/output/DetectRcvThread.h"
#include "frames/output/Rtaframe59.h"
#include "hardware/CDeviceSimulator.h"

namespace {

constexpr uint8_t kCardFrameHeader[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
constexpr size_t kHeaderAt = 25;
constexpr size_t kReplyType = 37;
constexpr size_t kFpgaHeader = 16;

std::mutex g_loggerMutex;
std::function<CXLogger*()> g_loggerSource;

spdlog::logger* rcvLogger()
{
    std::lock_guard<std::mutex> lock(g_loggerMutex);
    CXLogger* logger = g_loggerSource ? g_loggerSource() : nullptr;
    return logger != nullptr ? logger->getLogger() : nullptr;
}

} // namespace

CFpgaToArmFrameee::CFpgaToArmFrameee(std::string className) : CFpgaToArmBaseFrame(std::move(className)) {}

void CFpgaToArmFrameee::setRcvLoggerSource(std::function<CXLogger*()> source)
{
    std::lock_guard<std::mutex> lock(g_loggerMutex);
    g_loggerSource = std::move(source);
}

CFpgaToArmFrameee::EKind CFpgaToArmFrameee::classify(const uint8_t* r, int64_t size)
{
    if (r == nullptr || size < static_cast<int64_t>(kMinReport)) {
        return EKind::Short;
    }
    const bool header = std::memcmp(r + kHeaderAt, kCardFrameHeader, sizeof(kCardFrameHeader)) == 0;
    if ((r[23] & 0x06) == 0x04 && r[kReplyType] == 0x08 && header) {
        return EKind::Detection;
    }
    if (r[kReplyType] == 0x59 && header) {
        return r[38] == 1 && r[39] == 1 ? EKind::ReadBack : EKind::ReadBackDropped;
    }
    return EKind::PassThrough;
}

void CFpgaToArmFrameee::setFrameWrapper(std::shared_ptr<_stFrameWrapper> wrapper)
{
    CFpgaToArmBaseFrame::setFrameWrapper(wrapper);
    if (!wrapper) {
        return;
    }
    switch (classify(wrapper->data, wrapper->bufferSize)) {
    case EKind::Detection:
        // Held for the call: the thread cannot end under it.
        if (!currentinstance::use<CDetectRcvThread>(
                [&](CDetectRcvThread& thread) { thread.setFrameWrapper(wrapper); })) {
            spdlog::warn("CFpgaToArmFrameee/process getDetectRcvThread null");
        }
        break;
    case EKind::ReadBack:
        CRtaframe59::getInstance()->setFrameWrapper(wrapper);
        break;
    default:
        break;
    }
}

FrameList CFpgaToArmFrameee::process()
{
    const std::shared_ptr<_stFrameWrapper> wrapper = m_frameWrapper;
    if (!wrapper) {
        return {};
    }
    switch (classify(wrapper->data, wrapper->bufferSize)) {
    case EKind::Short:
        spdlog::warn("{}/{} report of {} bytes, under {}: dropped", m_name, "process", wrapper->bufferSize,
                     kMinReport);
        return {};
    case EKind::Detection:
        if (!currentinstance::use<CDetectRcvThread>([](CDetectRcvThread& thread) { thread.process(); })) {
            spdlog::warn("CFpgaToArmFrameee/process getDetectRcvThread null");
        }
        return {};
    case EKind::ReadBack:
        CRtaframe59::getInstance()->process();
        return {};
    case EKind::ReadBackDropped:
        return {};
    case EKind::PassThrough:
        break;
    }
    // One copy of the route, taken whole under its lock.
    const tagSFrameRoute route = CDeviceSimulator::m_helper.getTransparentRcvRoute();
    if (route.channelType == 0) {
        return {};
    }
    auto answer = std::make_shared<_stFrameWrapper>();
    answer->setData(wrapper->data + kFpgaHeader, wrapper->bufferSize - static_cast<int64_t>(kFpgaHeader));
    route.applyTo(*answer);
    answer->priority = 4;
    return {answer};
}

void CFpgaToArmFrameee::frame08Received(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (!wrapper || classify(wrapper->data, wrapper->bufferSize) == EKind::Short) {
        return;
    }
    auto copy = std::make_shared<tagSParseF2ARcvFrameEE>(wrapper->data,
                                                         static_cast<uint16_t>(wrapper->bufferSize & 0xFFFF));
    const uint8_t* r = copy->data();
    const tagSBoardKey key{static_cast<uint16_t>(r[1] | (r[2] << 8)), r[6]};
    const auto port = static_cast<uint16_t>(r[21] | (r[22] << 8));
    const int valid = r[23] & 0x01;
    if (spdlog::logger* logger = rcvLogger()) {
        logger->debug("CFpgaToArmFrameee/{} frame valid {} board {} portIndex {}", "frame08Received", valid,
                      key.toString(), port);
        CXLogger::logRows(*logger, r, copy->length());
    }
    if (valid == 0) {
        printStatics(key, port);
        m_frames[key][port].clear();
    } else {
        m_frames[key][port].push_back(std::move(copy));
    }
}

void CFpgaToArmFrameee::printStatics(const tagSBoardKey& key, int portIdx)
{
    const auto port = static_cast<uint16_t>(portIdx);
    const auto& copies = m_frames[key][port];
    spdlog::logger* logger = rcvLogger();
    if (copies.empty()) {
        if (logger != nullptr) {
            logger->warn("{}/{} no cards detected: {} portIdx: {} ", "CFpgaToArmFrameee", "printStatics",
                         key.toString(), portIdx);
        }
        return;
    }
    std::string label;
    for (const auto& copy : copies) {
        label += fmt::format("t-{} ", copy->headerByte(2));
    }
    std::string text = fmt::format("     detect rcvcard:  port {} cards {} ", portIdx, copies.size()) + label + "\n";
    const bool fresh = recordDetectStatics(m_detectStatics, key, port, label);
    if (logger != nullptr) {
        logger->debug("{} {} \n {}", "CFpgaToArmFrameee", "printStatics", text);
        if (fresh) {
            dumpDetectStatics(*logger, m_detectStatics, "------------------cards detail--------------------");
        }
    }
}

BEXON_REGISTER_FRAME(CFpgaToArmFrameee)

extern const int g_frameLink_fpgaToArmFrameee;
const int g_frameLink_fpgaToArmFrameee = 1;
