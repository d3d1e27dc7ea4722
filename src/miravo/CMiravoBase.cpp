#include "miravo/CMiravoBase.h"

#include <mutex>

namespace {
std::mutex g_instanceMutex;
}

CMiravoBase::CMiravoBase() : m_buffer(64 * 1024), m_helper(std::make_unique<CMiravoHelper>()) {}

CMiravoBase* CMiravoBase::getInstance()
{
    static CMiravoBase* instance = nullptr;
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (instance == nullptr) {
        instance = new CMiravoBase();
    }
    return instance;
}

void CMiravoBase::InitFinished(int stage) { m_helper->InitFinished(stage); }
