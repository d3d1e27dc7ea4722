#include "core/parser.h"

#include <spdlog/spdlog.h>

#include "core/baseFrame.h"
#include "core/frameFactory.h"

std::shared_ptr<CBaseFrame> CAbstractParser::getBaseFrame(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    std::string name = CBaseFrameFactory::frameCls(wrapper);
    std::shared_ptr<CBaseFrame> frame;
    auto it = m_frames.find(name);
    if (it != m_frames.end()) {
        frame = it->second;
    } else {
        // Named once: a frame that is not understood costs one line.
        frame = CBaseFrameFactory::createFrame(name);
        if (frame) {
            m_frames[name] = frame;
        }
    }
    if (!frame) {
        spdlog::error("Failed to create frame: {}", name);
    }
    return frame;
}

void CAbstractParser::setInputFrame(std::shared_ptr<_stFrameWrapper> wrapper)
{
    std::lock_guard<std::recursive_mutex> lock(m_runMutex);
    std::shared_ptr<CBaseFrame> frame = getBaseFrame(wrapper);
    if (!frame) {
        return;
    }
    try {
        frame->setFrameWrapper(wrapper);
        if (!frame->isReady() || !frame->isComplete()) {
            return;
        }
        FrameList answers = frame->process();
        for (auto& answer : answers) {
            if (!answer) {
                continue;
            }
            answer->priority = 4;
            frame->response(answer);
        }
    } catch (const std::exception& e) {
        spdlog::error("{} failed: {}", frame->getClassName(), e.what());
    }
}

CHtaParser* CHtaParser::m_pInstance = nullptr;
CFtaParser* CFtaParser::m_pInstance = nullptr;

namespace {
std::mutex g_parserMutex;
}

CHtaParser::~CHtaParser() { spdlog::info("~CHtaParser"); }

void CHtaParser::setInputFrame(std::shared_ptr<_stFrameWrapper> wrapper)
{
    CAbstractParser::setInputFrame(std::move(wrapper));
}

CHtaParser* CHtaParser::getInstance()
{
    std::lock_guard<std::mutex> lock(g_parserMutex);
    if (m_pInstance == nullptr) {
        m_pInstance = new CHtaParser();
    }
    return m_pInstance;
}

void CHtaParser::releaseInstance()
{
    std::lock_guard<std::mutex> lock(g_parserMutex);
    delete m_pInstance;
    m_pInstance = nullptr;
}

void CFtaParser::setInputFrame(std::shared_ptr<_stFrameWrapper> wrapper)
{
    CAbstractParser::setInputFrame(std::move(wrapper));
}

CFtaParser* CFtaParser::getInstance()
{
    std::lock_guard<std::mutex> lock(g_parserMutex);
    if (m_pInstance == nullptr) {
        m_pInstance = new CFtaParser();
    }
    return m_pInstance;
}

void CFtaParser::releaseInstance()
{
    std::lock_guard<std::mutex> lock(g_parserMutex);
    delete m_pInstance;
    m_pInstance = nullptr;
}
