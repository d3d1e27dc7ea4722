#include "service/DataManager.h"

#include <spdlog/spdlog.h>

#include "core/parser.h"
#include "frames/output/OutputManager.h"
#include "hardware/CDeviceSimulator.h"

CDataManager::CDataManager() : m_created(std::chrono::steady_clock::now()) {}

CDataManager::~CDataManager() { releaseParser(); }

CAbstractParser* CDataManager::getParser(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (!wrapper) {
        return nullptr;
    }
    switch (wrapper->channelType) {
    case FrameChannelType_HTA_LAN:
    case FrameChannelType_HTA_USB:
    case FrameChannelType_HTA_RS232:
    case FrameChannelType_FATA_RS232:
        return CHtaParser::getInstance();
    case FrameChannelType_FTA_SPI:
    case FrameChannelType_FTA_LAN:
        return CFtaParser::getInstance();
    default:
        return nullptr;
    }
}

void CDataManager::setInputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (!wrapper) {
        spdlog::error("CDataManager/setInputFrame empty frame dropped");
        return;
    }
    if (CAbstractParser* parser = getParser(wrapper)) {
        parser->setInputFrame(wrapper);
    }
}

void CDataManager::setOutputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (!wrapper) {
        return;
    }
    setOutputFrame(std::shared_ptr<COutputBaseFrame>(std::make_shared<COutputRawFrame>(wrapper)));
}

void CDataManager::setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) { queueOutputFrame(frame); }

bool CDataManager::queueOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame)
{
    if (!frame) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_outputManager == nullptr) {
        spdlog::debug("CDataManager/setOutputFrame no output manager, frame dropped: {}", frame->toString());
        return false;
    }
    return m_outputManager->setOutputBaseFrame(frame);
}

void CDataManager::setOutputManager(COutputManager* manager)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outputManager = manager;
}

uint64_t CDataManager::getTimeStamp() const
{
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_created);
    return static_cast<uint64_t>(ns.count()) / 1000;
}

CDeviceSimulator* CDataManager::getSimulator(int kind)
{
    return kind == 0 ? CDeviceSimulator::getInstance() : nullptr;
}

void CDataManager::releaseParser()
{
    CHtaParser::releaseInstance();
    CFtaParser::releaseInstance();
}
