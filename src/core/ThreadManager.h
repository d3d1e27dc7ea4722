#pragma once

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

    CDetectRcvThread* getDetectRcvThread() const { return m_pDetectRcvThread; }
    CArmToFrontPanelOnTimeThread* getrmToFrontPanelOnTimeThread() const { return m_pArmToFrontPanelOnTimeThread; }
    CDealHtaFrame0002Thread* getDealHtaFrame0002Thread() const { return m_pDealHtaFrame0002Thread; }
    CActivePushToHostThread* getActivePushToHostThread() const { return m_pActivePushToHostThread; }

private:
    CDetectRcvThread* m_pDetectRcvThread = nullptr;
    CArmToFrontPanelOnTimeThread* m_pArmToFrontPanelOnTimeThread = nullptr;
    CSaveProjectThread* m_pSaveProjectThread = nullptr;
    CDealHtaFrame0002Thread* m_pDealHtaFrame0002Thread = nullptr;
    CActivePushToHostThread* m_pActivePushToHostThread = nullptr;
    CDealNetWorkValidityThread* m_pDealNetWorkValidityThread = nullptr;
};
