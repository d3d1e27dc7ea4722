#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "core/frameWrapper.h"
#include "hardware/CBackBoardSimulator.h"
#include "hardware/CBaseBoard.h"
#include "hardware/CBasicData.h"
#include "hardware/CFrontPanelSimulator.h"
#include "hardware/CInputBoardSimulator.h"
#include "hardware/CInputPortSimulator.h"
#include "hardware/CMainBoardSimulator.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/COutputGroup.h"
#include "hardware/CRcvCardSimulator.h"
#include "hardware/CSecurityData.h"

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

class CDeviceSimulatorHelper {
public:
    CDeviceSimulatorHelper() = default;

    CBasicData* getBasicData() { return &m_basicData; }
    CRcvCardSimulator* getRcvCardSimulator() { return &m_rcvCardSimulator; }
    CSecurityData* getSecurityData() { return &m_securityData; }
    // The route of the last receiving-card tunnel request, replaced and read whole.
    void setTransparentRcvRoute(const tagSFrameRoute& route);
    tagSFrameRoute getTransparentRcvRoute() const;
    // Tells the device model, the desktop application (unless noPush) and
    // the FPGA side whether another control program is connected.
    void isOtherSoftWareConnect(bool connected, bool noPush);

    // Requests of the desktop application are served only while set.
    void SetDeviceParamReady(int ready) { m_deviceParamReady = ready != 0; }
    bool GetDeviceParamReady() const { return m_deviceParamReady.load(); }
    void InitParamSentPowOnFinish(int finished) { m_initParamSentPowOn = finished != 0; }
    bool GetInitParamSentPowOnFinish() const { return m_initParamSentPowOn.load(); }

    // The present back board's board count and slot record; all zero without one.
    tagSBoardCntAndSlot getBoardCntAndSlot() const;
    // The main board's output type; 0 without a present main board.
    int GetOutputType() const;
    // Creates, re-marks or marks absent the board of a record; the plug
    // summary as one value (bytes of tagSBoardHotPlug).
    uint32_t JudgeAndDealBoardPlug(uint16_t slot, uint8_t boardType, tagEBoardSET boardSet, uint8_t present);

    uint8_t m_curOutputGroupIdx = 0;
    std::vector<std::shared_ptr<COutputGroup>> m_outputGroups{std::make_shared<COutputGroup>()};

private:
    CBasicData m_basicData;
    CRcvCardSimulator m_rcvCardSimulator;
    CSecurityData m_securityData;
    mutable std::mutex m_routeMutex;
    tagSFrameRoute m_transparentRcvRoute;
    std::atomic<bool> m_deviceParamReady{false};
    std::atomic<bool> m_initParamSentPowOn{false};
};

// The hardware model of the simulated processor: every board of the chassis
// in one list, in creation order.
//
// The board list is guarded by a reader/writer lock that is not re-entrant:
// no locking lookup, create or delete runs under its write side. A board
// leaving the list stays allocated until the model is destroyed, so pointers
// handed out earlier stay valid.
class CDeviceSimulator : public CAbstractSimulator {
public:
    static CDeviceSimulator* getInstance();

    static CDeviceSimulatorHelper m_helper;

    CDeviceSimulator(const CDeviceSimulator&) = delete;
    CDeviceSimulator& operator=(const CDeviceSimulator&) = delete;
    ~CDeviceSimulator() override;

    std::string name() const override { return "DEVICE_SIMULATOR"; }
    nlohmann::json toJson() const override;

    // Board lookups. filter 1: present boards only, 0: any. Results point into
    // the model and stay valid while it lives.
    // The front panel, main board and back board; the filter applies only when it is exactly 1.
    CFrontPanelSimulator* getFrontPanelSimulator(int filter) const;
    CMainBoardSimulator* getMainBoardSimulator(int filter) const;
    CBackBoardSimulator* getBackBoardSimulator(int filter) const;
    // Every board in creation order.
    std::vector<CBaseBoard*> getSubBoardSimulators(int filter) const;
    // First board with that slot and type; slot 0xFFFF or type 0xFF (not both) match any.
    CBaseBoard* getSubBoardSimulator(uint16_t slot, uint8_t boardType, int filter) const;
    // Every board of that type (0xFF: every board).
    std::vector<CBaseBoard*> getSubBoardSimulatorByBoardType(uint8_t boardType, int filter) const;
    std::vector<CInputBoardSimulator*> getInputBoardSimulators(int filter) const;
    // Slot 0xFFFF: every input board; otherwise the one found by getInputBoardSimulator.
    std::vector<CInputBoardSimulator*> getInputBoardSimulators(uint16_t slot, uint8_t boardType, int filter) const;
    std::vector<COutputBoardSimulator*> getOutputBoardSimulators(int filter) const;
    std::vector<COutputBoardSimulator*> getOutputBoardSimulators(uint16_t slot, uint8_t boardType, int filter) const;
    // First input board in that slot with that type (0xFF: any type).
    CInputBoardSimulator* getInputBoardSimulator(uint16_t slot, uint8_t boardType, int filter) const;
    COutputBoardSimulator* getOutputBoardSimulator(uint16_t slot, uint8_t boardType, int filter) const;
    // The port with that index on the input board at that slot and type.
    CInputPortSimulator* getInputPortSimulator(uint16_t slot, uint8_t boardType, uint8_t portIdx, int filter) const;
    // The port with that device-wide index on the output board at that slot and type.
    COutputPortSimulator* getOutputPortSimulator(uint16_t slot, uint8_t boardType, uint8_t portIdx, int filter) const;
    // The port with that device-wide index on any output board, and its board.
    COutputPortSimulator* getOutputPortSimulator(uint8_t portIdx, int filter) const;
    COutputBoardSimulator* getOutputBoardSimulator(uint8_t portIdx, int filter) const;

    // Creates the board object of that set and type and appends it; null,
    // with nothing created, for sets other than 2, 4, 5 and 6.
    CBaseBoard* createSubBoardSimulator(uint8_t slot, uint8_t boardType, tagEBoardSET boardSet, uint8_t present);
    // Removes the first board in that slot whose type differs; 1 when one was removed.
    int DeleteSubBoardSimulator(uint8_t slot, uint8_t boardType);
    // Applies one board-information record; the plug change it made is ORed into `plug`.
    void updateSubBoardSimulator(const tagSBoardInfo* info, tagSBoardHotPlug& plug);

private:
    class CGarbo {
    public:
        ~CGarbo();
    };

    CDeviceSimulator();

    CBaseBoard* findBoard(uint16_t slot, uint8_t boardType, int filter) const;
    COutputPortSimulator* findOutputPort(uint8_t portIdx, int filter, COutputBoardSimulator** board) const;
    void appendBoard(std::unique_ptr<CBaseBoard> board);

    static CDeviceSimulator* m_pInstance;
    static std::mutex m_mutex;
    static CGarbo garbo;

    std::string m_className = "CDeviceSimulator";
    mutable std::shared_mutex m_boardLock;
    CFrontPanelSimulator* m_frontPanel = nullptr;
    CMainBoardSimulator* m_mainBoard = nullptr;
    CBackBoardSimulator* m_backBoard = nullptr;
    std::vector<std::unique_ptr<CBaseBoard>> m_boards;
    // Removed boards stay allocated: lookups hand out plain pointers.
    std::vector<std::unique_ptr<CBaseBoard>> m_removedBoards;
    // Records are applied one at a time.
    std::mutex m_updateMutex;
};
