#include "service/ThreadManager.h"

#include "core/CurrentInstance.h"

#include "service/ArmToFrontPanelOnTimeThread.h"
#include "service/DealNetWorkValidityThread.h"
#include "frames/output/DetectRcvThread.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CDealHtaFrame0002Thread.h"
#include "miravo/CMiravoBase.h"
#include "service/CSaveProjectThread.h"

namespace {

// Builds (and starts) the thread once, then publishes it.
template <typename T>
void createOnce(std::atomic<T*>& slot, bool start)
{
    if (slot.load() != nullptr) {
        return;
    }
    T* thread = new T();
    if (start) {
        thread->Start();
    }
    slot.store(thread);
    currentinstance::publish(thread);
}

// Unpublishes the thread first, then ends it.
template <typename T>
void destroy(std::atomic<T*>& slot)
{
    T* thread = slot.exchange(nullptr);
    currentinstance::withdraw(thread);
    delete thread;
}

}  // namespace

void CThreadManager::init()
{
    createOnce(m_pActivePushToHostThread, true);
    createOnce(m_pDetectRcvThread, false);
    createOnce(m_pSaveProjectThread, true);
    createOnce(m_pArmToFrontPanelOnTimeThread, false);
    createOnce(m_pDealHtaFrame0002Thread, true);
    createOnce(m_pDealNetWorkValidityThread, false);
    CMiravoBase::getInstance()->InitFinished(1);
}

void CThreadManager::startDealNetWorkValidityThread()
{
    if (CDealNetWorkValidityThread* thread = m_pDealNetWorkValidityThread.load()) {
        thread->Start();
    }
}

void CThreadManager::interrupt()
{
    if (CDealHtaFrame0002Thread* requests = m_pDealHtaFrame0002Thread.load()) {
        requests->SetExit();
    }
    if (CActivePushToHostThread* push = m_pActivePushToHostThread.load()) {
        push->SetExit();
    }
}

CThreadManager::~CThreadManager()
{
    destroy(m_pDetectRcvThread);
    destroy(m_pArmToFrontPanelOnTimeThread);
    destroy(m_pSaveProjectThread);
    destroy(m_pDealHtaFrame0002Thread);
    destroy(m_pDealNetWorkValidityThread);
    // Last: the threads above may still queue notifications on it.
    destroy(m_pActivePushToHostThread);
}
