/*
 * Sends health and dynamic-gamut requests through the dispatcher and checks the answer, the values
 * the device then holds and what reaches the logs. Small encoders build the protobuf payloads, and
 * tables of rows pair each payload with its expected result and a check on the device. The rows
 * run in order on one shared device, so many of them rely on what an earlier row stored. Further
 * cases call the helper's operations directly, read a stored gamut back through the status
 * request, and search the logs and answers for sender data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "device/CDynaGamut.h"
#include "device/CHealthSetting.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CDealHtaFrame0002Thread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CmiravoOptLog.h"
#include "miravo/RequestFrames.h"
#include "miravo/SyncAnswer.h"
#include "vprotocal/protobuf/DetectAnswer.pb.h"
#include "vprotocal/protobuf/ProjectOperate.DynamicGamut.pb.h"
#include "vprotocal/protobuf/ProjectOperate.HealthSet.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace health_requests_test {

namespace {

// Bound while the program's globals are initialised, so the test home is set up before a test
// first asks for the base object.
const auto& g_healthRequestsHome = TestHome::path();

namespace hs = ProjectOperate::HealthSet;
namespace dg = ProjectOperate::DynamicGamut;

using syncanswer::kNoAnswer;

// Every access to the device in these tests goes through here; the cast to void merely marks the
// global as used.
CMiravoBase* base()
{
    (void)g_healthRequestsHome;
    return CMiravoBase::getInstance();
}

CDeviceBase& device() { return *base()->getHelper()->getDeviceBase(); }

// Returns a filled local copy, so a check that keeps the result sees one consistent state, while
// each new call reads the device again.
SHealthSetting health()
{
    SHealthSetting setting;
    device().GetHealthSetting(setting);
    return setting;
}

// Gives back the answer frames themselves, for cases that look into their bytes; send() reduces a
// request to its result code. The base object is fetched first so that it exists before the
// dispatch.
std::vector<FrameWrapperPtr> request(uint8_t main, uint8_t sub, uint8_t grand, const std::string& payload)
{
    (void)base();
    return syncanswer::dispatch(main, sub, grand, 0x31, payload);
}

// The sender handed to the row runner. It yields the operation result, 1 or 0 in the rows below,
// or kNoAnswer for a request that is not answered.
int send(uint8_t sub, uint8_t grand, const std::string& payload)
{
    (void)base();
    return syncanswer::opResult(sub, grand, 0x31, payload);
}

using syncanswer::encoded;

// Slot, board type, signal index and signal type are fixed, so repeated calls describe the same
// input and differ just in the arguments. The frame rate travels in hundredths: 5994 stands for
// 59.94.
std::string signal(int sameBoardIndex, int frameRate, bool selected, int width)
{
    return encoded<hs::CSetInputSignalInfo>([&](auto& m) {
        m.set_slot_number(3);
        m.set_board_type(0x21);
        m.set_same_board_index(sameBoardIndex);
        m.set_signal_index(1);
        m.set_signal_type(2);
        m.set_is_input_selected(selected);
        m.set_is_expect_format(true);
        m.set_expect_width(width);
        m.set_expect_height(1080);
        m.set_expect_frame_rate(frameRate);
    });
}

// Encodes the pairs in list order, blanks and repeats included; mails() turns the same list into
// the value expected on the device.
std::string recipients(const std::vector<std::pair<std::string, std::string>>& list)
{
    return encoded<hs::CSetReceiverMails>([&](auto& m) {
        for (const auto& [name, address] : list) {
            hs::SRcvMail* entry = m.add_rcv_mails();
            entry->set_name(name);
            entry->set_address(address);
        }
    });
}

// Counterpart of recipients(): what the device should hold after that payload, entry for entry and
// in the same order.
std::vector<SReceiverMail> mails(const std::vector<std::pair<std::string, std::string>>& list)
{
    std::vector<SReceiverMail> out;
    for (const auto& [name, address] : list) {
        out.push_back({name, address});
    }
    return out;
}

// Server and SSL switch are constant, so rows can differ in address, password or port alone.
std::string sender(const std::string& address, const std::string& password, int port)
{
    return encoded<hs::CSetSenderMail>([&](auto& m) {
        m.set_email_address(address);
        m.set_email_password(password);
        m.set_smtp_server("smtp.b.c");
        m.set_is_ssl_on(true);
        m.set_send_port(port);
    });
}

using syncanswer::SRow;

const std::vector<std::pair<std::string, std::string>> kTwo = {{"Ann", "ann@b.c"}, {"Bob", "bob@b.c"}};
// The same two entries as kTwo in reverse, to show that a mere change of order is stored as well.
const std::vector<std::pair<std::string, std::string>> kSwapped = {{"Bob", "bob@b.c"}, {"Ann", "ann@b.c"}};
// One blank entry and one duplicate: the stored list must still have three entries.
const std::vector<std::pair<std::string, std::string>> kRepeats = {{"", ""}, {"Ann", "ann@b.c"}, {"Ann", "ann@b.c"}};

// In order: each row starts from what the rows before it left.
std::vector<SRow> healthRows()
{
    // A row names its case, then gives sub and grand code, payload, expected result and the check
    // that runs on the device. An empty payload is a valid protobuf message with every field at
    // its default, which is why it switches an alert off or empties a list.
    return {
        {"input alert on", 19, 1, encoded<hs::CSetBInputAlert>([](auto& m) { m.set_is_video_input_alert(true); }), 1,
         [](CDeviceBase&) { EXPECT_TRUE(health().bVideoInputAlert); }, true},
        {"input alert off, empty payload", 19, 1, "", 1, [](CDeviceBase&) { EXPECT_FALSE(health().bVideoInputAlert); },
         true},
        {"expected input 59.94", 19, 2, signal(0, 5994, true, 1920), 1,
         [](CDeviceBase&) {
             const SHealthSetting h = health();
             ASSERT_EQ(h.lInputSignals.size(), 1u);
             const SInputInfo& e = h.lInputSignals[0];
             EXPECT_EQ(e.sMask.slotNum, 3);
             EXPECT_EQ(e.sMask.boardType, 0x21);
             EXPECT_EQ(e.sMask.sameBoardIndex, 0);
             EXPECT_EQ(e.sMask.sourceIndex, 1);
             EXPECT_EQ(e.sMask.eSignalType, 2);
             EXPECT_TRUE(e.bInputSelected);
             EXPECT_TRUE(e.bExpectFormat);
             EXPECT_EQ(e.iExpectWidth, 1920);
             EXPECT_EQ(e.iExpectHeight, 1080);
             // 5994 hundredths divided by 100.
             EXPECT_DOUBLE_EQ(e.dExpectFramerate, 59.94);
         },
         true, true},
        {"same input, other same-board index: replaced", 19, 2, signal(7, 2500, false, 3840), 1,
         [](CDeviceBase&) {
             const SHealthSetting h = health();
             // Still one entry: slot, board type, signal index and signal type match the row
             // before, and the same-board index is not part of the comparison. The new values take
             // the old entry's place.
             ASSERT_EQ(h.lInputSignals.size(), 1u);
             const SInputInfo& e = h.lInputSignals[0];
             EXPECT_EQ(e.sMask.sameBoardIndex, 7);
             EXPECT_FALSE(e.bInputSelected);
             EXPECT_EQ(e.iExpectWidth, 3840);
             EXPECT_DOUBLE_EQ(e.dExpectFramerate, 25.0);
         },
         true, true},
        {"differing only in same-board index", 19, 2, signal(9, 2500, false, 3840), 1,
         [](CDeviceBase&) {
             const SHealthSetting h = health();
             ASSERT_EQ(h.lInputSignals.size(), 1u);
             // Everything but this index equals the previous request, so a 9 here shows that the
             // index alone is enough to update the entry.
             EXPECT_EQ(h.lInputSignals[0].sMask.sameBoardIndex, 9);
             EXPECT_DOUBLE_EQ(h.lInputSignals[0].dExpectFramerate, 25.0);
         },
         true, true},
        {"another input appended", 19, 2,
         encoded<hs::CSetInputSignalInfo>([](auto& m) { m.set_slot_number(4); }), 1,
         [](CDeviceBase&) {
             const SHealthSetting h = health();
             // Slot 4 matches no stored input, so the entry goes behind the first one. The fields
             // the payload leaves out arrive as 0, as the signal type shows.
             ASSERT_EQ(h.lInputSignals.size(), 2u);
             EXPECT_EQ(h.lInputSignals[0].sMask.slotNum, 3);
             EXPECT_EQ(h.lInputSignals[1].sMask.slotNum, 4);
             EXPECT_EQ(h.lInputSignals[1].sMask.eSignalType, 0);
         },
         true, true},
        {"cable alert", 19, 3, encoded<hs::CSetCableErrorRate>([](auto& m) { m.set_is_network_cable_alert(true); }), 1,
         [](CDeviceBase&) { EXPECT_TRUE(health().bNetworkCable); }, true},
        {"temperature 70", 19, 4,
         encoded<hs::CSetRcvTemperatureInfo>([](auto& m) {
             m.set_is_rcv_temperature_alert(true);
             m.set_rcv_temperature_limit(70);
         }),
         1,
         [](CDeviceBase&) {
             EXPECT_TRUE(health().sRcvTemperature.bRcvTemperature);
             // The limit is taken over unscaled, 70 to 70.0, unlike the voltages further down.
             EXPECT_DOUBLE_EQ(health().sRcvTemperature.iRcvTemperature, 70.0);
         },
         true},
        {"humidity -5, off", 19, 5, encoded<hs::CSetRcvHumidity>([](auto& m) { m.set_rcv_humidity_limit(-5); }), 1,
         [](CDeviceBase&) {
             // The payload carries only the limit, so the switch takes its default, false, while
             // the negative limit is kept as sent.
             EXPECT_FALSE(health().sRcvHumidity.bRcvHumidity);
             EXPECT_EQ(health().sRcvHumidity.iRcvHumidity, -5);
         },
         true},
        {"voltage windows", 19, 6,
         encoded<hs::CSetVoltage>([](auto& m) {
             // Voltages travel in tenths: 45 becomes 4.5 and -1 becomes -0.1. The second window
             // leaves its switch out and so stays off. The third has its minimum above its
             // maximum, 120 over 110, and is stored that way, neither swapped nor refused.
             m.set_is_voltage1_alert(true);
             m.set_voltage1_min(45);
             m.set_voltage1_max(55);
             m.set_voltage2_min(33);
             m.set_voltage2_max(36);
             m.set_is_voltage3_alert(true);
             m.set_voltage3_min(120);
             m.set_voltage3_max(110);
             m.set_is_voltage4_alert(true);
             m.set_voltage4_min(-1);
             m.set_voltage4_max(0);
         }),
         1,
         [](CDeviceBase&) {
             const SRcvVoltage v = health().sRcvVoltage;
             // The four windows in request order, already divided by ten.
             const SVoltageRange expected[4] = {{true, 4.5, 5.5}, {false, 3.3, 3.6}, {true, 12.0, 11.0}, {true, -0.1, 0.0}};
             for (int i = 0; i < 4; ++i) {
                 // Names the window in a failure message, since all four share the same three
                 // checks.
                 SCOPED_TRACE(i);
                 EXPECT_EQ(v.range[i].bOn, expected[i].bOn);
                 EXPECT_DOUBLE_EQ(v.range[i].dMin, expected[i].dMin);
                 EXPECT_DOUBLE_EQ(v.range[i].dMax, expected[i].dMax);
             }
         },
         true},
        {"supplies 1 to 4 on, all off", 19, 7,
         encoded<hs::CSetPSU>([](auto& m) {
             // With the four single switches on and the common one left out, bPSU must stay false:
             // the common switch alone decides it, as the next row confirms.
             m.set_is_power1_alert(true);
             m.set_is_power2_alert(true);
             m.set_is_power3_alert(true);
             m.set_is_power4_alert(true);
         }),
         1, [](CDeviceBase&) { EXPECT_FALSE(health().sPSU.bPSU); }, true},
        {"all supplies on", 19, 7, encoded<hs::CSetPSU>([](auto& m) { m.set_is_all_power_alert(true); }), 1,
         [](CDeviceBase&) { EXPECT_TRUE(health().sPSU.bPSU); }, true},
        {"fan", 19, 8, encoded<hs::CSetBFan>([](auto& m) { m.set_is_fan_alert(true); }), 1,
         [](CDeviceBase&) { EXPECT_TRUE(health().bFan); }, true},
        {"mail notify", 19, 9, encoded<hs::CSetBEmailNotify>([](auto& m) { m.set_is_email_notify(true); }), 1,
         [](CDeviceBase&) { EXPECT_TRUE(health().bEmailNotify); }, true},
        {"recovery notify", 19, 10, encoded<hs::CSetBRecoveryNotify>([](auto& m) { m.set_is_recovery_notify(true); }),
         1, [](CDeviceBase&) { EXPECT_TRUE(health().bRecoveryNotify); }, true},
        {"sender", 19, 11, sender("a@b.c", "S3cr3t!x", 465), 1,
         [](CDeviceBase&) {
             // Compares the whole sender at once. The two rows after it change one field each,
             // first the port and then the password, so each shows that a single differing field
             // is stored; port 70000 is kept although it exceeds 16 bits.
             EXPECT_EQ(health().sSenderMail, (SSenderMail{"a@b.c", "S3cr3t!x", "smtp.b.c", true, 465}));
         },
         true},
        {"sender, port only differs", 19, 11, sender("a@b.c", "S3cr3t!x", 70000), 1,
         [](CDeviceBase&) { EXPECT_EQ(health().sSenderMail.iSenderPort, 70000); }, true},
        {"sender, password only differs", 19, 11, sender("a@b.c", "other", 70000), 1,
         [](CDeviceBase&) { EXPECT_EQ(health().sSenderMail.sSenderPassword, "other"); }, true},
        {"two recipients", 19, 12, recipients(kTwo), 1,
         [](CDeviceBase&) { EXPECT_EQ(health().lReceiverMails, mails(kTwo)); }, true},
        {"the same in another order", 19, 12, recipients(kSwapped), 1,
         [](CDeviceBase&) { EXPECT_EQ(health().lReceiverMails, mails(kSwapped)); }, true},
        {"empty and repeated recipients kept", 19, 12, recipients(kRepeats), 1,
         [](CDeviceBase&) { EXPECT_EQ(health().lReceiverMails, mails(kRepeats)); }, true},
        {"no recipients, empty payload", 19, 12, "", 1,
         [](CDeviceBase&) { EXPECT_TRUE(health().lReceiverMails.empty()); }, true},
        {"always display", 19, 13, encoded<hs::CSetAlwaysDisplay>([](auto& m) { m.set_is_alwaysdisplay_alert(true); }),
         1, [](CDeviceBase&) { EXPECT_TRUE(health().bAlwaysDisplay); }, true},
        {"grand 14 is not parsed", 19, 14, encoded<hs::CSetBInputAlert>([](auto& m) { m.set_is_video_input_alert(true); }),
         0, [](CDeviceBase&) { EXPECT_FALSE(health().bVideoInputAlert); }, false},
        {"grand 0 is not parsed", 19, 0, encoded<hs::CSetBInputAlert>([](auto& m) { m.set_is_video_input_alert(true); }),
         0, [](CDeviceBase&) { EXPECT_FALSE(health().bVideoInputAlert); }, false},
        // Parsing stops at the broken second field; the switch before it is used.
        {"temperature cut short", 19, 4, std::string("\x08\x01\x10", 3), 1,
         [](CDeviceBase&) {
             EXPECT_TRUE(health().sRcvTemperature.bRcvTemperature);
             // An earlier row stored a limit of 70. Reading 0.0 shows that the missing field
             // overwrites it with the default instead of leaving the old limit in place.
             EXPECT_DOUBLE_EQ(health().sRcvTemperature.iRcvTemperature, 0.0);
         },
         true},
    };
}

// The precise colour management of the output group in use, where the
// translator puts what the requests set.
tagSOGPreciseColorManagement precise()
{
    // Called for its effect, before the static helper of the simulator is used; the result is not
    // needed.
    CDeviceSimulator::getInstance();
    const std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    EXPECT_NE(group, nullptr);
    // With no group the expectation above has already failed the test; the default value just lets
    // the calling check run on without a null access.
    return group != nullptr ? group->GetOGpreciseColorManagement() : tagSOGPreciseColorManagement{};
}

uint32_t dynamicTemperatureSwitch()
{
    const std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    // The rows expect 0 or 1, so this value makes a missing group fail the comparison.
    return group != nullptr ? group->GetOGDynamicColorTemperatureSwitch() : 0xFFFFFFFF;
}

// Coordinates and temperature are sent as integers of 1/100000: 64000 is 0.64 and 650000000 is
// 6500. The four selections differ from the quick set, and red, green and blue from one another,
// so that mixed-up primaries would show.
std::string colourSpace()
{
    return encoded<dg::CSetDynaColorSpace>([](auto& m) {
        m.set_global_space_select(4);
        m.set_red_space_select(1);
        m.set_red_space_x(64000);
        m.set_red_space_y(33000);
        m.set_green_space_select(2);
        m.set_green_space_x(30000);
        m.set_green_space_y(60000);
        m.set_blue_space_select(3);
        m.set_blue_space_x(15000);
        m.set_blue_space_y(6000);
        m.set_white_space_select(2);
        m.set_white_space_x(31270);
        m.set_white_space_y(32900);
        m.set_is_hdmi_coverspace(false);
        m.set_colortemperature(650000000);
    });
}

// These requests set the device and, through the translator, the output group in use, so most
// checks read both. Codes 2 and 3 are not answered, hence kNoAnswer; their effect shows only in
// the stored values.
std::vector<SRow> gamutRows()
{
    return {
        {"dynamic gamut on", 20, 1, encoded<dg::CSetDynamicEnable>([](auto& m) { m.set_is_enable(true); }), 1,
         [](CDeviceBase& d) {
             EXPECT_TRUE(d.GetDynaOnOff());
             EXPECT_EQ(precise().enable, 1);
         },
         true},
        {"dynamic gamut off, empty payload", 20, 1, "", 1,
         [](CDeviceBase& d) {
             // The row before switched it on, so false here comes from this request: an empty
             // payload means is_enable is false.
             EXPECT_FALSE(d.GetDynaOnOff());
             EXPECT_EQ(precise().enable, 0);
         },
         true},
        {"colour space", 20, 2, colourSpace(), kNoAnswer,
         [](CDeviceBase& d) {
             // The device side: selections as sent, numbers divided by 100000.
             const SInputColorSpace s = d.GetDynaColorSpace();
             EXPECT_EQ(s.enQuickSet, 4);
             EXPECT_EQ(s.enRedColorSpace, 1);
             EXPECT_EQ(s.enGreenColorSpace, 2);
             EXPECT_EQ(s.enBlueColorSpace, 3);
             EXPECT_DOUBLE_EQ(s.redTargetX, 0.64);
             EXPECT_DOUBLE_EQ(s.redTargetY, 0.33);
             EXPECT_DOUBLE_EQ(s.greenTargetX, 0.3);
             EXPECT_DOUBLE_EQ(s.greenTargetY, 0.6);
             EXPECT_DOUBLE_EQ(s.blueTargetX, 0.15);
             EXPECT_DOUBLE_EQ(s.blueTargetY, 0.06);
             EXPECT_EQ(s.enWhitePointType, 2);
             // The white point is kept as received, though the temperature gives it.
             EXPECT_DOUBLE_EQ(s.whiteTargetX, 0.3127);
             EXPECT_DOUBLE_EQ(s.whiteTargetY, 0.329);
             EXPECT_DOUBLE_EQ(s.colorTemperature, 6500.0);
             EXPECT_FALSE(s.bHDMInfoframe);
             // The output group gets the primaries, the white of 6500 K and the quick set.
             const tagSOGPreciseColorManagement p = precise();
             EXPECT_FLOAT_EQ(p.customOutputColorSpace.redX, 0.64F);
             EXPECT_FLOAT_EQ(p.customOutputColorSpace.greenY, 0.6F);
             EXPECT_FLOAT_EQ(p.customOutputColorSpace.blueX, 0.15F);
             // This white point is calculated from the temperature, not copied from the request,
             // hence a tolerance instead of an exact match.
             EXPECT_NEAR(p.customOutputColorSpace.whiteX, 0.3127, 1e-6);
             EXPECT_NEAR(p.customOutputColorSpace.whiteY, 0.3290, 1e-6);
             // Quick set 4 of the request arrives at the output group as 15, so the two numberings
             // must not be mixed.
             EXPECT_EQ(p.outputColorSpace, 15);
             EXPECT_EQ(p.outputColorSpaceRcvInfoFrame, 0);
         },
         true},
        {"colour space, empty payload", 20, 2, "", kNoAnswer,
         [](CDeviceBase& d) {
             // Nothing of the previous colour space may survive: an empty payload replaces all of
             // it with zeros.
             const SInputColorSpace s = d.GetDynaColorSpace();
             EXPECT_EQ(s.enQuickSet, 0);
             EXPECT_EQ(s.redTargetX, 0.0);
             EXPECT_EQ(s.colorTemperature, 0.0);
             EXPECT_FALSE(s.bHDMInfoframe);
         },
         true},
        {"custom gamut", 20, 3,
         encoded<dg::CSetCustomColorGamut>([](auto& m) {
             // The same scale of 100000 holds for luminance and coordinates: 24400000 becomes 244,
             // 68000 becomes 0.68 and -5 becomes -0.00005. The components not set here come out as
             // 0.
             m.set_rb(24400000);
             m.set_rx(68000);
             m.set_ry(32000);
             m.set_wy(-5);
         }),
         kNoAnswer,
         [](CDeviceBase& d) {
             const SDColorGamutInfo g = d.GetCustomColorGamut();
             EXPECT_FLOAT_EQ(g.rb, 244.0f);
             EXPECT_FLOAT_EQ(g.rx, 0.68f);
             EXPECT_FLOAT_EQ(g.ry, 0.32f);
             EXPECT_EQ(g.gb, 0.0f);
             EXPECT_EQ(g.wx, 0.0f);
             EXPECT_FLOAT_EQ(g.wy, -0.00005f);
             const tagSOGPreciseColorManagement p = precise();
             // The mode has to change along with the values: the group is expected to hold 1 here
             // beside the custom chromaticities.
             EXPECT_EQ(p.afterCaliScreenLxyMode, 1);
             EXPECT_FLOAT_EQ(p.afterCaliScreenCustomLxy.redL, 244.0F);
             EXPECT_FLOAT_EQ(p.afterCaliScreenCustomLxy.redX, 0.68F);
             EXPECT_FLOAT_EQ(p.afterCaliScreenCustomLxy.redY, 0.32F);
             EXPECT_FLOAT_EQ(p.afterCaliScreenCustomLxy.whiteY, -0.00005F);
         },
         false},
        {"colour temperature on", 20, 4, encoded<dg::CSetDynamicColorTemp>([](auto& m) { m.set_is_enable(true); }), 1,
         [](CDeviceBase& d) {
             EXPECT_TRUE(d.IsDynaColorTempAdjust());
             // Device and output group keep separate copies of this switch; both must follow the
             // request.
             EXPECT_EQ(dynamicTemperatureSwitch(), 1u);
         },
         true},
        {"colour temperature off, empty payload", 20, 4, "", 1,
         [](CDeviceBase& d) {
             EXPECT_FALSE(d.IsDynaColorTempAdjust());
             EXPECT_EQ(dynamicTemperatureSwitch(), 0u);
         },
         true},
        {"grand 5 is not parsed", 20, 5, encoded<dg::CSetDynamicEnable>([](auto& m) { m.set_is_enable(true); }), 0,
         [](CDeviceBase& d) {
             // The switch was left off by an earlier row and the payload would turn it on, so a
             // request that was parsed after all would be noticed here.
             EXPECT_FALSE(d.GetDynaOnOff());
             EXPECT_EQ(precise().enable, 0);
         },
         false},
        {"grand 0 is not parsed", 20, 0, encoded<dg::CSetDynamicEnable>([](auto& m) { m.set_is_enable(true); }), 0,
         [](CDeviceBase& d) { EXPECT_FALSE(d.GetDynaOnOff()); }, false},
    };
}

// Binds the shared runner to this device and to send(), so both tables go through the same path.
void runRows(const std::vector<SRow>& rows) { syncanswer::runRows(device(), rows, send); }

// Reads the file afresh on each call, so it must be called after the operations whose lines are
// wanted. The text also holds lines from earlier cases in the same process.
std::string operationLog()
{
    std::ifstream in(base()->getHelper()->GetMiravoLog()->filePath());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(HealthRequests, StoreConvertedValuesAndMarkOnlyChanges)
{
    // One test for the whole table, because the rows build on each other and could not run
    // separately or in another order.
    runRows(healthRows());
}

TEST(HealthRequests, DynamicGamutStoresAndHandsOnToTheTranslator)
{
    // The off rows and the rows with unparsed codes depend on the state left above them, so this
    // table too has to run as a whole.
    runRows(gamutRows());
}

TEST(HealthRequests, EveryOperationLogsOnlyItsName)
{
    CMiravoHelper* helper = base()->getHelper();
    EXPECT_TRUE(helper->SetBInputAlert(true));
    // The arguments are mostly small distinct numbers; what counts here is that the call succeeds
    // and leaves its name in the log.
    EXPECT_TRUE(helper->SetInputSignalInfo(1, 2, 3, 4, 5, true, true, 6, 7, 8));
    EXPECT_TRUE(helper->SetCableErrorRate(true));
    EXPECT_TRUE(helper->SetRcvTemperatureInfo(true, 1));
    EXPECT_TRUE(helper->SetRcvHumidity(true, 1));
    EXPECT_TRUE(helper->SetRcvVoltage(true, 1, 2, true, 3, 4, true, 5, 6, true, 7, 8));
    EXPECT_TRUE(helper->SetRcvPSU(false));
    EXPECT_TRUE(helper->SetRcvFan(true));
    EXPECT_TRUE(helper->SetBEmailNotify(true));
    EXPECT_TRUE(helper->SetBRecoveryNotify(true));
    // The address and server name used here are searched for in the log at the end, so they must
    // stay equal to the strings in that list.
    EXPECT_TRUE(helper->SetSenderMail("x@y.z", "pw", "mail.y.z", false, 25));
    EXPECT_TRUE(helper->SetReceiverMails({{"Ann", "x@y.z"}}));
    EXPECT_TRUE(helper->SetBAlwaysDisplay(true));
    EXPECT_TRUE(helper->SetDynaOnOff(true));
    EXPECT_TRUE(helper->SetDynaColorspace(0, 0, 1, 2, 0, 3, 4, 0, 5, 6, 0, 7, 8, 9, true));
    // The gamut file cannot be written yet: the operation succeeds all the same.
    EXPECT_TRUE(helper->SetCustomColorGamut(SDColorGamutInfo{}));
    EXPECT_TRUE(helper->SetDynaColorTemp(false));
    // Read once all operations have run, so one text serves all the searches.
    const std::string log = operationLog();
    for (const char* name : {"SetBInputAlert", "SetInputSignalInfo", "SetCableErrorRate", "SetRcvTemperatureInfo",
                             "SetRcvHumidity", "SetRcvVoltage", "SetRcvPSU", "SetRcvFan", "SetBEmailNotify",
                             "SetBRecoveryNotify", "SetSenderMail", "SetReceiverMails", "SetBAlwaysDisplay",
                             "SetDynaOnOff", "SetDynaColorspace", "SetCustomColorGamut", "SetDynaColorTemp"}) {
        // The line break directly after the name is part of the search, so a line that went on
        // with arguments would not be found.
        EXPECT_NE(log.find(std::string("CMiravoHelper/") + name + "\n"), std::string::npos) << name;
    }
    for (const char* secret : {"x@y.z", "mail.y.z"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

TEST(HealthRequests, SenderPasswordNeverLogged)
{
    const std::string password = "Secret-Pa55word";
    const std::string line = "CMiravoHelper/SetSenderMail\n";
    // Counts the occurrences of the sender line, moving one character past each hit to find the
    // next.
    const auto lines = [&line](const std::string& log) {
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
            ++n;
        }
        return n;
    };
    CMiravoHelper* helper = base()->getHelper();
    // Other cases may already have written such lines to the same file, so the count is compared
    // with this start value and not with a fixed number.
    const size_t before = lines(operationLog());
    LogCapture capture;
    const auto level = spdlog::default_logger()->level();
    // Opens the logger to its lowest level, so that detail normally filtered out is captured and
    // searched as well.
    spdlog::default_logger()->set_level(spdlog::level::trace);
    EXPECT_TRUE(helper->SetSenderMail("a@b.c", password, "smtp.b.c", true, 25));
    // The same values a second time: the setting does not change, but the operation must still log
    // its line, which gives the two extra lines counted below.
    EXPECT_TRUE(helper->SetSenderMail("a@b.c", password, "smtp.b.c", true, 25));
    spdlog::default_logger()->set_level(level);
    // Shows that the password really was stored; otherwise its absence from the logs would say
    // nothing.
    EXPECT_EQ(health().sSenderMail.sSenderPassword, password);
    // Resetting the project must clear the password too, and it runs while the capture is still
    // active.
    device().SetProjectDefault();
    EXPECT_TRUE(health().sSenderMail.sSenderPassword.empty());

    // The operation logs its line each time, and that line is its name alone.
    const std::string log = operationLog();
    EXPECT_EQ(lines(log), before + 2);
    EXPECT_EQ(log.find(password), std::string::npos);
    for (const std::string& text : capture.lines()) {
        EXPECT_EQ(text.find(password), std::string::npos) << text;
    }
}

// A round trip: the gamut goes in as integers, is kept as floating-point numbers and must come out
// of the status answer as the same integers, 68000 to 0.68 and back to 68000.
TEST(HealthRequests, StoredCustomGamutIsReportedByTheStatusDetection)
{
    EXPECT_EQ(send(20, 3, encoded<dg::CSetCustomColorGamut>([](auto& m) {
                  m.set_rx(68000);
                  m.set_ry(32000);
              })),
              kNoAnswer);
    std::vector<FrameWrapperPtr> answers = request(1, 2, 0, "");
    // Must hold before answers[0] is used.
    ASSERT_EQ(answers.size(), 1u);
    DetectAnswer::AnswerDetectStatusInfo status;
    // The message starts at byte 18 and one more byte follows it, so its length is the frame size
    // less 19.
    ASSERT_TRUE(status.ParseFromArray(answers[0]->data + 18, static_cast<int>(answers[0]->bufferSize) - 19));
    EXPECT_EQ(status.custom_color_gamut().rx(), 68000);
    EXPECT_EQ(status.custom_color_gamut().ry(), 32000);
    // Not set in the request, so it must be reported as 0.
    EXPECT_EQ(status.custom_color_gamut().rb(), 0);
}

TEST(HealthRequests, SenderSecretsReachNoLogLineAtTraceLevel)
{
    // Brings the base object up before the capture starts, so its start-up lines are not among
    // those searched.
    base();
    LogCapture capture;
    const auto level = spdlog::default_logger()->level();
    spdlog::default_logger()->set_level(spdlog::level::trace);
    const std::string payload = sender("a@b.c", "S3cr3t!x", 465);
    // Through the reassembly with its checks, and to the dispatcher directly.
    CDealHtaFrame0002Thread thread;
    // The same request as the direct one below, main 5, sub 19, grand 11, but packed as a frame
    // for the reassembly.
    requestframes::SPack pack;
    pack.main = 5;
    pack.sub = 19;
    pack.grand = 11;
    pack.serial = 0x63;
    pack.slice.assign(payload.begin(), payload.end());
    std::vector<FrameWrapperPtr> answers = thread.process(requestframes::wrapper(pack, 41));
    // Uses another address, password and port, so that the stored password tells which of the two
    // requests came last.
    for (const FrameWrapperPtr& answer : request(5, 19, 11, sender("q@b.c", "S3cr3t!y", 587))) {
        answers.push_back(answer);
    }
    EXPECT_EQ(health().sSenderMail.sSenderPassword, "S3cr3t!y");
    // The reset is part of what is watched: it runs before the log level is put back, so its lines
    // are searched too.
    device().SetProjectDefault();
    EXPECT_EQ(health().sSenderMail, SSenderMail{});
    spdlog::default_logger()->set_level(level);

    const std::vector<std::string> lines = capture.lines();
    // Proves that the capture works and the thread did log; with no lines the search below would
    // pass without checking anything.
    EXPECT_GT(capture.count("CDealHtaFrame0002Thread"), 0u);
    // Raw, and as hex in either case, spaced or not ("S3cr" is 53 33 63 72).
    const std::vector<std::string> secrets = {"S3cr3t", "a@b.c", "q@b.c", "smtp.b.c", "53 33 63 72", "53336372",
                                              "73 6d 74 70", "736d7470", "736D7470"};
    for (const std::string& line : lines) {
        for (const std::string& secret : secrets) {
            EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in: " << line;
        }
    }
    // One answer from the reassembly and one from the dispatcher.
    ASSERT_EQ(answers.size(), 2u);
    for (const FrameWrapperPtr& answer : answers) {
        // Built with an explicit length, because the frame is binary and a zero byte would
        // otherwise end the text early.
        const std::string bytes(reinterpret_cast<const char*>(answer->data), static_cast<size_t>(answer->bufferSize));
        EXPECT_EQ(bytes.find("S3cr3t"), std::string::npos);
    }
    // The operation log is a file of its own, so it is searched separately from the captured
    // lines.
    const std::string log = operationLog();
    EXPECT_EQ(log.find("S3cr3t"), std::string::npos);
    EXPECT_EQ(log.find("smtp.b.c"), std::string::npos);
}

}  // namespace health_requests_test
