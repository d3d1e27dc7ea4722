#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/frameWrapper.h"

class CBaseFrame;

// Runs frames through the cached frame object of their class.
class CAbstractParser {
public:
    CAbstractParser() = default;
    virtual ~CAbstractParser() = default;
    CAbstractParser(const CAbstractParser&) = delete;
    CAbstractParser& operator=(const CAbstractParser&) = delete;

    virtual void setInputFrame(std::shared_ptr<_stFrameWrapper> wrapper);
    std::shared_ptr<CBaseFrame> getBaseFrame(const std::shared_ptr<_stFrameWrapper>& wrapper);

private:
    // One frame at a time per parser: frames come from the loop and the UDP thread.
    std::recursive_mutex m_runMutex;
    std::map<std::string, std::shared_ptr<CBaseFrame>> m_frames;
};

class CHtaParser : public CAbstractParser {
public:
    ~CHtaParser() override;
    void setInputFrame(std::shared_ptr<_stFrameWrapper> wrapper) override;

    static CHtaParser* getInstance();
    static void releaseInstance();

private:
    static CHtaParser* m_pInstance;
};

class CFtaParser : public CAbstractParser {
public:
    void setInputFrame(std::shared_ptr<_stFrameWrapper> wrapper) override;

    static CFtaParser* getInstance();
    static void releaseInstance();

private:
    static CFtaParser* m_pInstance;
};
