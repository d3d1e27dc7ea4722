#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "core/frameWrapper.h"
#include "hardware/CBackBoardSimulator.h"
#include "hardware/CBaseBoard.h"
#include "hardware/CBasicData.h"
#include "hardware/CFrontPanelSimulator.h"
#include "hardware/CInputBoardSimulator.h"
#include "hardware/CInputPortSimulator.h"
#include "hardware/CMeanFilter.h"
#include "hardware/CMainBoardSimulator.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/COutputGroup.h"
#include "hardware/CRcvCardSimulator.h"
#include "hardware/CSecurityData.h"
#include "hardware/DeviceColourState.h"

#pragma pack(push, 1)
// Where a frame came from: the first 28 bytes of its wrapper (descriptor,
// peer, channel type), which an answer copies from its request.
struct tagSFrameRoute {
    int64_t fd = 0;
    uint8_t peer[16] = {};
    int32_t channelType = 0;

    static tagSFrameRoute of(const _stFrameWrapper& frame);
    // Addresses the frame to this route.
    void applyTo(_stFrameWrapper& frame) const;
};
#pragma pack(pop)
static_assert(sizeof(tagSFrameRoute) == 28, "tagSFrameRoute is 28 bytes");

#pragma pack(push, 1)
// One chassis position: board set, present flag, slot, board type.
struct tagSEachBoardTypeAndIdx {
    uint8_t boardSet = 0;
    uint8_t present = 0;
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint8_t reserved = 0;

    bool operator==(const tagSEachBoardTypeAndIdx& other) const = default;
};
#pragma pack(pop)
static_assert(sizeof(tagSEachBoardTypeAndIdx) == 6, "tagSEachBoardTypeAndIdx is 6 bytes");

// The companion of the hardware model: device-wide state that belongs to no
// single board, the output groups, and the queries that combine several boards.
class CDeviceSimulatorHelper {
public:
    CDeviceSimulatorHelper() = default;

    CBasicData* getBasicData() { return &m_basicData; }
    CRcvCardSimulator* getRcvCardSimulator() { return &m_rcvCardSimulator; }
    CSecurityData* getSecurityData() { return &m_securityData; }
    // The route of the last receiving-card tunnel request, replaced and read whole.
    void setTransparentRcvRoute(const tagSFrameRoute& route);
    tagSFrameRoute getTransparentRcvRoute() const;
    // Serialises the receiving-card frame builders (the shutter sync too).
    std::mutex& rcvCardFrameMutex() { return m_rcvCardFrameMutex; }
    // Tells the device model, the desktop application (unless noPush) and
    // the FPGA side whether another control program is connected.
    void isOtherSoftWareConnect(bool connected, bool noPush);

    // Requests of the desktop application are served only while set.
    void SetDeviceParamReady(int ready) { m_deviceParamReady = ready != 0; }
    bool GetDeviceParamReady() const { return m_deviceParamReady.load(); }
    void InitParamSentPowOnFinish(int finished) { m_initParamSentPowOn = finished != 0; }
    bool GetInitParamSentPowOnFinish() const { return m_initParamSentPowOn.load(); }

    // Board queries; "present" boards only unless stated. Boards are shared
    // with the model, as its lookups hand them out.
    // The model's whole board list.
    std::vector<std::shared_ptr<CBaseBoard>> getBoards() const;
    // The present boards of that set; more than expected is logged.
    std::vector<std::shared_ptr<CBaseBoard>> getBoards(tagEBoardSET boardSet) const;
    std::shared_ptr<CBaseBoard> getBoard(uint16_t slot, uint8_t boardType) const;
    // Boards of that set a full chassis holds; 0 (logged) for an unknown set.
    uint32_t getAssertBoardCnt(tagEBoardSET boardSet) const;
    // The present back board's board count and slot record; all zero without one.
    tagSBoardCntAndSlot getBoardCntAndSlot() const;
    // Every chassis position: the three fixed boards, then the back board's
    // input and output slot ranges, each filled from the board in that slot.
    std::vector<tagSEachBoardTypeAndIdx> GetBoardsIncludeInValid() const;
    // Distinct types of the present input (output) boards, in list order.
    std::vector<uint8_t> getInputBoardTypes() const;
    std::vector<uint8_t> getOutputBoardTypes() const;
    // The first present output board of each distinct type.
    std::vector<std::shared_ptr<COutputBoardSimulator>> getOutputBoardTypesSimulators() const;
    uint8_t getFiberCntOfFiberBoard() const;
    uint8_t getNetportCntOfFiberPort() const;
    uint8_t getNetportCntOfNetportBoard() const;
    // Net ports of the device (three times), reserved, fibre ports, net ports
    // per output board (twice), and the port count of the main board's output type.
    std::array<uint32_t, 8> getOutputPortCntInfo() const;
    // The main board's values; 0 without a present main board.
    uint8_t getMaxLayerCnt() const;
    int GetOutputType() const;
    int getRkChipTemperature() const;

    // ---- Receiving-card temperatures (CRcvCardTemperature.cpp) ----
    // One temperature per card: read through the temperature-map filter when
    // the cabinets form a regular grid, else each card's own reading, a card
    // without a valid one taking the last valid reading before it.
    std::map<tagSRcvCardKey, float> GetRcvCardsTemperature();
    // Lays the cards out by cabinet position; 0 (logged) when the wall is
    // not a regular grid. Callers pass both maps empty.
    int TransLayoutToMeanMatInput(CMeanFilter::TemperatureMatrix& matInput,
                                  std::map<tagSRcvCardKey, tagSFiterListPosition>& positions);

    // ---- Receiving-card colour and brightness changes (CRcvCardColour.cpp) ----
    // flag 0: nothing; else the cards' PQ gains and colour data are re-applied.
    void DealRcvBrightnessChange(int flag);
    // After the cards' information was updated; non-zero when the set of cards changed.
    void DealParamRcvCardChange(int bRcvCardCntChanged);
    // Stores the cards' temperatures and pushes the colour settings again
    // when the set of cards changed or a temperature moved.
    void DealRcvRealColorChange(int bRcvCardCntChanged);
    // ---- end of receiving-card temperatures and colour changes ----

    // Output groups. A group index at or past the end answers false, 0 or empty.
    void CreateOutputGroup();
    void ClearOutputGroupVector();
    // The group in use; null when the index names none.
    std::shared_ptr<COutputGroup> currentOutputGroup() const;
    // The group at that index; null when the index names none.
    std::shared_ptr<COutputGroup> outputGroup(uint8_t group) const;
    // The device's 3D frame remapping and the group's 3D request are both enabled.
    bool applies3D(const COutputGroup& group) const;
    bool GetOGLogoInfo(uint8_t group, tagSOGLogoInfo& out) const;
    bool GetOGSubtitleInfo(uint8_t group, tagSOGSubtitleInfo& out) const;
    // Layer records for the FPGA: the computed 3D layers when the device's 3D
    // frame remapping and the group's 3D request are both enabled.
    bool GetLayerInfoToFpga(uint8_t group, uint8_t layer, tagSOGLayerInfoData& out) const;
    std::vector<tagSOGLayerInfoData> GetLayerInfosToFpga(uint8_t group) const;
    // The clip of the input a layer shows (the computed 3D clip when 3D
    // applies); 0 when the port or clip is missing.
    int GetLayerVibVideoClipInfoToFpga(uint8_t group, uint8_t layer, tagSVibVideoMultiClip& out) const;
    // The right-eye offset of the first layer whose window overlaps the area
    // of the device-wide output port; all zero when nothing applies.
    tagSOG3DRightEyeOffset Get3DRightEyeOffsetByPort(uint8_t group, uint8_t port) const;
    // Sets the brightness of every output port named by an enabled net-port group.
    void CalcOutputNetportBright();

    // Creates, re-marks or marks absent the board of a record; the plug
    // summary as one value (bytes of tagSBoardHotPlug).
    uint32_t JudgeAndDealBoardPlug(uint16_t slot, uint8_t boardType, tagEBoardSET boardSet, uint8_t present);

    // ---- Device colour state ----
    // Each setter stores the value and hands it to the video source of every
    // port of every present input board; false when nothing was done.
    bool SetColorCurveEnable(bool enable);
    bool SetColorCurvePosition(int channel, const std::vector<SRkPoint>& points);
    bool SetColorCurveTable(int channel, const std::vector<int32_t>& table);
    bool SetDevice3DLUTEanble(bool enable);
    bool SetDevice3DLUTStrength(int strength);
    bool SetDevice3DLUTFileInfo(const std::string& name, const std::string& path);
    // kDevice3DLUTPoints points; null does nothing.
    bool SetDevice3DLUTTable(const S3DLUTPoint* points);
    bool SetColorMagicEnable(bool enable);
    // Entry 0 to 11.
    bool SetColorHSV(int entry, int hue, int saturation, int value);
    // Entry 0, or entry 1 for any other value.
    bool SetColorRGB(int entry, int red, int green, int blue);
    tagSDevice3DLUTParam GetDevice3DLUTParam() const;
    tagSDeviceColorMagic GetDeviceColorMagic() const;
    tagSDeviceColorCurve GetDeviceColorCurve() const;
    void SetGamutConversion(const tagSGamutConversion& conversion);
    tagSGamutConversion GetGamutConversion() const;
    // ---- end of device colour state ----

    // ---- Follow-up of board reports: hot plug, factory reset, vsync, inputs ----
    // Removes layers of boards taken out (inputBoardPlugOut) and re-marks
    // every preset-scene id by its own scene's check (inputBoardChanged).
    void ModifyBoardHotplug(tagSBoardHotPlug& plug);
    // Every hardware-model setting back to its factory default; boards,
    // groups, ready flags and the reply route stay.
    void ModifyParamResetFactory(int unused);
    // Reacts to a new output frame interval reported by the back board.
    void DealOutputFrameIntervalChange();
    // Reacts to a changed vsync source or source frequency.
    void DealVsyncChange();
    // Fits the auto-scaled copies of disabled clips to their input picture.
    void autoSetSubBoardScalerParam();
    // Pushes changes of the presence or size of the layers' input signals.
    void DealLayerInputStable();
    // Re-sends the colour conversion of inputs whose colour conditions changed.
    void DealInputSignalChange();
    // ---- end of follow-up of board reports ----

    uint8_t m_curOutputGroupIdx = 0;
    std::vector<std::shared_ptr<COutputGroup>> m_outputGroups{std::make_shared<COutputGroup>()};
    // Pacing intervals (ms) of the fast flash packets, taken from the front;
    // read and shortened without a lock.
    std::deque<uint16_t> m_flashIntervals;
    // The front interval, removed; 0 when there is none.
    uint16_t takeFlashInterval();

private:
    // ---- Device colour state ----
    // Hands a change to the video source of every port of every present input board.
    template <typename Apply>
    void forEachVideoSource(Apply apply) const;
    void distributeColorMagicVariable();
    mutable std::mutex m_colourMutex;
    tagSDevice3DLUTParam m_device3DLUT;
    tagSDeviceColorMagic m_deviceColorMagic;
    tagSDeviceColorCurve m_deviceColorCurve;
    tagSGamutConversion m_gamutConversion;
    // ---- end of device colour state ----

    template <typename Record>
    bool copyFromGroup(uint8_t group, Record& out, Record (COutputGroup::*get)() const) const;

    CBasicData m_basicData;
    CRcvCardSimulator m_rcvCardSimulator;
    CSecurityData m_securityData;
    mutable std::mutex m_routeMutex;
    tagSFrameRoute m_transparentRcvRoute;
    std::mutex m_rcvCardFrameMutex;
    std::atomic<bool> m_deviceParamReady{false};
    std::atomic<bool> m_initParamSentPowOn{false};
};

// The hardware model of the simulated processor: every board of the chassis
// in one list, in creation order.
//
// The board list is guarded by a reader/writer lock that is not re-entrant:
// no locking lookup, create or delete runs under its write side. Boards are
// shared: the list holds each one, and every lookup hands out a shared
// pointer (a port's shares its board's ownership). A board leaving the list
// is freed when its last holder lets go, outside the lock.
class CDeviceSimulator : public CAbstractSimulator {
public:
    static CDeviceSimulator* getInstance();

    static CDeviceSimulatorHelper m_helper;

    CDeviceSimulator(const CDeviceSimulator&) = delete;
    CDeviceSimulator& operator=(const CDeviceSimulator&) = delete;
    ~CDeviceSimulator() override;

    std::string name() const override { return "DEVICE_SIMULATOR"; }
    nlohmann::json toJson() const override;

    // Board lookups. filter 1: present boards only, 0: any. A result keeps its
    // board allocated while it is held, even after the board left the list.
    // The front panel, main board and back board; the filter applies only when it is exactly 1.
    std::shared_ptr<CFrontPanelSimulator> getFrontPanelSimulator(int filter) const;
    std::shared_ptr<CMainBoardSimulator> getMainBoardSimulator(int filter) const;
    std::shared_ptr<CBackBoardSimulator> getBackBoardSimulator(int filter) const;
    // Every board in creation order.
    std::vector<std::shared_ptr<CBaseBoard>> getSubBoardSimulators(int filter) const;
    // First board with that slot and type; slot 0xFFFF or type 0xFF (not both) match any.
    std::shared_ptr<CBaseBoard> getSubBoardSimulator(uint16_t slot, uint8_t boardType, int filter) const;
    // Every board of that type (0xFF: every board).
    std::vector<std::shared_ptr<CBaseBoard>> getSubBoardSimulatorByBoardType(uint8_t boardType, int filter) const;
    std::vector<std::shared_ptr<CInputBoardSimulator>> getInputBoardSimulators(int filter) const;
    // Slot 0xFFFF: every input board; otherwise the one found by getInputBoardSimulator.
    std::vector<std::shared_ptr<CInputBoardSimulator>> getInputBoardSimulators(uint16_t slot, uint8_t boardType,
                                                                               int filter) const;
    std::vector<std::shared_ptr<COutputBoardSimulator>> getOutputBoardSimulators(int filter) const;
    std::vector<std::shared_ptr<COutputBoardSimulator>> getOutputBoardSimulators(uint16_t slot, uint8_t boardType,
                                                                                 int filter) const;
    // First input board in that slot with that type (0xFF: any type).
    std::shared_ptr<CInputBoardSimulator> getInputBoardSimulator(uint16_t slot, uint8_t boardType, int filter) const;
    std::shared_ptr<COutputBoardSimulator> getOutputBoardSimulator(uint16_t slot, uint8_t boardType,
                                                                   int filter) const;
    // The port with that index on the input board at that slot and type.
    std::shared_ptr<CInputPortSimulator> getInputPortSimulator(uint16_t slot, uint8_t boardType, uint8_t portIdx,
                                                               int filter) const;
    // The port with that device-wide index on the output board at that slot and type.
    std::shared_ptr<COutputPortSimulator> getOutputPortSimulator(uint16_t slot, uint8_t boardType, uint8_t portIdx,
                                                                 int filter) const;
    // The port with that device-wide index on any output board, and its board.
    std::shared_ptr<COutputPortSimulator> getOutputPortSimulator(uint8_t portIdx, int filter) const;
    std::shared_ptr<COutputBoardSimulator> getOutputBoardSimulator(uint8_t portIdx, int filter) const;

    // Creates the board object of that set and type and appends it; null,
    // with nothing created, for sets other than 2, 4, 5 and 6.
    std::shared_ptr<CBaseBoard> createSubBoardSimulator(uint8_t slot, uint8_t boardType, tagEBoardSET boardSet,
                                                        uint8_t present);
    // Removes the first board in that slot whose type differs; 1 when one was
    // removed. The board is freed once no lookup's result holds it.
    int DeleteSubBoardSimulator(uint8_t slot, uint8_t boardType);
    // Applies one board-information record; the plug change it made is ORed into `plug`.
    void updateSubBoardSimulator(const tagSBoardInfo* info, tagSBoardHotPlug& plug);

private:
    class CGarbo {
    public:
        ~CGarbo();
    };

    CDeviceSimulator();

    std::shared_ptr<CBaseBoard> findBoard(uint16_t slot, uint8_t boardType, int filter) const;
    // The port and the board that owns it; both null when no board has it.
    std::pair<std::shared_ptr<COutputPortSimulator>, std::shared_ptr<COutputBoardSimulator>>
    findOutputPort(uint8_t portIdx, int filter) const;

    static CDeviceSimulator* m_pInstance;
    static std::mutex m_mutex;
    static CGarbo garbo;

    std::string m_className = "CDeviceSimulator";
    mutable std::shared_mutex m_boardLock;
    std::shared_ptr<CFrontPanelSimulator> m_frontPanel;
    std::shared_ptr<CMainBoardSimulator> m_mainBoard;
    std::shared_ptr<CBackBoardSimulator> m_backBoard;
    std::vector<std::shared_ptr<CBaseBoard>> m_boards;
    // Records are applied one at a time.
    std::mutex m_updateMutex;
};
