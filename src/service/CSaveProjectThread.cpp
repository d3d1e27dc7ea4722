#include "service/CSaveProjectThread.h"

#include <chrono>

#include <spdlog/spdlog.h>

#include "core/configure.h"
#include "device/CAbstractProjectBak.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "platform/Platform.h"
#include "storage/CZipImplement.h"

namespace {
void saveThreadFn(void* arg)
{
    if (arg != nullptr) {
        static_cast<CSaveProjectThread*>(arg)->saveProject();
    }
}
} // namespace

CSaveProjectThread::CSaveProjectThread() { setWork(saveThreadFn, this); }

CSaveProjectThread::~CSaveProjectThread() { Stop(); }

void CSaveProjectThread::wake() { wakeWaiter(m_mutex, m_cond); }

void CSaveProjectThread::saveProject()
{
    saveModifiedProject();
    // One look every three seconds; an exit request ends the wait.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait_for(lock, std::chrono::seconds(3), [this] { return !isRunning(); });
}

bool CSaveProjectThread::saveModifiedProject()
{
    CMiravoBase* base = CMiravoBase::getInstance();
    CMiravoHelper* helper = base != nullptr ? base->getHelper() : nullptr;
    CDeviceBase* device = helper != nullptr ? helper->getDeviceBase() : nullptr;
    CDeviceSimulator::getInstance();
    if (helper == nullptr) {
        return false;
    }
    // Between project operations only: never between a switch's close and open.
    const std::unique_lock<std::mutex> projects = helper->LockProjects();
    // Testing with true clears the flag, so a change made from here on is
    // saved by the next turn.
    if (device == nullptr || !CDeviceSimulator::m_helper.GetDeviceParamReady() || !device->IsProjectModify(true)) {
        return false;
    }
    const SUUID id = device->GetCurrentProjectID();
    if (id.isEmpty()) {
        return false;
    }
    CConfigure configure;
    const std::string path = configure.getProjectParamPath(id.ToString(), false);
    // The running cabinet parameter folder stays for the project's saves on
    // request.
    if (!device->SaveProjectToFile(path, true, false, SProjectContainInfo())) {
        device->SetProjectModify(true);
        spdlog::error("{}/{}: project {} not saved, tried again next turn", m_className, "saveProject",
                      id.ToString());
        return false;
    }
    if (CAbstractProjectBak* bak = helper->GetAbstractProjectBak()) {
        bak->UpdateProjectBakFile(id, EArm_BakPrjOptType_AutoSave);
    }
    SProjectBasicInfo info = device->GetProjectBasicInfo(id);
    info.modify_time = CZipImplement::GetFileModifyLasttime(path);
    info.file_size = CZipImplement::GetFileSize(path);
    device->SetProjectBasicInfo(id, info);
    platform::RunShellCommand("sync");
    return true;
}
