#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/frameWrapper.h"
#include "frames/output/FpgaCommand.h"

class COutputBaseFrame;
class COutputSerialFrame;
class CInputBoardSimulator;
class CInputPortSimulator;
struct tagSOGColorAdjust;
struct tagSOGLayerVideo;
struct tagSOGLayerInfoData;
struct tagSVibVideoColorAdjust;
struct tagSVibVideo14DirectionColorAdjustVariableHsv;
struct SColorShadow;
struct SColorHighlight;

#pragma pack(push, 1)
// The merged picture adjustment of an input and its output group.
struct tagSA2FVideoPictureAdjustMergeTemp {
    uint8_t enable = 0;
    int32_t hue = 0;  // degrees
    float saturation = 1.0f;
    int16_t brightCompensation = 0;
    float contrast = 1.0f;
};
// One hue-sector record of command 0x91.
struct tagSA2FSetInputVideo14DirectionColorHsv {
    uint16_t value = 0;
    uint16_t saturation = 0;
    uint16_t hue = 0;
    uint16_t reserved = 0;
};
// Scaling bit, input area and output area of one layer, bytes 40-59 of 0x1a.
struct tagSA2FSetScalerData {
    uint8_t flag = 0;  // bit 0: scaling needed
    uint8_t reserved[3] = {};
    uint16_t inX = 0, inWidth = 0, inY = 0, inHeight = 0;
    uint16_t outX = 0, outWidth = 0, outY = 0, outHeight = 0;
};
#pragma pack(pop)
static_assert(sizeof(tagSA2FSetScalerData) == 20, "tagSA2FSetScalerData is 20 bytes");

// The shutter-sync parameters of one output board and its parameter blocks.
// It owns the blocks: it cannot be copied, and frees each block once.
// A failed allocation leaves no blocks (capacity 0).
struct SRcvGetShutterSyncData {
    static constexpr int kDefaultBlocks = 2048;
    static constexpr uint32_t kDefaultBlockSize = 2048;

    SRcvGetShutterSyncData();
    ~SRcvGetShutterSyncData();
    SRcvGetShutterSyncData(const SRcvGetShutterSyncData&) = delete;
    SRcvGetShutterSyncData& operator=(const SRcvGetShutterSyncData&) = delete;

    uint32_t shutterPosition = 0;
    uint8_t bPemraBit = 0;
    uint8_t bGammaCali = 0;
    float gamma = 2.4f;
    int32_t maxLuminance = 1000;
    int32_t videoBit = 1;
    int32_t gammaType = 1;
    float gammaBright = 1.0f;
    uint8_t** blocks = nullptr;
    uint32_t* sizes = nullptr;
    int32_t count = 0;     // blocks in use
    int32_t capacity = 0;  // blocks allocated

private:
    void release();
};

// Command codes, byte 16 of the payload.
enum tagEA2FCmdCode : uint8_t {
    A2FCmd_SlowUpgrade = 0x06,
    A2FCmd_DetectAllBoardInfo = 0x09,
    A2FCmd_Background = 0x15,
    A2FCmd_ScalerParam = 0x1a,
    A2FCmd_VirtualPixel = 0x1b,
    A2FCmd_InputMerge = 0x1c,
    A2FCmd_OutputPortArea = 0x21,
    A2FCmd_OutputPortBackup = 0x22,
    A2FCmd_FreezeScreen = 0x26,
    A2FCmd_OutputBitWidth = 0x2c,
    A2FCmd_InputBalance = 0x2e,
    A2FCmd_InputVideo = 0x32,
    A2FCmd_LowDelay = 0x33,
    A2FCmd_Vsync = 0x34,
    A2FCmd_FreqMultParam = 0x35,
    A2FCmd_NetportBackup = 0x36,
    A2FCmd_FreqMultArea = 0x37,
    A2FCmd_NetportEnable = 0x38,
    A2FCmd_Input3DLUT = 0x39,
    A2FCmd_RcvFrameInterval = 0x3b,
    A2FCmd_ResetErrorRate = 0x3c,
    A2FCmd_ZeroDelayStatus = 0x40,
    A2FCmd_3DParam = 0x41,
    A2FCmd_3DEnable = 0x42,
    A2FCmd_RcvCardsRealTimeColor = 0x44,
    A2FCmd_BlackLevelShadowHighlight = 0x45,
    A2FCmd_AdditionDelay = 0x46,
    A2FCmd_BatchStart = 0x48,
    A2FCmd_BatchEnd = 0x49,
    A2FCmd_ColorSpaceConversion = 0x4a,
    A2FCmd_RcvCardsRealTimeColorSpace = 0x4b,
    A2FCmd_ShutterSync = 0x4c,
    A2FCmd_ColorFormat = 0x4d,
    A2FCmd_DetectRcvInterrupt = 0x51,
    A2FCmd_AutoBright = 0x58,
    A2FCmd_GamutConversion = 0x5c,
    A2FCmd_Trimming = 0x61,
    A2FCmd_TestModeRgb = 0x62,
    A2FCmd_CameraCorrect = 0x63,
    A2FCmd_TestMode = 0x64,
    A2FCmd_PictureData = 0x65,
    A2FCmd_PictureParam = 0x66,
    A2FCmd_CaptureSignalAsPic = 0x67,
    A2FCmd_OutputVideoTiming = 0x68,
    A2FCmd_InputVideoEDID = 0x69,
    A2FCmd_PLLConfig = 0x6a,
    A2FCmd_GrayRangeExtend = 0x6b,
    A2FCmd_NetPortAreaAndLayoutEnd = 0x73,
    A2FCmd_ProhibitVsyncSwitch = 0x74,
    A2FCmd_Bright = 0x80,
    A2FCmd_Screen = 0x81,
    A2FCmd_PeakBrightAndSharpen = 0x82,
    A2FCmd_Layout = 0x8a,
    A2FCmd_VideoPictureAdjust = 0x8c,
    A2FCmd_14DirectionColorSwitch = 0x90,
    A2FCmd_14DirectionColorValues = 0x91,
    A2FCmd_InputColorCurve = 0x96,
    A2FCmd_OpFlashAllSpeed = 0x9e,
    A2FCmd_FastUpgrade = 0x9f,
    A2FCmd_GenLockFrameMulti = 0xa0,
    A2FCmd_RcvCardTunnel = 0xcc,
};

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

// A command record for picture frames, whose payload passes the standard 1536 bytes.
struct tagSA2FCmdDealLarge {
    static constexpr size_t kPayload = 16384;
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint32_t interval = 0;
    uint32_t transport = 0;
    uint32_t priority = 1;
    int32_t controlType = FrameControlType_UNKNOWN;
    uint16_t length = 0;
    uint32_t flag = 1;
    uint8_t payload[kPayload] = {};
};

// Builders of the FPGA command frames.
class CArmToFpgaFrame {
public:
    static constexpr uint16_t kAllSlot = 0x00F1;
    static constexpr uint8_t kAllBoardType = 0xF1;
    static constexpr size_t kHeaderSize = 16;
    using Wrappers = std::vector<std::shared_ptr<_stFrameWrapper>>;

    // True while another control program holds the raw-Ethernet link.
    static std::atomic<bool> m_bOtherSoftWareConnect;

    // enable: no other control program is connected. Stores the negation in
    // m_bOtherSoftWareConnect and switches the receiving cards' real-time
    // colour, colour space, shutter sync and the layout of every output
    // board off (false) or on (true) in one batch.
    static void WhenOtherSoftWareConnect(const bool& enable);

    // ---- Receiving-card real-time colour and colour space ----
    // Switches 0x44 (one frame per net port of each chip entry of the
    // addressed boards; slot 0xFFFF: every present output board) and 0x4B
    // (one frame for the type of the board at slot and type).
    static void enableRcvCardsRealTimeColor(uint16_t slot, uint8_t boardType, bool enable);
    static Wrappers enableRcvCardsRealTimeColor_ex(uint16_t slot, uint8_t boardType, bool enable);
    static void enableRcvCardsRealTimeColorSpace(uint16_t slot, uint8_t boardType, bool enable);
    static Wrappers enableRcvCardsRealTimeColorSpace_ex(uint16_t slot, uint8_t boardType, bool enable);
    // The cards' red, green and blue gains (0x44 kind 2), one frame per net
    // port between the off and on switches, as one batch.
    static void setRcvCardsRealTimeColor(uint16_t slot, uint8_t boardType, uint16_t unused);
    // Works out and stores every known card's colour-space matrix and tells
    // the application the cabinets' real maximum brightness.
    static void calRcvCardGamutConversionCoefficient();
    // ---- end of receiving-card real-time colour ----

    // ---- Receiving-card shutter sync ----
    // Board FPGA slot -> the first device port on it that carries cabinets.
    static std::map<uint16_t, uint16_t> whichPortNeedSendShutterSync(int all, const std::vector<uint16_t>& ports);
    // 1 when the shutter-sync settings differ from those stored for the slot.
    static int InitParamFromShutterSyncFile(uint32_t slot, uint16_t unused);
    // Command 0x4C: enable (sub 0), parameter blocks (1), order scheduling
    // (2), length indication (3). The _ex target is 0xFFFF (every output
    // board type) or a device port, whose board alone is addressed.
    static void setShutterSyncEnable(int enable);
    static Wrappers setShutterSyncEnable_ex(uint16_t target, int enable);
    static void setShutterSyncParam(SRcvGetShutterSyncData& data);
    static Wrappers setShutterSyncParam_ex(uint16_t target, SRcvGetShutterSyncData& data);
    static void setShutterSyncOrderScheduling(SRcvGetShutterSyncData& data);
    static Wrappers setShutterSyncOrderScheduling_ex(uint16_t target, SRcvGetShutterSyncData& data);
    static void setShuttreSyncLengthIndication(SRcvGetShutterSyncData& data);
    static Wrappers setShuttreSyncLengthIndication_ex(uint16_t target, SRcvGetShutterSyncData& data);
    // Port and card with the wildcard 0xFFFF as signed indices with -1.
    static void TransParamToSdkNeed(uint16_t port, uint16_t card, int& portOut, int& cardOut);
    // Always true.
    static bool LoadRcvCardOriginalParam(uint16_t port, uint16_t card);
    // ---- end of receiving-card shutter sync ----

    // Wraps one command; sendSFrameWrapper queues it, the _ex form returns it.
    static std::shared_ptr<_stFrameWrapper> sendSFrameWrapper_ex(const tagSA2FCmdDeal& cmd, const std::string& debug);
    static void sendSFrameWrapper(const tagSA2FCmdDeal& cmd, const std::string& debug);
    static std::shared_ptr<_stFrameWrapper> sendSFrameWrapper_ex(const tagSA2FCmdDealLarge& cmd,
                                                                 const std::string& debug);
    static void sendSFrameWrapper(const tagSA2FCmdDealLarge& cmd, const std::string& debug);
    // Every command through sendSFrameWrapper, or wrapped by the _ex form, in order.
    static void sendAll(const std::vector<tagSA2FCmdDeal>& cmds, const std::string& debug);
    static std::vector<std::shared_ptr<_stFrameWrapper>> wrapAll(const std::vector<tagSA2FCmdDeal>& cmds,
                                                                 const std::string& debug);
    // False when the frame was not queued (refused by the output side).
    static bool sendOutputFrame(const std::shared_ptr<COutputSerialFrame>& frame);
    // One serial frame of the list; an empty list sends nothing (false).
    static bool sendOutputFrame(const std::vector<std::shared_ptr<_stFrameWrapper>>& wrappers);
    // Debug-log hook of the class; writes nothing.
    static void log(const std::string& text);
    // Kept for callers; has no effect.
    static void enableSequentialSending(bool enable);

    // The record readdressed (slot 0xFFFF) to each chip of the first present
    // board of every input board type (byte 7 the chip type's low byte, the
    // last one in lastChipType) or every output board type (byte 7 zero).
    static std::vector<tagSA2FCmdDeal> inputTypeChipCopies(const tagSA2FCmdDeal& cmd, uint8_t& lastChipType);
    static std::vector<tagSA2FCmdDeal> outputTypeChipCopies(const tagSA2FCmdDeal& cmd);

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

    // ---- Output-port and frame-multiplication areas ----
    // Virtual-pixel scale factors of mode 2 or 3 and routing 0 or 1; other
    // modes or routings write nothing. False for a null pointer.
    static bool CalVirtualPixelParam(uint8_t mode, uint8_t routing, uint8_t* vn, uint8_t* vd, uint8_t* hn,
                                     uint8_t* hd);
    // A port area of fewer pixels than this is scaled for virtual pixels.
    static uint32_t virtualPixelAreaLimit(uint8_t mode, uint8_t routing);
    // Command 0x21: the canvas piece of every output port.
    static void setOutputPortArea();
    static std::vector<std::shared_ptr<_stFrameWrapper>> setOutputPortArea_ex();
    // Commands 0x37, one per multiplied frame (0..9, 255: all) or 3D eye.
    static void setFreqMultArea(uint8_t frame);
    static std::vector<std::shared_ptr<_stFrameWrapper>> setFreqMultArea_ex(uint8_t frame);
    // ---- end of output-port and frame-multiplication areas ----

    // ---- Layout and layout connections ----
    // Layout switch, command 0x8a sub-command 1, per output board type and chip.
    static void enableLayout(uint8_t unused);
    static std::vector<std::shared_ptr<_stFrameWrapper>> enableLayout_ex(uint8_t enable);
    // Layout data of one net port (0..79) or all (0xFFFF); with useStored the
    // port's stored layout, else the caller's bytes. The _ex form converts
    // the data for virtual pixels.
    static void setLayout(uint16_t port, uint8_t value, const uint8_t* data, uint16_t length, int useStored);
    static std::vector<std::shared_ptr<_stFrameWrapper>> setLayout_ex(uint16_t port, uint8_t value,
                                                                      const uint8_t* data, uint16_t length,
                                                                      int useStored);
    // Converts the first 40 layout records in place; false for mode 0 or null.
    static bool RealToVirtualConnect(uint8_t mode, uint8_t routing, uint8_t columnOffset, uint8_t rowOffset,
                                     uint16_t areaX, uint16_t areaY, uint8_t* data);
    // The layout frames of the net-port batch; empty when the layout is not
    // in use (the switch then goes out at once with enable 0) or nothing was built.
    static std::shared_ptr<COutputSerialFrame> setLayoutConnection(uint16_t port, const std::vector<uint16_t>& ports,
                                                                   uint8_t value, const uint8_t* data,
                                                                   uint16_t length, int useStored);
    // ---- end of layout and layout connections ----

    // ---- Net-port area and layout batch ----
    // Stops a running receiving-card detection, command 0x51, per output board type and chip.
    static void setDetectRcvInterrupt();
    // End marker 0x73 with a rolling counter.
    static std::shared_ptr<_stFrameWrapper> setNetPortAreaAndLayputEnd_ex();
    // Net-port areas and layout as one serial frame; empty when nothing was queued.
    static std::shared_ptr<COutputSerialFrame> sendNetportAreaAndLayoutOnceTime(uint64_t mask, uint16_t port,
                                                                               const std::vector<uint16_t>& ports,
                                                                               uint8_t frame);
    // ---- end of net-port area and layout batch ----

    // ---- Board detection, output timing and clock, output-port backup ----
    // Board information request 0x09 to all boards, over SPI; the value goes into byte 18.
    static void detectAllBoardInfo(uint8_t value);
    // Output timing 0x68 from the group's EDID, per output board type.
    static void setOutputVideoTiming(uint8_t group);
    // Clock generator registers 0x6a for outputs 0 and 1, from the group's EDID.
    static void setPLLConfig(uint8_t group);
    // Output-port backup 0x22 of the group's ports, per output board
    // (board-set index 0 and 1).
    static void setOutputportBackup(uint8_t group);
    // ---- end of board detection, output timing and clock, output-port backup ----

    // ---- Input video, scaler, background and input merge ----
    static constexpr uint8_t kBoard3In1 = 0x60;
    // Frequency in Hz of the current vertical-sync source.
    static float calCurSyncFreq();
    static void GetTransceiveIndexAndLayerCnt(const tagSOGLayerVideo* video, uint8_t* transceiveIndex,
                                              uint8_t* sameBoardCount, uint8_t group, uint8_t layer);
    static void GetInputAndOutputInfo(const tagSOGLayerInfoData* layer, tagSA2FSetScalerData* scaler, uint8_t group,
                                      uint8_t layer_);
    // 0x32 per chip of every input board a layer uses.
    static void setInputVideo();
    static Wrappers setInputVideo_ex();
    // 0x1a, two copies per layer slot.
    static void setScalerParam(uint8_t group);
    static Wrappers setScalerParam_ex(uint8_t group);
    // 0x15 to all boards.
    static void setBackground(uint8_t group);
    static Wrappers setBackground_ex(uint8_t group);
    // 0x1c, two copies per layer on a 3-in-1 board.
    static void setInputMerge(uint8_t group);
    static Wrappers setInputMerge_ex(uint8_t group);
    // Layer commands between batch markers and the input picture commands,
    // queued as one serial frame; empty when nothing was queued.
    static std::shared_ptr<COutputSerialFrame> sendScalerParamFramesOnceTime(uint64_t mask);
    // ---- end of input video, scaler, background and input merge ----

    // Recomputes the groups' 3D data, then pushes the parameter groups the
    // mask selects in their fixed order, between the layer batch and the
    // net-port area and layout batch. Clears the mask and returns the latter
    // batch (empty when it queued nothing). powerOn passes over the 3-in-1
    // boards' EDIDs.
    static std::shared_ptr<COutputBaseFrame> SetParamToFpga(uint64_t& mask, bool powerOn);
    // The standard masks: power-on, preset load (all four parts but the
    // video part's bits 17 and 51), and preset load of the parts whose
    // argument is non-zero.
    static uint64_t getParamFlgaToFpgaWhenPowerOn() { return 0x1FEF70DE3FBFFFEFULL; }
    static uint64_t getParamFlagToFpgaWhenLoadPresetScene() { return 0x08B6001023100EC2ULL; }
    static uint64_t getParamFlagToFpgaWhenLoadPresetScene(int colour, int position, int video, int dynamic);

    // ---- Per-input picture ----
    // A record of that command addressed to the port's board and chip.
    static tagSA2FCmdDeal inputPortCmd(const CInputBoardSimulator& board, const CInputPortSimulator& port,
                                       uint8_t code, uint16_t length);
    // Input EDID 0x69 per port (slot 0xFFFF: every present input board, ports
    // 0 to 5; boardIdx is not read); powerOn passes over the 3-in-1 boards.
    static void setInputVideoEDID(uint16_t slot, uint8_t boardType, uint16_t boardIdx, uint16_t portIdx,
                                  bool powerOn);

    // Low delay (0x33), vertical sync (0x34) and its switch lock (0x74): to
    // every chip of every present input board type and to the back board.
    // The _ex forms send the chip frames and return the back-board frame.
    static void setLowDelay();
    static Wrappers setLowDelay_ex();
    static void setVsync();
    static Wrappers setVsync_ex();
    static void setProhibitVsyncSwitch();
    // The phase offset of the device model in 8 ns ticks at that frame rate,
    // truncated and saturated to 64 bits; NaN gives 0.
    static int64_t CalcPhaseOffset(float frameRate);

    // Balance (0x2e), grey-range extension (0x6b) and colour format (0x4d),
    // one frame per chip of the addressed input boards (slot 0xFFFF: all).
    static void setBalance(uint16_t slot, uint8_t boardType, uint8_t unused);
    static Wrappers setBalance_ex(uint16_t slot, uint8_t boardType, uint8_t unused);
    static void setGrayRangeExtend(uint16_t slot, uint8_t boardType, uint8_t unused);
    static Wrappers setGrayRangeExtend_ex(uint16_t slot, uint8_t boardType, uint8_t unused);
    static void setColorFormat(uint16_t slot, uint8_t boardType);
    static Wrappers setColorFormat_ex(uint16_t slot, uint8_t boardType);

    // Picture adjustment (0x8c) per input port and brightness (0x80) of the
    // inputs, the net ports and the device, merged with the output group in use.
    static int CombineDeviceAndVideoPictureAdjust(const tagSOGColorAdjust* group,
                                                  const tagSVibVideoColorAdjust* video,
                                                  tagSA2FVideoPictureAdjustMergeTemp* merged);
    static void setVideoPictureAdjust(uint16_t slot, uint8_t boardType, uint8_t unused, uint8_t port);
    static Wrappers setVideoPictureAdjust_ex(uint16_t slot, uint8_t boardType, uint8_t unused, uint8_t port);
    static void setVideoBright(uint16_t slot, uint8_t boardType, uint8_t unused, uint8_t port);
    static void setNetportBright();
    static void setDeviceBright();
    static uint32_t CalcMaxCLL();
    static float CalcPQGain();
    // 8-bit gamma code of a linear value, and the linear code of a value in 1/10000.
    static uint8_t gammaCode(double x);
    static uint8_t linearCode(double x);

    // Colour-space matrices (0x4a), two frames per selected input port.
    static void setColorSpaceConversionCoefficient(uint16_t slot, uint8_t boardType, uint16_t port);
    static Wrappers setColorSpaceConversionCoefficient_ex(uint16_t slot, uint8_t boardType, uint16_t port);

    // 14-direction colour: switch (0x90) and values (0x91).
    static void enable14DirectionColorAdjustVariable(uint16_t slot, uint8_t boardType, uint8_t port);
    static void set14DirectionColorAdjustVariable(uint16_t slot, uint8_t boardType, uint8_t port);
    static void TurnNumberFormat12Hsv(tagSA2FSetInputVideo14DirectionColorHsv* out,
                                      const tagSVibVideo14DirectionColorAdjustVariableHsv* in);
    static void TurnNumberFormat(int16_t* out, const int16_t* in, uint8_t hue);

    // Colour curves (0x96): the state, the stored tables of each board's
    // first port, and one given piece (length bytes at table) or the stored pieces.
    static void setInputColorCurveParam(uint16_t slot, uint8_t boardType, uint8_t port);
    static void setInputColorCurveTable(uint16_t slot, uint8_t boardType, uint8_t port, uint8_t curve);
    static void setInputColorCurveTable(uint16_t slot, uint8_t boardType, uint8_t port, uint8_t curve,
                                        uint8_t piece, const uint8_t* table, size_t length, uint8_t fromStore);

    // 3D LUT (0x39): the state, the 33 stored pieces, and one given piece
    // (length bytes at data) or the stored pieces.
    static void setInput3DLUTParam(uint16_t slot, uint8_t boardType, uint8_t port);
    static void setInput3DLUTDestCoordinate(uint16_t slot, uint8_t boardType, uint8_t port);
    static void setInput3DLUTDestCoordinate(uint16_t slot, uint8_t boardType, uint8_t port, uint8_t piece,
                                            const uint8_t* data, size_t length, uint8_t fromStore);

    // Black level, shadow and highlight (0x45): 24 table frames per port,
    // and the enable frame.
    static constexpr size_t kBlackLevelEntries = 4096;
    using BlackLevelTables = uint16_t[3][kBlackLevelEntries];
    static void BlackLevelShadowHightlighAdjust(SColorShadow shadow, SColorHighlight highlight, float blackLevel,
                                                BlackLevelTables& tables);
    static void BlackShadowHightlighAdjustOne(float shadow, float highlight, float black, uint8_t index,
                                              uint16_t (*tables)[kBlackLevelEntries]);
    // The 24 table frames of one port's tables.
    static std::vector<tagSA2FCmdDeal> blackLevelTableCmds(const CInputBoardSimulator& board,
                                                           const CInputPortSimulator& port,
                                                           const BlackLevelTables& tables, uint8_t bitWidthCode);
    static void setBlackLevelShadowHighlightAdjust(uint16_t slot, uint8_t boardType, uint8_t port);
    static Wrappers setBlackLevelShadowHighlightAdjust_ex(uint16_t slot, uint8_t boardType, uint8_t port);
    static void setBlackLevelShadowHighlightAdjustEnable(uint16_t slot, uint8_t boardType, uint8_t port, int enable);
    static Wrappers setBlackLevelShadowHighlightAdjustEnable_ex(uint16_t slot, uint8_t boardType, uint8_t port,
                                                                int enable);
    static void setBalckLevelShadowHighlightAdjustOp(uint16_t slot, uint8_t boardType, uint8_t port);
    static Wrappers setBalckLevelShadowHighlightAdjustOp_ex(uint16_t slot, uint8_t boardType, uint8_t port);
    // ---- end of per-input picture ----
    // Host setting commands: the factory-reset mask, the flash tunnel, and
    // the builders the setting commands call.
    static uint64_t getParamFlagToFpgaWhenResetFactory() { return 0x1FEF70FE3FFFFEEFULL; }
    static constexpr uint16_t kMaxFlashPacket = 1476;
    // Command 0x9e for one flash packet: nothing for n above 1476, or for a
    // slot other than 0xFFFF without a present board of that slot and type.
    static std::optional<tagSA2FCmdDeal> opFlashCmd(uint16_t slot, uint8_t boardType, uint8_t op, uint8_t param,
                                                    uint32_t a, uint32_t b, uint32_t c, uint16_t n,
                                                    const uint8_t* data);
    // Takes its pacing interval from the front of the hardware model's list.
    static void A2FOpFlashAllSpeed(uint16_t slot, uint8_t boardType, uint8_t op, uint8_t param, uint32_t a,
                                   uint32_t b, uint32_t c, uint16_t n, const uint8_t* data);
    // Command 0x9f, one fast-upgrade data packet, paced like A2FOpFlashAllSpeed.
    // Nothing is sent for more than 1514 bytes (logged) or for a slot other
    // than 0xFFFF without a present board of that slot and type.
    static constexpr uint16_t kMaxFastUpgradePacket = 1514;
    static void A2FFastUpgrade(uint16_t slot, uint8_t boardType, uint8_t unused1, uint8_t unused2, uint8_t packet,
                               uint16_t n, const uint8_t* data);
    // Command 0x06, one step of a slow flash upgrade: op 0x32 erase (length),
    // 0x86 write (the 256 bytes at data), 0x87 CRC check (length, and the CRC
    // in data's first four bytes), any other op the bare step. The chip index
    // is not carried; the interval goes into the envelope and payload byte 3.
    // Nothing is sent for a slot other than 0xFFFF without a present board of
    // that slot and type, or for a write or check without data.
    static void sLowUpgrade(uint16_t slot, uint8_t boardType, uint8_t fpgaChipType, uint8_t chipIdx, uint8_t op,
                            uint32_t address, uint32_t length, const uint8_t* data, uint32_t interval);
    // Evaluates and logs the shutter-sync record of every board that needs
    // one (all non-zero: every board, else the boards of the listed ports);
    // sends nothing.
    static void setShutterSync(int all, const std::vector<uint16_t>& ports, int unused);
    static void setRcvFrameInterval(uint16_t interval);
    static void setResetErrorRate();
    static void setFreqMultParam();
    static void setAutoBright();
    static void setOutputBitWidth(uint8_t flag);
    // Output gamut matrix of the group in use, command 0x5C per chip entry
    // of one board of each output board type.
    static void setGamutConversionCoefficient();
    // Recomputes (unless noRecalc) and pushes every net port's card matrices
    // (0x4B kind 2, 64 cards a frame) between the colour-space switches.
    // The first three arguments take no part.
    static void setRcvCardsRealTimeColorSpace(uint16_t slot, uint8_t boardType, uint16_t port, bool noRecalc);

    // ---- Output side: test pattern, switches, timing features, virtual pixel, peak brightness ----
    // Each sends at once; those reading the output group in use send
    // nothing when the current index names none.
    // Test pattern (0x64) and its solid colour (0x62), to all boards.
    static void setTestMode();
    static void setTestModeRgb();
    // Test mode (0x64) of the group in use switched on or off as given.
    static void setTestMode(bool on);
    // Capture of the signal as test picture (0x67), then the test mode on.
    static void SetCaptureSignalAsPic();
    // Test-picture parameters (0x66) and data (0x65, one frame per row
    // piece); depth code 0: 3 bytes a pixel, 1: 4, other: 5. The mask is
    // announced by the flag but not sent.
    static void sendTestModeImageParam(uint32_t width, uint32_t height, uint8_t& depth, uint8_t& maskFlag);
    static void sendTestModeImageData(const uint8_t* data, uint32_t length, const uint8_t* mask, uint32_t maskLength,
                                      uint32_t width, uint32_t height, uint8_t& depth, uint8_t& maskFlag);
    // Kept for the picture translations; they send nothing.
    static void SendTestPicData(bool unused);
    static void SendFrameMappingPicData(uint8_t& unused1, bool unused2);
    // Logo (0x66 sub-code 1) and subtitle (sub-code 2) display parameters
    // of an output group; nothing for a group without them. The second
    // argument does not change the frame.
    static void setLogoParam(uint8_t group, uint8_t unused);
    static void A2FDisableLogo(uint8_t group);
    static void setSubtitleParam(uint8_t group, uint8_t unused);
    static void A2FDisableSubtitle(uint8_t group);
    // One packet of a logo (logo non-zero) or subtitle picture (0x65): packet
    // 0 opens with the header frame and the first 1024 bytes, the rest goes
    // in raw frames of at most 16384 bytes. The first argument is not read.
    static void setLogoSubtitleData(uint8_t unused, uint8_t logo, uint32_t size, uint32_t value,
                                    const uint8_t* data, uint8_t packetIdx, uint8_t packetCount);
    // Additional video delay (0x46), to all boards.
    static void SetAdditionDelay();
    // Trimming with its crosshair (0x61), camera correction (0x63) and
    // freeze (0x26) of the output group in use, to all boards.
    static void setTrimming();
    static void setCameraCorrect();
    static void A2FFreezeScreen();
    // 0-delay status (0x40): to all boards, then each FPGA chip of each input board type.
    static void set0DelayStatue();
    // Genlock frame multiple (0xa0), to all boards.
    static void setGenLockFrameMulti();
    // 3D enable (0x42) and 3D eye order and delay (0x41), to all boards, chip 1.
    static void A2FEnable3D();
    static void set3DParam();
    // Virtual-pixel mode and status (0x1b), each chip of each output board type.
    static void setVirtualPixel();
    // Peak brightness of the device model (0x82), to all boards; nothing
    // without a device model.
    static void setPeakBrightAndSharpen();
    // ---- end of output side ----

    // A zero-filled record addressed to all boards or to one board and chip.
    static tagSA2FCmdDeal newCmd(uint16_t slot, uint8_t boardType, uint8_t chipIdx, uint8_t code, uint16_t length);

private:
    // The first present board of each output board type.
    static std::vector<SA2FOutputBoard> firstBoardOfEachType(const std::vector<SA2FOutputBoard>& boards);

    // ---- Layer commands of the plain and _ex builders ----
    static std::vector<tagSA2FCmdDeal> inputVideoCmds();
    // withLast: the plain form, which sends a clearing pair only once.
    static std::vector<tagSA2FCmdDeal> scalerCmds(uint8_t group, bool withLast);
    static std::vector<tagSA2FCmdDeal> backgroundCmds(uint8_t group);
    static std::vector<tagSA2FCmdDeal> inputMergeCmds(uint8_t group);

    // ---- Net-port areas and layout: the commands of the plain and _ex builders ----
    static std::vector<tagSA2FCmdDeal> outputPortAreaCmds();
    static std::vector<tagSA2FCmdDeal> freqMultAreaCmds(uint8_t frame, bool logOffsets);
    static std::vector<tagSA2FCmdDeal> layoutSwitchCmds(uint8_t enable);
    static std::vector<tagSA2FCmdDeal> layoutCmds(uint16_t port, uint8_t value, const uint8_t* data,
                                                  uint16_t length, int useStored, bool toVirtual);
    // Takes the raw-Ethernet thread out of receiving-card auto detection
    // for a batch, interrupting a running detection.
    static void holdBackAutoDetection();
    // ---- end of net-port areas and layout ----
};
