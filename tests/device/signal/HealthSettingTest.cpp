/*
 * Checks the alert settings of a device: their defaults, the change reports of the setters and the
 * list of expected inputs. CHealthSetting is tested alone first; the last test goes through
 * CProcessorKestin to see when a setting marks the project as modified. Most setters return true
 * when the stored value really changes, whereas SetInputSignalInfo reports success for an equal
 * value too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "device/CHealthSetting.h"
#include "device/CProcessorKestin.h"

namespace {

TEST(HealthSetting, FreshObjectDefaults)
{
    CHealthSetting object;
    SHealthSetting s;
    // Filled with other values first, to prove that GetHealthSetting overwrites the whole
    // structure, lists included.
    s.bFan = true;
    s.lReceiverMails.push_back(SReceiverMail{"a", "b"});
    object.GetHealthSetting(s);
    EXPECT_TRUE(s.sRcvTemperature.bRcvTemperature);
    EXPECT_DOUBLE_EQ(s.sRcvTemperature.iRcvTemperature, 60.0);
    EXPECT_TRUE(s.sRcvHumidity.bRcvHumidity);
    EXPECT_EQ(s.sRcvHumidity.iRcvHumidity, 85);
    EXPECT_TRUE(s.sPSU.bPSU);
    for (const SVoltageRange& range : s.sRcvVoltage.range) {
        EXPECT_FALSE(range.bOn);
        EXPECT_DOUBLE_EQ(range.dMin, 5.0);
        EXPECT_DOUBLE_EQ(range.dMax, 12.0);
    }
    EXPECT_FALSE(s.bAlwaysDisplay || s.bVideoInputAlert || s.bNetworkCable || s.bFan || s.bEmailNotify ||
                 s.bRecoveryNotify);
    EXPECT_TRUE(s.sSenderMail == SSenderMail());
    EXPECT_TRUE(s.lInputSignals.empty());
    EXPECT_TRUE(s.lReceiverMails.empty());
}

TEST(HealthSetting, SettersReportChanges)
{
    CHealthSetting object;
    EXPECT_FALSE(object.SetBFan(false));
    EXPECT_TRUE(object.SetBFan(true));
    EXPECT_FALSE(object.SetPSU(SPSU{true}));
    EXPECT_TRUE(object.SetPSU(SPSU{false}));
    // Doubles are compared with a tolerance: 5e-7 degrees off the default 60 is no change, and the
    // same holds for the voltage limits below.
    EXPECT_FALSE(object.SetRcvTemperatureInfo(SRcvTemperature{true, 60.0 + 5e-7}));
    EXPECT_TRUE(object.SetRcvTemperatureInfo(SRcvTemperature{true, 61.0}));
    EXPECT_FALSE(object.SetRcvHumidity(SRcvHumidity{true, 85}));
    EXPECT_TRUE(object.SetRcvHumidity(SRcvHumidity{true, 80}));

    SRcvVoltage voltage;
    voltage.range[2].dMax += 5e-7;
    EXPECT_FALSE(object.SetVoltage(voltage));
    voltage.range[3].bOn = true;
    EXPECT_TRUE(object.SetVoltage(voltage));

    SSenderMail mail{"a@b.c", "pw", "smtp.b.c", true, 25};
    EXPECT_TRUE(object.SetSenderMail(mail));
    EXPECT_FALSE(object.SetSenderMail(mail));
    // One differing field is enough to make the whole mail record count as changed.
    mail.iSenderPort = 465;
    EXPECT_TRUE(object.SetSenderMail(mail));

    std::vector<SReceiverMail> mails;
    EXPECT_FALSE(object.SetReceiverMails(mails));
    mails.push_back(SReceiverMail{"Ops", "ops@b.c"});
    EXPECT_TRUE(object.SetReceiverMails(mails));
    EXPECT_FALSE(object.SetReceiverMails(mails));

    SHealthSetting s;
    object.GetHealthSetting(s);
    EXPECT_EQ(s.sSenderMail.iSenderPort, 465);
    EXPECT_EQ(s.lReceiverMails.size(), 1u);
    // PSU was switched off and a receiver added above, so the checks that follow show a real
    // reset.
    object.SetDefault();
    object.GetHealthSetting(s);
    EXPECT_TRUE(s.lReceiverMails.empty());
    EXPECT_TRUE(s.sPSU.bPSU);
}

TEST(HealthSetting, ExpectedInputsShareOneEntryPerInput)
{
    CProcessorKestin device{SUUID("01020304-0506-0708-090A0B0C0D0E0F10"), true};
    device.IsProjectModify(true);
    SInputInfo info;
    info.sMask.slotNum = 2;
    info.sMask.sourceIndex = 1;
    info.iExpectWidth = 1920;
    EXPECT_TRUE(device.SetInputSignalInfo(info));
    // Reading with true also clears the mark, so the second true below has to come from the second
    // call, although that call passes an equal value.
    EXPECT_TRUE(device.IsProjectModify(true));
    EXPECT_TRUE(device.SetInputSignalInfo(info));
    EXPECT_TRUE(device.IsProjectModify(true));
    // sameBoardIndex is not part of the entry's identity: slot 2, source 1 is found again and its
    // width and mask are replaced. Changing sourceIndex to 2 then creates the second entry.
    info.sMask.sameBoardIndex = 4;
    info.iExpectWidth = 3840;
    EXPECT_TRUE(device.SetInputSignalInfo(info));
    info.sMask.sourceIndex = 2;
    device.SetInputSignalInfo(info);
    SHealthSetting s;
    device.GetHealthSetting(s);
    ASSERT_EQ(s.lInputSignals.size(), 2u);
    EXPECT_EQ(s.lInputSignals[0].iExpectWidth, 3840);
    EXPECT_EQ(s.lInputSignals[0].sMask.sameBoardIndex, 4);
    // An unchanged value leaves the project unmarked.
    device.IsProjectModify(true);
    EXPECT_FALSE(device.SetBFan(false));
    EXPECT_FALSE(device.IsProjectModify(false));
}

}  // namespace
