#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/ValueTypes.h"
#include "device/CInputSignal.h"
#include "hardware/BoardRecords.h"

struct _stFrameWrapper;
class CInputBoardSimulator;
class CInputPortSimulator;

// The application side that the board notices feed. The service installs
// it; an empty member does nothing.
struct SBoardNoticeHooks {
    // One update of the output ports' connection states.
    std::function<void()> portConnectBegin;
    std::function<void(const SOutputMask& mask, bool connected)> fiberConnect;
    std::function<void(const SOutputMask& mask, bool connected)> portConnect;
    std::function<void()> portConnectFinished;
    // One update of the input signals' states.
    std::function<void()> signalUpdateBegin;
    std::function<void(const SSignalMask& mask)> addDisCnntSignal;
    std::function<void(const SSignalMask& mask, const SCnntSignalStatus& status)> addCnntSignalStatus;
    std::function<void()> signalUpdateFinished;
    // The application's signal type of an input-port type.
    std::function<int(uint8_t portType)> signalType;
    // The reported state of an input port that shows a signal.
    std::function<SCnntSignalStatus(const CInputBoardSimulator& board, const CInputPortSimulator& port)> signalStatus;
    // The translator's temperature and genlock copies.
    std::function<void(bool push, bool replace)> temperatureInfo;
    std::function<void(bool push)> curGenlockInfo;
    // The receiving cards behind a net port whose board is gone.
    std::function<void(const SOutputMask& mask)> portCardsGone;
};

// Feeds the board-information records of report 0x0a into the hardware
// model, and tells the application side what the boards report.
class CFpgaBoardInfoProcessor {
public:
    using PacketList = std::vector<std::shared_ptr<_stFrameWrapper>>;

    // Applies every packet of one report; the plug summary of all its records.
    static tagSBoardHotPlug process(PacketList packets);
    // Applies the records of every packet, in list order.
    static void updateDeviceSimulator(const PacketList& packets, tagSBoardHotPlug& plug);
    // Applies every record of one packet, from byte 24 up to 24 plus the u16
    // at 22 (never past the bytes received); a record length of 0 ends the
    // walk. Each record's plug change is ORed into `plug`, so an earlier
    // record's plug-in is not lost to a later record's refresh.
    static void parseFrame(const std::shared_ptr<_stFrameWrapper>& packet, tagSBoardHotPlug& plug);

    // Connection state of every fibre and net port of the present output
    // boards; a port reported before whose board is gone is reported
    // unlinked, and the cards behind it gone.
    static void notifyOutputPortConnected();
    // Signal state of every port of the present input boards.
    static void notifyInputSignalChanged();
    // Every fifth call, and a call after a report that differs from the one
    // before (or a SoC reading that does), copies the temperatures and
    // pushes what changed.
    static void notifyTemperatureChanged(bool reportChanged = false);
    // Keeps the net ports and fibres of the report just taken in, which the
    // next report's port notice compares with; called after every report.
    static void notePorts();
    // Whether the report's packets differ from those of the report before.
    static bool reportDiffers(const PacketList& packets);
    static void notifyActualGenlockChanged();

    // Replaces the installed notice hooks.
    static void setNoticeHooks(SBoardNoticeHooks hooks);

private:
    static std::shared_ptr<const SBoardNoticeHooks> noticeHooks();
};
