#pragma once

#include <atomic>

class CDetectRcvThread;
class CArmToFrontPanelOnTimeThread;
class CSaveProjectThread;
class CDealHtaFrame0002Thread;
class CActivePushToHostThread;
class CDealNetWorkValidityThread;

// Owns the background worker threads.
class CThreadManager {
public:
    CThreadManager() = default;
    ~CThreadManager();
    CThreadManager(const CThreadManager&) = delete;
    CThreadManager& operator=(const CThreadManager&) = delete;

    void init();
    void startDealNetWorkValidityThread();
    void release() {}
    // Tells the request and push threads to end their passes; does not wait.
    void interrupt();

    // Other threads ask for these while init() runs on the loop thread:
    // each is published only once it is built and started.
    CDetectRcvThread* getDetectRcvThread() const { return m_pDetectRcvThread.load(); }
    CArmToFrontPanelOnTimeThread* getrmToFrontPanelOnTimeThread() const
    {
        return m_pArmToFrontPanelOnTimeThread.load();
    }
    CDealHtaFrame0002Thread* getDealHtaFrame0002Thread() const { return m_pDealHtaFrame0002Thread.load(); }
    CActivePushToHostThread* getActivePushToHostThread() const { return m_pActivePushToHostThread.load(); }
    CDealNetWorkValidityThread* getDealNetWorkValidityThread() const { return m_pDealNetWorkValidityThread.load(); }

private:
    std::atomic<CDetectRcvThread*> m_pDetectRcvThread{nullptr};
    std::atomic<CArmToFrontPanelOnTimeThread*> m_pArmToFrontPanelOnTimeThread{nullptr};
    std::atomic<CSaveProjectThread*> m_pSaveProjectThread{nullptr};
    std::atomic<CDealHtaFrame0002Thread*> m_pDealHtaFrame0002Thread{nullptr};
    std::atomic<CActivePushToHostThread*> m_pActivePushToHostThread{nullptr};
    std::atomic<CDealNetWorkValidityThread*> m_pDealNetWorkValidityThread{nullptr};
};
