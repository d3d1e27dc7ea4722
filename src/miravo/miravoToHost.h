#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/ValueTypes.h"
#include "device/CInputSignal.h"
#include "device/CNetwork.h"
#include "device/COutputPort.h"
#include "device/CPrcBasicData.h"
#include "device/CPrcStatusData.h"

// One notification for the desktop application: its id and message bytes
// (at least one byte).
struct SPushToHostFrame {
    uint32_t id = 0;
    std::vector<uint8_t> data;
    // The message's full type name (its generated descriptor's); null when
    // the data is no message of the project's schemas.
    const std::string* type = nullptr;
};

// Progress of a long task: type, status, percent and four extra values.
struct SPrcProgressInfo {
    int32_t iTaskType = 0;
    int32_t iStatus = 0;
    int32_t iProgress = 0;
    int32_t iAddParam1 = 0;
    int32_t iAddParam2 = 0;
    int32_t iAddParam3 = 0;
    int32_t iAddParam4 = 0;
};

// The settings reported after a factory reset.
struct SPrcSetFactory {
    std::string strPrcName;
    SNetworkControl networkControl;
    bool bCabinetRearLed = false;
    bool bOnlyRearIndicator = false;
    SLogSetInfo logInfo;
};

// Builders of the notifications pushed to the desktop application. Each
// returns the serialized message with its id; a message that serializes to
// nothing travels as one zero byte. Text fields are sent as valid UTF-8
// (invalid sequences become U+FFFD); byte fields are sent as given. Scaled
// values outside the int32 range saturate at its ends.
class miravoToHost {
public:
    static constexpr uint32_t kPrcSubBoardMiss = 0x010101;
    static constexpr uint32_t kPrcNameChange = 0x010201;
    static constexpr uint32_t kPrcSubBoardTemp = 0x010202;
    static constexpr uint32_t kPrcScrFreeze = 0x010203;
    static constexpr uint32_t kPrcScrBlackout = 0x010204;
    static constexpr uint32_t kPrcTestModel = 0x010205;
    static constexpr uint32_t kPrcSetFactory = 0x010206;
    static constexpr uint32_t kPrcVsyncInfo = 0x010207;
    static constexpr uint32_t kPrcConnectInfo = 0x010208;
    static constexpr uint32_t kPrcCurGenlockSource = 0x010209;
    static constexpr uint32_t kPrcCabinetRealMaxBright = 0x01020a;
    static constexpr uint32_t kInputSourceAdd = 0x010301;
    static constexpr uint32_t kInputSourceMiss = 0x010302;
    static constexpr uint32_t kInputSourceChange = 0x010303;
    static constexpr uint32_t kReferenceInChange = 0x010304;
    static constexpr uint32_t kOutputportAdd = 0x010401;
    static constexpr uint32_t kOutputportMiss = 0x010402;
    static constexpr uint32_t kReceiverAdd = 0x010504;
    static constexpr uint32_t kReceiverMiss = 0x010505;
    static constexpr uint32_t kReceiverChange = 0x010506;
    static constexpr uint32_t kRunLogChange = 0x010601;
    static constexpr uint32_t kCurPrjChange = 0x010701;
    static constexpr uint32_t kProjectNew = 0x010702;
    static constexpr uint32_t kProjectClose = 0x010703;
    static constexpr uint32_t kProjectOpen = 0x010704;
    static constexpr uint32_t kProjectDelete = 0x010705;
    static constexpr uint32_t kProjectRename = 0x010706;
    static constexpr uint32_t kPresetLoad = 0x010801;
    static constexpr uint32_t kCurPrjBright = 0x010802;
    static constexpr uint32_t kCurPrjColorTemperature = 0x010803;
    static constexpr uint32_t kCurPrjGenlock = 0x010804;
    static constexpr uint32_t kCurPrjSignalColorAdjust = 0x010805;
    static constexpr uint32_t kCabiParamPackAdd = 0x010901;
    static constexpr uint32_t kCabiParamPackDelete = 0x010902;
    static constexpr uint32_t kTaskProgress = 0x010a01;

    // Processor boards and state.
    static SPushToHostFrame getPrcSubBoardMiss(const SBoardMask& mask);
    static SPushToHostFrame getPrcNameChange(const std::string& name);
    static SPushToHostFrame getPrcSubBoardTemp(const SDeviceTemperature& temperature);
    static SPushToHostFrame getPrcScrFreeze(const bool& freezed);
    static SPushToHostFrame getPrcScrBlackout(const bool& blackout);
    static SPushToHostFrame getPrcTestModel(const bool& enable, const int& type);
    static SPushToHostFrame getPrcSetFactory(const SPrcSetFactory& factory);
    static SPushToHostFrame getPrcVsyncInfo(const double& frameRate);
    static SPushToHostFrame getPrcConnectInfo(const bool& otherSoftware);
    static SPushToHostFrame getPrcCurGenlockSource(const SGenlockSource& source);
    static SPushToHostFrame getPrcCabinetRealMaxBright(const std::map<unsigned, int>& brightness);

    // Input sources and output ports.
    static SPushToHostFrame getInputSourceAdd(const SInputSignal& signal);
    static SPushToHostFrame getInputSourceMiss(const SSignalMask& mask);
    static SPushToHostFrame getInputSourceChange(const SInputSignal& signal);
    static SPushToHostFrame getReferenceInChange(const SReferenceInStatus& status);
    static SPushToHostFrame getOutputportAdd(const std::vector<SOutputPort>& ports,
                                             const std::vector<SOutputFiber>& fibers);
    static SPushToHostFrame getOutputportMiss(const std::vector<SOutputMask>& ports,
                                              const std::vector<SOutputMask>& fibers);

    // Receiving cards.
    static SPushToHostFrame getReceiverAdd(const std::vector<SReceiverStatus>& cards);
    static SPushToHostFrame getReceiverMiss(const std::vector<SReceiverMask>& masks);
    static SPushToHostFrame getReceiverChange(const std::vector<SReceiverStatus>& cards);

    // Run log, projects, current project, packs and tasks. Byte arguments
    // are copied; a null pointer or a length below 1 gives one empty element.
    static SPushToHostFrame getRunLogChange(const std::string& line);
    static SPushToHostFrame getCurPrjChange(const std::string& projectId, const char* data, const int& length);
    static SPushToHostFrame getProjectNew(const SProjectBasicInfo& project);
    static SPushToHostFrame getProjectClose(const SProjectBasicInfo& project);
    static SPushToHostFrame getProjectOpen(const std::string& projectId, const char* data, const int& length);
    static SPushToHostFrame getProjectDelete(const std::string& projectId);
    static SPushToHostFrame getProjectRename(const std::string& projectId, const std::string& name);
    static SPushToHostFrame getPresetLoad(const char* data, const int& length);
    static SPushToHostFrame getCurPrjBright(const int& brightness);
    static SPushToHostFrame getCurPrjColorTemperature(const int& temperature);
    static SPushToHostFrame getCurPrjGenlock(const SGenlockSource& source);
    static SPushToHostFrame getCurPrjSignalColorAdjust(const SSignalMask& mask, const SColorAdjust& adjust);
    static SPushToHostFrame getCabiParamPackAdd(const char* data, const int& length);
    static SPushToHostFrame getCabiParamPackDelete(const std::string& packageId);
    static SPushToHostFrame getTaskProgress(const SPrcProgressInfo& progress);

    // value x factor, truncated toward zero (rounded half away from zero
    // when round is set), saturated to the int32 range; NaN gives 0.
    static int32_t scaleToInt32(double value, double factor, bool round = false);
    // The gamut rule: value x factor in single precision, then truncated
    // and saturated as above.
    static int32_t scaleFloatToInt32(float value, float factor);
};
