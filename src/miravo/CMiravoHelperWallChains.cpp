// The simulated hardware's receiving cards follow the wall's layout.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/CurrentInstance.h"
#include "device/CDeviceBase.h"
#include "frames/output/DetectRcvThread.h"
#include "frames/output/Rtaframe08.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CFpgaLinkSimulator.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/COutputPortSimulator.h"
#include "hardware/HardwareConversions.h"
#include "hardware/SimulatedHardware.h"
#include "hardware/WallChains.h"
#include "miravo/CMiravoHelper.h"

namespace {

// The detect types of a full detection, in the order it takes them.
constexpr uint8_t kDetectTypes[] = {0xFF, 0x0B, 0x0F, 0x0D, 0x09};
// A reply as the receiver intake takes it: after its type byte, zero-filled.
constexpr size_t kRecordSize = CRtaframe08::RCV_CARD_INFO_LEN - 1;
// How long a set-up waits for a detection pass under way to end.
constexpr std::chrono::milliseconds kPassEndWait{3000};

}  // namespace

// Worked out anew from the cabinets at each call and not cached, so the result is the layout at
// the moment of the call.
std::map<std::pair<uint16_t, uint8_t>, uint16_t> CMiravoHelper::WallChains() const
{
    std::vector<SCabinetInfo> cabinets;
    m_pDeviceBase->GetAllCabinetInfo(cabinets);
    return wallchains::derive(cabinets);
}

// Runs the callback with the intake lock held, so its replies cannot mix with those of
// TakeSimulatedCards. The mutex is not recursive: a callback that calls either of the two methods
// would block itself.
void CMiravoHelper::InRcvIntakeTurn(const std::function<void()>& handOver)
{
    std::lock_guard<std::mutex> turn(m_rcvIntakeMutex);
    handOver();
}

// Asks the simulated link for each port's replies and feeds them to the receiver intake, port by
// port. Each port is bracketed by SetRcvUpdateBegin and SetRcvUpdateFinished, with the detect
// types between them in the order of kDetectTypes.
void CMiravoHelper::TakeSimulatedCards()
{
    std::lock_guard<std::mutex> turn(m_rcvIntakeMutex);
    const CFpgaLinkSimulator* link = CFpgaLinkSimulator::getInstance();
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        const std::vector<COutputPortSimulator*> ports = board->getNetportSimulators();
        for (size_t position = 0; position < ports.size(); ++position) {
            // An empty place is skipped but still counted, since the link is asked by position in
            // the list while the intake gets the port's translated own index.
            if (ports[position] == nullptr) {
                continue;
            }
            SetRcvUpdateBegin(TransPortIdx(ports[position]->GetPortIdx()));
            for (uint8_t type : kDetectTypes) {
                std::vector<std::vector<uint8_t>> records;
                for (const std::vector<uint8_t>& reply :
                     link->portCardReplies(type, board->GetSlot(), static_cast<uint8_t>(position))) {
                    std::vector<uint8_t> record(kRecordSize, 0);
                    if (reply.size() > 1) {
                        // Drops the type byte and cuts the rest to kRecordSize: a reply of 4 bytes
                        // gives 3 bytes followed by zeros. A reply of one byte or none gives a
                        // record of zeros.
                        std::copy(reply.begin() + 1, reply.begin() + std::min(reply.size(), kRecordSize + 1),
                                  record.begin());
                    }
                    records.push_back(std::move(record));
                }
                std::vector<SRcvBuffer> buffers;
                for (const std::vector<uint8_t>& record : records) {
                    // The buffer is built from the record's address, so records must stay alive
                    // and unchanged until SetRcvReplies returns.
                    buffers.push_back(SRcvBuffer{record.data(), static_cast<int>(record.size())});
                }
                SetRcvReplies(type, buffers, false);
            }
            SetRcvUpdateFinished(false);
        }
    }
}

CMiravoHelper::CWallSetUp::CWallSetUp(CMiravoHelper& helper) : m_helper(helper)
{
    CSimulatedHardware::instance().holdLayout();
    currentinstance::use<CDetectRcvThread>([this](CDetectRcvThread& detection) {
        // Set before the wait, so that the destructor releases the passes even when the wait timed
        // out. It stays unset if there was no detection to hold.
        m_passesHeld = true;
        if (!detection.holdPasses(kPassEndWait)) {
            spdlog::warn("CMiravoHelper: a detection pass did not end within {} ms; the wall is set up beside it",
                         kPassEndWait.count());
        }
    });
}

// Ends both holds on every way out of the scope, early returns included. The layout is released
// before detection passes may run again.
CMiravoHelper::CWallSetUp::~CWallSetUp()
{
    CSimulatedHardware::instance().releaseLayout();
    if (m_passesHeld) {
        currentinstance::use<CDetectRcvThread>([](CDetectRcvThread& detection) { detection.releasePasses(); });
    }
}

void CMiravoHelper::CWallSetUp::Cable() { m_helper.CableWall(); }

void CMiravoHelper::CableWall()
{
    // The count first: a change meanwhile is followed at the next read.
    const uint64_t generation = m_pDeviceBase->GetCabinetGeneration();
    CSimulatedHardware::instance().cableLayout(generation, WallChains());
    // Comes after the cabling, because the replies are to come from the chains just laid.
    TakeSimulatedCards();
}
