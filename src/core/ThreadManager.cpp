/*
 * Creates the service's worker threads, starts some of them at once, and deletes them all in its
 * destructor. init() comes first, then startDealNetWorkValidityThread(), which starts a thread
 * that init() only creates.
 */
#include "core/ThreadManager.h"

#include "core/ArmToFrontPanelOnTimeThread.h"
#include "core/DealNetWorkValidityThread.h"
#include "frames/output/DetectRcvThread.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CDealHtaFrame0002Thread.h"
#include "miravo/CMiravoBase.h"
#include "storage/CSaveProjectThread.h"

void CThreadManager::init()
{
    // A null pointer means not created yet, so a repeated init() neither makes nor starts a second
    // thread.
    if (m_pActivePushToHostThread == nullptr) {
        m_pActivePushToHostThread = new CActivePushToHostThread();
        m_pActivePushToHostThread->Start();
    }
    if (m_pDetectRcvThread == nullptr) {
        m_pDetectRcvThread = new CDetectRcvThread();
    }
    if (m_pSaveProjectThread == nullptr) {
        m_pSaveProjectThread = new CSaveProjectThread();
        m_pSaveProjectThread->Start();
    }
    if (m_pArmToFrontPanelOnTimeThread == nullptr) {
        m_pArmToFrontPanelOnTimeThread = new CArmToFrontPanelOnTimeThread();
    }
    if (m_pDealHtaFrame0002Thread == nullptr) {
        m_pDealHtaFrame0002Thread = new CDealHtaFrame0002Thread();
        m_pDealHtaFrame0002Thread->Start();
    }
    if (m_pDealNetWorkValidityThread == nullptr) {
        m_pDealNetWorkValidityThread = new CDealNetWorkValidityThread();
    }
    // Last, once all the thread objects exist; a repeated init() reports it again.
    CMiravoBase::getInstance()->InitFinished(1);
}

void CThreadManager::startDealNetWorkValidityThread()
{
    // Before init() there is nothing to start, and the call does nothing.
    if (m_pDealNetWorkValidityThread != nullptr) {
        m_pDealNetWorkValidityThread->Start();
    }
}

CThreadManager::~CThreadManager()
{
    // Deleting a null pointer does nothing, so this also holds when init() never ran and the
    // pointers are null.
    delete m_pDetectRcvThread;
    m_pDetectRcvThread = nullptr;
    delete m_pArmToFrontPanelOnTimeThread;
    m_pArmToFrontPanelOnTimeThread = nullptr;
    delete m_pSaveProjectThread;
    m_pSaveProjectThread = nullptr;
    delete m_pDealHtaFrame0002Thread;
    m_pDealHtaFrame0002Thread = nullptr;
    delete m_pActivePushToHostThread;
    m_pActivePushToHostThread = nullptr;
    delete m_pDealNetWorkValidityThread;
    m_pDealNetWorkValidityThread = nullptr;
}
