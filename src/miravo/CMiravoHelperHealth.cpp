// Health-alert and dynamic-gamut operations of the current project. The
// health operations only store their settings; the dynamic-gamut ones also
// hand them to the translator.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "core/configure.h"
#include "device/CDeviceBase.h"
#include "device/CDynaGamut.h"
#include "device/CHealthSetting.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/ColorSpaceRecord.h"
#include "miravo/CmiravoOptLog.h"

namespace {
constexpr double kHealthChromaScale = 100000.0;
}  // namespace

bool CMiravoHelper::SetBInputAlert(bool on)
{
    m_optLog->operation(m_className, "SetBInputAlert");
    m_pDeviceBase->SetBInputAlert(on);
    return true;
}

bool CMiravoHelper::SetInputSignalInfo(int slot, int boardType, int sameBoardIndex, int signalIndex, int signalType,
                                       bool selected, bool expectFormat, int width, int height, int frameRate)
{
    m_optLog->operation(m_className, "SetInputSignalInfo");
    SInputInfo info;
    info.sMask = SSignalMask{slot, boardType, sameBoardIndex, signalIndex, signalType};
    info.bInputSelected = selected;
    info.bExpectFormat = expectFormat;
    info.iExpectWidth = width;
    info.iExpectHeight = height;
    info.dExpectFramerate = frameRate / 100.0;
    SHealthSetting health;
    m_pDeviceBase->GetHealthSetting(health);
    const std::vector<SInputInfo>& listed = health.lInputSignals;
    const bool held = std::any_of(listed.begin(), listed.end(),
                                  [&](const SInputInfo& entry) { return entry.sMask.IsSameSignal(info.sMask); });
    if (!RoomForKey("CMiravoHelper/SetInputSignalInfo expected inputs", held, listed.size(),
                    m_storeLimits.expectedInputs)) {
        return false;
    }
    m_pDeviceBase->SetInputSignalInfo(info);
    return true;
}

bool CMiravoHelper::SetCableErrorRate(bool on)
{
    m_optLog->operation(m_className, "SetCableErrorRate");
    m_pDeviceBase->SetCableErrorRate(on);
    return true;
}

bool CMiravoHelper::SetRcvTemperatureInfo(bool on, int limit)
{
    m_optLog->operation(m_className, "SetRcvTemperatureInfo");
    m_pDeviceBase->SetRcvTemperatureInfo(SRcvTemperature{on, static_cast<double>(limit)});
    return true;
}

bool CMiravoHelper::SetRcvHumidity(bool on, int limit)
{
    m_optLog->operation(m_className, "SetRcvHumidity");
    m_pDeviceBase->SetRcvHumidity(SRcvHumidity{on, limit});
    return true;
}

bool CMiravoHelper::SetRcvVoltage(bool on1, int min1, int max1, bool on2, int min2, int max2, bool on3, int min3,
                                  int max3, bool on4, int min4, int max4)
{
    m_optLog->operation(m_className, "SetRcvVoltage");
    const bool on[4] = {on1, on2, on3, on4};
    const int minimum[4] = {min1, min2, min3, min4};
    const int maximum[4] = {max1, max2, max3, max4};
    SRcvVoltage voltage;
    for (size_t i = 0; i < 4; ++i) {
        voltage.range[i] = SVoltageRange{on[i], minimum[i] / 10.0, maximum[i] / 10.0};
    }
    m_pDeviceBase->SetVoltage(voltage);
    return true;
}

bool CMiravoHelper::SetRcvPSU(bool allPower)
{
    m_optLog->operation(m_className, "SetRcvPSU");
    m_pDeviceBase->SetPSU(SPSU{allPower});
    return true;
}

bool CMiravoHelper::SetRcvFan(bool on)
{
    m_optLog->operation(m_className, "SetRcvFan");
    m_pDeviceBase->SetBFan(on);
    return true;
}

bool CMiravoHelper::SetBEmailNotify(bool on)
{
    m_optLog->operation(m_className, "SetBEmailNotify");
    m_pDeviceBase->SetBEmailNotify(on);
    return true;
}

bool CMiravoHelper::SetBRecoveryNotify(bool on)
{
    m_optLog->operation(m_className, "SetBRecoveryNotify");
    m_pDeviceBase->SetBRecoveryNotify(on);
    return true;
}

bool CMiravoHelper::SetSenderMail(const std::string& address, const std::string& password,
                                  const std::string& smtpServer, bool sslOn, int port)
{
    // The account is a secret: only the operation's name is logged.
    m_optLog->operation(m_className, "SetSenderMail");
    m_pDeviceBase->SetSenderMail(SSenderMail{address, password, smtpServer, sslOn, port});
    return true;
}

bool CMiravoHelper::SetReceiverMails(const std::vector<SRkRecevierMail>& mails)
{
    m_optLog->operation(m_className, "SetReceiverMails");
    std::vector<SReceiverMail> list;
    list.reserve(mails.size());
    for (size_t i = 0; i < mails.size(); ++i) {
        list.push_back(SReceiverMail{mails[i].name, mails[i].address});
    }
    m_pDeviceBase->SetReceiverMails(list);
    return true;
}

bool CMiravoHelper::SetBAlwaysDisplay(bool on)
{
    m_optLog->operation(m_className, "SetBAlwaysDisplay");
    m_pDeviceBase->SetBAlwaysDisplay(on);
    return true;
}

bool CMiravoHelper::SetDynaOnOff(bool enable)
{
    m_optLog->operation(m_className, "SetDynaOnOff");
    m_pDeviceBase->SetDynaOnOff(enable);
    return m_miravoTrans->SetDynaOnOff(enable);
}

bool CMiravoHelper::SetDynaColorspace(int globalSelect, int redSelect, int redX, int redY, int greenSelect,
                                      int greenX, int greenY, int blueSelect, int blueX, int blueY, int whiteSelect,
                                      int whiteX, int whiteY, int colorTemperature, bool hdmiInfoFrame)
{
    m_optLog->operation(m_className, "SetDynaColorspace");
    SInputColorSpace space = colorSpaceRecord(globalSelect, redSelect, redX, redY, greenSelect, greenX, greenY,
                                              blueSelect, blueX, blueY, whiteSelect, whiteX, whiteY, kHealthChromaScale);
    space.colorTemperature = colorTemperature / kHealthChromaScale;
    space.bHDMInfoframe = hdmiInfoFrame;
    m_pDeviceBase->SetDynaColorSpace(space);
    return m_miravoTrans->SetDynaColorspace(globalSelect, redSelect, redX, redY, greenSelect, greenX, greenY,
                                            blueSelect, blueX, blueY, whiteSelect, whiteX, whiteY, colorTemperature,
                                            hdmiInfoFrame);
}

bool CMiravoHelper::SetCustomColorGamut(SDColorGamutInfo gamut)
{
    m_optLog->operation(m_className, "SetCustomColorGamut");
    m_pDeviceBase->SetCustomColorGamut(gamut);
    // A file that cannot be written leaves the stored gamut and the
    // translator's work as they are; the device model logs the failure.
    CConfigure configure;
    m_pDeviceBase->SaveCustomColorGamutXml(configure.GetCabinetGamutFilePath());
    return m_miravoTrans->SetCustomColorGamut(gamut);
}

bool CMiravoHelper::SetDynaColorTemp(bool enable)
{
    m_optLog->operation(m_className, "SetDynaColorTemp");
    m_pDeviceBase->SetDynaColorTempAdjust(enable);
    m_miravoTrans->SetDynaColorTempAdjust(enable);
    return true;
}
