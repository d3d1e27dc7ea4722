#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/LeastFormCalls.h"
#include "core/frameWrapper.h"
#include "frames/output/FpgaCommand.h"

class COutputBaseFrame;
class COutputSerialFrame;

// Kind of a batch, byte 18 of the batch markers.
enum tagEBatchParamType : uint8_t {
    BatchParamType_LayerScale = 0,
    BatchParamType_NetportAreaAndLayout = 1,
};

// What the builders read of one present output board.
struct SA2FNetport {
    bool exists = true; // an empty entry still counts, but takes no bit
    uint8_t fpgaIdx = 0;
    uint8_t prohibit = 0;
    uint8_t backup = 0;
};
struct SA2FOutputChip {
    uint8_t chipIdx = 0;
    std::vector<SA2FNetport> netports; // the net ports the board returns for this entry
};
struct SA2FOutputBoard {
    uint16_t slotToFpga = 0;
    uint8_t boardType = 0;
    std::vector<SA2FOutputChip> chips; // chip list, in order
};

// Builders of the FPGA command frames.
class CArmToFpgaFrame {
public:
    static constexpr uint16_t kAllSlot = 0x00F1;
    static constexpr uint8_t kAllBoardType = 0xF1;
    static constexpr size_t kHeaderSize = 16;

    // True while another control program holds the raw-Ethernet link.
    static std::atomic<bool> m_bOtherSoftWareConnect;

    // One call of a builder that so far only records itself.
    using SLeastFormCall = ::SLeastFormCall;
    // Such calls since the last clear, in order (for tests); past 8192 the
    // oldest half is dropped.
    static std::vector<SLeastFormCall> leastFormCalls();
    static void clearLeastFormCalls();
    static void recordLeastFormCall(std::string name, std::vector<std::string> args);

    // enable: no other control program is connected. Stores the negation in
    // m_bOtherSoftWareConnect; the receiving cards' real-time colour frames
    // are not built yet.
    static void WhenOtherSoftWareConnect(const bool& enable);

    // Wraps one command; sendSFrameWrapper queues it, the _ex form returns it.
    static std::shared_ptr<_stFrameWrapper> sendSFrameWrapper_ex(const tagSA2FCmdDeal& cmd, const std::string& debug);
    static void sendSFrameWrapper(const tagSA2FCmdDeal& cmd, const std::string& debug);
    static void sendOutputFrame(const std::shared_ptr<COutputSerialFrame>& frame);
    // FPGA command 0x51 to every output board, interrupting a running
    // receiving-card detection; so far it only records its call.
    static void setDetectRcvInterrupt();

    // The present output boards of the hardware model, in board-list order.
    static std::vector<SA2FOutputBoard> getOutputBoards();

    // Net ports on (0) or off (1) on every output board, command 0x38.
    static void A2FDisableNetport(uint8_t flag);
    static std::vector<tagSA2FCmdDeal> netportEnableCmds(const std::vector<SA2FOutputBoard>& boards, uint8_t flag);
    // Net ports the processor must not drive, command 0x38, per board chip.
    static void setProhibitProcNetport();
    static std::vector<tagSA2FCmdDeal> prohibitNetportCmds(const std::vector<SA2FOutputBoard>& boards);
    // Net-port backup pairing, command 0x36, per board chip.
    static void setNetportBackup();
    static std::vector<tagSA2FCmdDeal> netportBackupCmds(const std::vector<SA2FOutputBoard>& boards);

    // Screen output of all boards, command 0x81.
    static void A2FDisableScreen(uint8_t disable);
    static void A2FEnableScreen();
    static tagSA2FCmdDeal screenCmd(uint8_t black);

    // Batch markers 0x48 and 0x49.
    static std::shared_ptr<_stFrameWrapper> setBatchStart_ex(tagEBatchParamType type);
    static std::shared_ptr<_stFrameWrapper> setBatchEnd_ex(tagEBatchParamType type);
    // Pacing of a batch end: periods frame periods at freq Hz, 0 without a frequency.
    static uint32_t framePeriodsMs(float periods, float freq);

    // Net-port areas and layout as one serial frame; empty when nothing was queued.
    static std::shared_ptr<COutputSerialFrame> sendNetportAreaAndLayoutOnceTime(uint64_t mask, uint16_t port,
                                                                               const std::vector<uint16_t>& ports,
                                                                               uint8_t frame);

    // Pushes the parameter groups of the mask, clears it and returns the last
    // batch. Each call is also recorded: the mask (hexadecimal, all 64 bits)
    // and the flag.
    static std::shared_ptr<COutputBaseFrame> SetParamToFpga(uint64_t& mask, bool powerOn);
    static uint64_t getParamFlgaToFpgaWhenPowerOn() { return 0x1FEF70DE3FBFFFEFULL; }

    // ---- Input colour conversion ----
    // The colour-space conversion of one input port and the grey-range
    // flags of one board's ports; so far each only records its call.
    static void setColorSpaceConversionCoefficient(uint16_t slot, uint8_t boardType, uint16_t portIdx);
    static void setGrayRangeExtend(uint16_t slot, uint8_t boardType, uint8_t unused);
    // ---- end of input colour conversion ----
    // Host setting commands: the factory-reset mask, the flash tunnel, and
    // the builders the setting commands call. The flash tunnel builds its
    // frame; the others so far record their call (leastFormCalls).
    static uint64_t getParamFlagToFpgaWhenResetFactory() { return 0x1FEF70FE3FFFFEEFULL; }
    static constexpr uint16_t kMaxFlashPacket = 1476;
    // Command 0x9e for one flash packet: nothing for n above 1476, or for a
    // slot other than 0xFFFF without a present board of that slot and type.
    static std::optional<tagSA2FCmdDeal> opFlashCmd(uint16_t slot, uint8_t boardType, uint8_t op, uint8_t param,
                                                    uint32_t a, uint32_t b, uint32_t c, uint16_t n,
                                                    const uint8_t* data);
    static void A2FOpFlashAllSpeed(uint16_t slot, uint8_t boardType, uint8_t op, uint8_t param, uint32_t a,
                                   uint32_t b, uint32_t c, uint16_t n, const uint8_t* data);
    static void setShutterSync(int kind, const std::vector<uint16_t>& ports, int force);
    static void setVsync();
    static void setRcvFrameInterval(uint16_t interval);
    static void setResetErrorRate();
    static void setFreqMultParam();
    static void setAutoBright();
    static void setNetportBright();
    static void setOutputBitWidth(uint8_t flag);
    static void setGamutConversionCoefficient();
    static void setRcvCardsRealTimeColorSpace(uint16_t port, uint8_t subFrameIdx, uint16_t card, bool powerOn);

private:
    // A zero-filled record addressed to all boards or to one board and chip.
    static tagSA2FCmdDeal newCmd(uint16_t slot, uint8_t boardType, uint8_t chipIdx, uint8_t code, uint16_t length);
    // The first present board of each output board type.
    static std::vector<SA2FOutputBoard> firstBoardOfEachType(const std::vector<SA2FOutputBoard>& boards);
};
