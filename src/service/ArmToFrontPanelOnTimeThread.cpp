#include "service/ArmToFrontPanelOnTimeThread.h"

#include <chrono>
#include <thread>

#include "service/CenterManager.h"
#include "service/DataManager.h"
#include "frames/fpga/ArmToFrontFrame.h"

namespace {
void workerThreadFn(void* arg)
{
    if (arg != nullptr) {
        static_cast<CArmToFrontPanelOnTimeThread*>(arg)->onTimeSend();
    }
}
}  // namespace

CArmToFrontPanelOnTimeThread::CArmToFrontPanelOnTimeThread()
    : m_frame(std::make_unique<CArmToFrontFrame0001>("CArmToFrontFrame0001"))
{
    setWork(workerThreadFn, this);
}

CArmToFrontPanelOnTimeThread::~CArmToFrontPanelOnTimeThread() { Stop(); }

void CArmToFrontPanelOnTimeThread::onTimeSend()
{
    auto wrapper = std::make_shared<_stFrameWrapper>();
    std::vector<uint8_t> zero(CArmToFrontFrame0001::kRoom, 0);
    wrapper->setData(zero.data(), static_cast<int64_t>(zero.size()));
    m_frame->WriteData2FrontPanleBuffer(wrapper);
    CCenterManager::getInstance()->getDataManager()->setOutputFrame(wrapper);
    std::this_thread::sleep_for(std::chrono::seconds(1));
}
