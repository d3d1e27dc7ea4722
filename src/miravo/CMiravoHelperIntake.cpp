// Output-port connection and input-signal intake, and the hand-over of the
// intake's notifications to the push thread.
#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/CurrentInstance.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CInputBoardVariants.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/miravoToHost.h"

namespace {

constexpr int kST2110BoardType = 45;

// The present ST 2110 input board at the signal's slot, if any.
std::shared_ptr<const CInputBoardST2110Simulator> st2110BoardOf(CDeviceSimulator* model, const SSignalMask& mask)
{
    if (mask.boardType != kST2110BoardType) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<const CInputBoardST2110Simulator>(model->getInputBoardSimulator(
        static_cast<uint16_t>(mask.slotNum), static_cast<uint8_t>(mask.boardType), 1));
}

void refreshSt2110(CDeviceSimulator* model, SInputSignal& signal)
{
    if (const auto board = st2110BoardOf(model, signal.mask)) {
        board->UpdateSt2110Info2Miravo(signal);
    }
}

}  // namespace

void CMiravoHelper::pushToHost(const SPushToHostFrame& frame)
{
    if (CActivePushToHostThread* thread = m_pushThread) {
        thread->setPushParams(frame);
        return;
    }
    if (!currentinstance::use<CActivePushToHostThread>(
            [&](CActivePushToHostThread& thread) { thread.setPushParams(frame); })) {
        spdlog::debug("{}/pushToHost no push thread: notification 0x{:06x} dropped", m_className, frame.id);
    }
}

void CMiravoHelper::KeepUnreportedTargets(const SHDRStatus& stored, SCnntSignalStatus& reported)
{
    SHDRStatus& r = reported.hdrStatus;
    const bool none = r.redX == 0 && r.redY == 0 && r.greenX == 0 && r.greenY == 0 && r.blueX == 0 && r.blueY == 0 &&
                      r.whiteX == 0 && r.whiteY == 0;
    if (!none) {
        return;
    }
    r.redX = stored.redX;
    r.redY = stored.redY;
    r.greenX = stored.greenX;
    r.greenY = stored.greenY;
    r.blueX = stored.blueX;
    r.blueY = stored.blueY;
    r.whiteX = stored.whiteX;
    r.whiteY = stored.whiteY;
}

void CMiravoHelper::SetPortConnectBegin()
{
    m_tmpPortConnects.clear();
    m_tmpFiberConnects.clear();
}

void CMiravoHelper::SetPortConnect(const SOutputMask& mask, const bool& connected)
{
    m_tmpPortConnects[mask] = connected;
}

void CMiravoHelper::SetFiberConnect(const SOutputMask& mask, const bool& connected)
{
    m_tmpFiberConnects[mask] = connected;
}

void CMiravoHelper::SetPortConnectFinished()
{
    std::vector<SOutputPort> addedPorts;
    std::vector<SOutputFiber> addedFibers;
    std::vector<SOutputMask> missedPorts;
    std::vector<SOutputMask> missedFibers;

    for (const auto& [mask, now] : m_tmpPortConnects) {
        const bool was = m_pDeviceBase->IsPortConnected(mask);
        m_pDeviceBase->SetNetworkportConnected(mask, now);
        if (was && !now) {
            missedPorts.push_back(mask);
        } else if (!was && now) {
            SOutputPort port;
            m_pDeviceBase->GetOutputPortInfo(mask, port);
            addedPorts.push_back(port);
        }
    }

    std::map<SOutputMask, SOutputFiber> fibers;
    m_pDeviceBase->GetAllFiberInfo(fibers);
    for (auto& [mask, fiber] : fibers) {
        bool marked = false;
        auto main = m_tmpFiberConnects.find(fiber.mask);
        if (main != m_tmpFiberConnects.end()) {
            if (fiber.bConnected && !main->second) {
                missedFibers.push_back(fiber.mask);
            } else if (!fiber.bConnected && main->second) {
                fiber.bConnected = true;
                marked = true;
            }
        }
        if (fiber.bHasFixedBackup) {
            auto backup = m_tmpFiberConnects.find(fiber.fixedBackup.mask);
            if (backup != m_tmpFiberConnects.end()) {
                if (fiber.fixedBackup.bConnected && !backup->second) {
                    missedFibers.push_back(fiber.fixedBackup.mask);
                } else if (!fiber.fixedBackup.bConnected && backup->second) {
                    fiber.fixedBackup.bConnected = true;
                    marked = true;
                }
            }
        }
        if (marked) {
            addedFibers.push_back(fiber);
        }
    }
    for (const auto& [mask, now] : m_tmpFiberConnects) {
        m_pDeviceBase->SetFiberConnected(mask, now);
    }

    // A port and its fixed backup both read back as the primary's record.
    std::stable_sort(addedPorts.begin(), addedPorts.end(),
                     [](const SOutputPort& a, const SOutputPort& b) { return a.mask < b.mask; });
    addedPorts.erase(std::unique(addedPorts.begin(), addedPorts.end(),
                                 [](const SOutputPort& a, const SOutputPort& b) { return a.mask == b.mask; }),
                     addedPorts.end());

    if (!addedPorts.empty() || !addedFibers.empty()) {
        pushToHost(miravoToHost::getOutputportAdd(addedPorts, addedFibers));
    }
    if (!missedPorts.empty() || !missedFibers.empty()) {
        pushToHost(miravoToHost::getOutputportMiss(missedPorts, missedFibers));
    }
    m_tmpPortConnects.clear();
    m_tmpFiberConnects.clear();
}

void CMiravoHelper::SetSignalUpdateBegin()
{
    m_tmpCnntSignals.clear();
    m_tmpDisCnntSignals.clear();
}

void CMiravoHelper::AddCnntSignalStatus(const SSignalMask& mask, const SCnntSignalStatus& status)
{
    // The map's key order compares all five fields, so only a mask equal in
    // all of them replaces an entry.
    m_tmpCnntSignals[mask] = status;
}

void CMiravoHelper::AddDisCnntSignal(const SSignalMask& mask) { m_tmpDisCnntSignals.push_back(mask); }

void CMiravoHelper::SetSignalUpdateFinished()
{
    std::vector<SInputSignal> stored;
    m_pDeviceBase->GetInputSignalInfos(stored);
    std::vector<SInputSignal> added;
    std::vector<SInputSignal> changed;
    std::vector<SSignalMask> missed;
    std::vector<SInputSignal> fresh;
    // Target primaries the board does not report stay as stored.
    for (auto& [mask, status] : m_tmpCnntSignals) {
        for (const SInputSignal& signal : stored) {
            if (signal.mask.IsSameSignal(mask)) {
                KeepUnreportedTargets(signal.status.hdrStatus, status);
            }
        }
    }

    for (const SInputSignal& original : stored) {
        SInputSignal signal = original;
        auto report = std::find_if(m_tmpCnntSignals.begin(), m_tmpCnntSignals.end(),
                                   [&](const auto& entry) { return entry.first.IsSameSignal(signal.mask); });
        if (report != m_tmpCnntSignals.end()) {
            if (!signal.bConnected) {
                signal.bConnected = true;
                signal.status = report->second;
                added.push_back(signal);
            } else if (!signal.status.SameReport(report->second)) {
                signal.status = report->second;
                changed.push_back(signal);
            }
            continue;
        }
        // Named disconnected, or not named at all: a connected signal is gone.
        if (signal.bConnected) {
            missed.push_back(signal.mask);
        }
    }

    auto storedMatch = [&stored](const SSignalMask& mask) {
        return std::find_if(stored.begin(), stored.end(),
                            [&](const SInputSignal& s) { return s.mask.IsSameSignal(mask); });
    };
    for (const auto& [mask, status] : m_tmpCnntSignals) {
        auto match = storedMatch(mask);
        SInputSignal signal;
        if (match != stored.end()) {
            signal = *match;
        } else {
            signal.mask = mask;
        }
        signal.bConnected = true;
        signal.status = status;
        fresh.push_back(signal);
        // A signal new to the model (its board inserted again) is heard as
        // one that came.
        if (match == stored.end()) {
            added.push_back(signal);
        }
    }
    for (const SSignalMask& mask : m_tmpDisCnntSignals) {
        auto match = storedMatch(mask);
        SInputSignal signal;
        if (match != stored.end()) {
            signal = *match;
        } else {
            signal.mask = mask;
        }
        signal.bConnected = false;
        fresh.push_back(signal);
    }

    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    if (model == nullptr) {
        spdlog::error("CDeviceSimulator::getInstance() is nullptr");
        return;
    }
    for (SInputSignal& signal : fresh) {
        refreshSt2110(model, signal);
    }
    CInputBoardST2110Simulator::FilterST2110HDMInfo(fresh);
    CInputBoardST2110Simulator::FilterST2110HDMInfo(added);
    CInputBoardST2110Simulator::FilterST2110HDMInfo(changed);
    m_pDeviceBase->SetInputSignalInfos(fresh);

    for (SInputSignal& signal : added) {
        refreshSt2110(model, signal);
        pushToHost(miravoToHost::getInputSourceAdd(signal));
    }
    for (const SSignalMask& mask : missed) {
        pushToHost(miravoToHost::getInputSourceMiss(mask));
    }
    for (SInputSignal& signal : changed) {
        refreshSt2110(model, signal);
        pushToHost(miravoToHost::getInputSourceChange(signal));
    }
}
