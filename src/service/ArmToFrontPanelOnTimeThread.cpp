#include "service/ArmToFrontPanelOnTimeThread.h"

#include <chrono>

#include "service/CenterManager.h"
#include "service/DataManager.h"
#include "frames/fpga/ArmToFrontFrame.h"

namespace {
void onTimeThreadFn(void* arg)
{
    if (arg != nullptr) {
        static_cast<CArmToFrontPanelOnTimeThread*>(arg)->onTimeSend();
    }
}
}  // namespace

CArmToFrontPanelOnTimeThread::CArmToFrontPanelOnTimeThread()
    : m_frame(std::make_unique<CArmToFrontFrame0001>("CArmToFrontFrame0001"))
{
    setWork(onTimeThreadFn, this);
}

CArmToFrontPanelOnTimeThread::~CArmToFrontPanelOnTimeThread() { Stop(); }

void CArmToFrontPanelOnTimeThread::wake() { wakeWaiter(m_mutex, m_cond); }

void CArmToFrontPanelOnTimeThread::onTimeSend()
{
    auto wrapper = std::make_shared<_stFrameWrapper>();
    std::vector<uint8_t> zero(CArmToFrontFrame0001::kRoom, 0);
    wrapper->setData(zero.data(), static_cast<int64_t>(zero.size()));
    m_frame->WriteData2FrontPanleBuffer(wrapper);
    CCenterManager::getInstance()->getDataManager()->setOutputFrame(wrapper);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait_for(lock, std::chrono::seconds(1), [this] { return !isRunning(); });
}
