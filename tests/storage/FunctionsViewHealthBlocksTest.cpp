// The failover, view, preset-slot and health blocks of the Functions
// member, block by block: written from one device, read into a fresh one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include "core/TestRegex.h"
#include <string>

#include <spdlog/spdlog.h>
#include <tinyxml2.h>

#include "core/AES.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "device/CHealthSetting.h"
#include "device/CProcessorKestin.h"
#include "device/CViewParam.h"
#include "storage/StorageTestSupport.h"
#include "storage/XmlElementHelpers.h"

namespace functions_view_health_blocks_test {

namespace {

const SUUID kProcessor("01020304-0506-0708-090A0B0C0D0E0F10");
// Holds no character that XML escapes, so a password written in clear would appear letter for
// letter and a plain substring search would find it.
const char kPassword[] = "Secr3t!pw";

using Writer = bool (CDeviceBase::*)(tinyxml2::XMLDocument*, tinyxml2::XMLElement*);
using Reader = void (CDeviceBase::*)(const tinyxml2::XMLElement*);

// Ties an element name to the member functions that write and read it, so the helpers below work
// for any block. The name is used both to create the element and to find it again. The reader
// returns nothing and has to accept a null element.
struct SBlock {
    const char* name;
    Writer write;
    Reader read;
};

const SBlock kFailover{"Failover", &CDeviceBase::WriteFunctionsFailover, &CDeviceBase::ReadFunctionsFailover};
const SBlock kDyna{"DynaColorGamut", &CDeviceBase::WriteFunctionsDynaColorGamut,
                   &CDeviceBase::ReadFunctionsDynaColorGamut};
const SBlock kView{"ViewParam", &CDeviceBase::WriteFunctionsViewParam, &CDeviceBase::ReadFunctionsViewParam};
const SBlock kPresets{"PresetsParam", &CDeviceBase::WriteFunctionsPresetsParam,
                      &CDeviceBase::ReadFunctionsPresetsParam};
const SBlock kHealth{"HealthSetting", &CDeviceBase::WriteFunctionsHealthSetting,
                     &CDeviceBase::ReadFunctionsHealthSetting};

// The block written from d, as printed text.
std::string writeBlock(CDeviceBase& d, const SBlock& b)
{
    // Entities are processed and white space is kept, with the same settings as in readBlock, so a
    // name such as "B & C" comes back exactly as it was set.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* block = InsertElement(&doc, b.name);
    // The element is already linked into the document when the writer runs, so the writer only has
    // to fill it.
    EXPECT_TRUE((d.*b.write)(&doc, block));
    // Prints to memory in the non-compact layout, which is why the patterns in the tests allow
    // white space between elements. The text belongs to the printer and is copied into the
    // returned string before the printer goes away.
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc.Print(&printer);
    return printer.CStr();
}

// Reads the document text's block (null when absent) into d.
void readBlock(CDeviceBase& d, const SBlock& b, const std::string& text)
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // A parse failure leaves this helper only, with d unchanged, and the calling test continues.
    // An absent block is not a failure: the lookup gives null and the reader is still called.
    ASSERT_EQ(doc.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS) << text;
    (d.*b.read)(doc.FirstChildElement(b.name));
}

// Written, read into a fresh device, written again: the same text.
std::string roundTrip(CDeviceBase& d, const SBlock& b)
{
    const std::string first = writeBlock(d, b);
    // A new device holds none of d's settings, so a value that the block fails to carry shows up
    // as a difference in the second text.
    CProcessorKestin fresh(kProcessor, true);
    readBlock(fresh, b, first);
    // Comparing whole texts also covers the encrypted password, so the health block passes only if
    // the same password and key give the same stored form.
    EXPECT_EQ(writeBlock(fresh, b), first);
    EXPECT_FALSE(fresh.IsProjectModify(false)) << "reading marks nothing modified";
    return first;
}

// Sets the key variable for one scope and loads the key from it; a null key means the variable is
// absent. The destructor removes the variable instead of restoring an earlier value, so two of
// these should not overlap.
class KeySetting {
public:
    explicit KeySetting(const char* key)
    {
        TestHome::path();
        if (key)
            setenv("BEXON_AES_KEY", key, 1);
        else
            unsetenv("BEXON_AES_KEY");
        // Changing the variable is not enough by itself: the load has to follow it, here and in
        // the destructor, for the change to reach CAES.
        CAES::LoadDefaultKey();
    }
    ~KeySetting()
    {
        unsetenv("BEXON_AES_KEY");
        CAES::LoadDefaultKey();
    }
};

// One hand-edited document and what it must leave in the device.
struct SReadCase {
    const char* xml;
    std::function<void(CDeviceBase&)> check;
};

// The member of the blocks given, opened into d.
bool openMember(CDeviceBase& d, const storage_test::CScratch& scratch, const std::string& blocks)
{
    // Returns the result instead of asserting it, so the caller can stop its own test when the
    // member does not open.
    const std::string path = scratch.str("Functions");
    storage_test::writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + blocks);
    return d.ReadFunctions(path);
}

SHealthSetting healthOf(CDeviceBase& d)
{
    SHealthSetting h;
    d.GetHealthSetting(h);
    return h;
}

}  // namespace

// Fills the failover, colour and view blocks with values that differ from one another, then checks
// three things: that the text is stable, that its spelling and order are the stored ones, and that
// a fresh device gets the right values.
TEST(FunctionsViewBlocks, FilledBlocksRoundTripInTheirStoredForms)
{
    TestHome::path();
    CProcessorKestin d(kProcessor, true);
    d.SetFailOverRole(2);
    d.SetFailOverBehavior(3);
    d.SetForbiddenVSyncSwitch(true);
    d.SetDynaColorTempAdjust(true);
    d.SetCanvasSelectItem(-4);
    d.SetCanvasSize(SSize{3840, 2160});
    SBackgroundData background;
    background.bShow = true;
    background.bExistFile = true;
    // Serves as a marker: this member must not reach the block, so the phrase is searched for in
    // the text and the string must read back empty.
    background.strText = "not stored";
    background.dZoomRatio = 1.25;
    background.offsetX = -10;
    background.offsetY = 20;
    d.SetBackgroundInfo(background);
    // The struct takes alpha before spacing, here 40 and then 50, while the text stores spacing
    // first. Distinct numbers reveal a swap of the two.
    d.SetGridInfo(SGridData{10, 20, 30, 40, 50});
    d.SetHDREnable(true);
    d.SetCanvasEditEnable(false);
    d.SetShowGroupName(true);
    d.SetViewScaling(2.2);
    d.SetViewStartPos(SPoint{-7, 9});

    const std::string failover = roundTrip(d, kFailover);
    // Both spellings are the stored format.
    EXPECT_NE(failover.find("<FailOverRole>2</FailOverRole>"), std::string::npos);
    EXPECT_NE(failover.find("<FailoverBehavior>3</FailoverBehavior>"), std::string::npos);
    EXPECT_NE(roundTrip(d, kDyna).find("<DynaColorTempAdjust>true</DynaColorTempAdjust>"), std::string::npos);

    const std::string view = roundTrip(d, kView);
    // Spacing before alpha; reals with 17 significant digits.
    EXPECT_TRUE(std::regex_search(view, std::regex("<drawColorR>10</drawColorR>\\s*<drawColorG>20</drawColorG>\\s*"
                                                   "<drawColorB>30</drawColorB>\\s*<iSpacing>50</iSpacing>\\s*"
                                                   "<drawColorA>40</drawColorA>")))
        << view;
    EXPECT_NE(view.find("<ViewScaling>2.2000000000000002</ViewScaling>"), std::string::npos) << view;
    EXPECT_EQ(view.find("not stored"), std::string::npos);

    // A swap made alike in writer and reader would survive the text comparison, so the values
    // themselves are checked on a fresh device.
    CProcessorKestin fresh(kProcessor, true);
    readBlock(fresh, kView, view);
    const SGridData grid = fresh.GetGridInfo();
    EXPECT_EQ(grid.drawColorA, 40u);
    EXPECT_EQ(grid.iSpacing, 50u);
    EXPECT_EQ(fresh.GetBackgroundInfo().strText, "");
    EXPECT_EQ(fresh.GetBackgroundInfo().offsetX, -10);
}

TEST(FunctionsViewBlocks, MissingValuesTakeTheirDefaults)
{
    TestHome::path();
    // Each document goes through three readers, so those whose block is missing get null. In the
    // last case the capital T is not accepted as true, and the held true becomes false.
    const SReadCase cases[] = {
        {"<ViewParam/>",
         [](CDeviceBase& d) {
             // Values that stand directly in the block are reset when missing: the held item 6
             // becomes 0 and the held HDR setting becomes false.
             EXPECT_EQ(d.GetCanvasSelectItem(), 0);
             EXPECT_FALSE(d.GetHDREnable());
             EXPECT_FALSE(d.GetCanvasEditEnable());
             EXPECT_FALSE(d.GetShowGroupName());
             // The default scaling is 0.5 and not 0, unlike the other numbers in this block.
             EXPECT_DOUBLE_EQ(d.GetViewScaling(), 0.5);
             EXPECT_EQ(d.GetViewStartPos(), (SPoint{0, 0}));
             // Groups that are absent keep what the model held.
             EXPECT_EQ(d.GetCanvasSize(), (SSize{111, 222}));
             EXPECT_EQ(d.GetGridInfo().iSpacing, 7u);
             EXPECT_DOUBLE_EQ(d.GetBackgroundInfo().dZoomRatio, 3.0);
         }},
        {"<ViewParam><GridData><drawColorR>1</drawColorR></GridData><BackgroundInfo/></ViewParam>",
         [](CDeviceBase& d) {
             // Once GridData is present, its missing members take defaults and not the held
             // values: alpha goes from 4 to 255 and spacing from 7 to 0.
             EXPECT_EQ(d.GetGridInfo().drawColorA, 255u);
             EXPECT_EQ(d.GetGridInfo().iSpacing, 0u);
             // An empty BackgroundInfo counts as present, so the held zoom of 3.0 becomes 0.0,
             // where an absent one would have kept it.
             EXPECT_DOUBLE_EQ(d.GetBackgroundInfo().dZoomRatio, 0.0);
         }},
        {"<Failover/>",
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetFailOverRole(), 0);
             EXPECT_EQ(d.GetFailOverBehavior(), 0);
             EXPECT_FALSE(d.GetForbiddenVSyncSwitch());
         }},
        {"<Other/>",
         [](CDeviceBase& d) {
             // No block matches, the readers get null, and the values set before the read stay as
             // they were.
             EXPECT_EQ(d.GetFailOverRole(), 5);
             EXPECT_TRUE(d.IsDynaColorTempAdjust());
             EXPECT_EQ(d.GetCanvasSelectItem(), 6);
         }},
        {"<DynaColorGamut><DynaColorTempAdjust>True</DynaColorTempAdjust></DynaColorGamut>",
         [](CDeviceBase& d) { EXPECT_FALSE(d.IsDynaColorTempAdjust()); }},
    };
    for (const SReadCase& c : cases) {
        SCOPED_TRACE(c.xml);
        CProcessorKestin d(kProcessor, true);
        // These held values differ from the read defaults, so each check can tell a reset from a
        // value that was left alone.
        d.SetFailOverRole(5);
        d.SetForbiddenVSyncSwitch(true);
        d.SetDynaColorTempAdjust(true);
        d.SetCanvasSelectItem(6);
        d.SetHDREnable(true);
        d.SetCanvasSize(SSize{111, 222});
        d.SetGridInfo(SGridData{1, 2, 3, 4, 7});
        SBackgroundData background;
        background.dZoomRatio = 3.0;
        d.SetBackgroundInfo(background);
        for (const SBlock* b : {&kFailover, &kDyna, &kView})
            readBlock(d, *b, c.xml);
        c.check(d);
    }
}

TEST(FunctionsPresetsBlock, ValidSlotsWrittenInOrderAndReadBackAsConfigurations)
{
    TestHome::path();
    CProcessorKestin d(kProcessor, true);
    // Set out of order and including the first and last slots, 0 and 127, so the ascending order
    // in the text must come from the writer.
    for (int slot : {127, 0, 5}) {
        SPresetConfig config;
        config.bValid = true;
        // One mask belongs to slot 5 and another to slot 127, so a mask that lands in the wrong
        // slot or under the wrong name is noticed. The angle brackets in the names also test
        // escaping.
        config.bPositionMask = slot == 5;
        config.bDynamicColorMask = slot == 127;
        config.sName = "P<" + std::to_string(slot) + ">";
        d.SetPresetConfig(slot, config);
    }
    const std::string text = roundTrip(d, kPresets);
    // In this grammar the dot stops at line breaks, while [^]* crosses them, which the search
    // needs because the presets are spread over several lines.
    EXPECT_TRUE(std::regex_search(text, std::regex("<index>0</index>[^]*<index>5</index>[^]*<index>127</index>")))
        << text;
    // The writer leaves Valid out because it stores valid slots only; the reader takes a preset
    // without it as valid.
    EXPECT_EQ(text.find("<Valid>"), std::string::npos);

    CProcessorKestin fresh(kProcessor, true);
    readBlock(fresh, kPresets, text);
    const SPresetConfig five = fresh.GetPresetConfig(5);
    EXPECT_TRUE(five.bValid);
    EXPECT_TRUE(five.bPositionMask);
    EXPECT_FALSE(five.bColorMask);
    EXPECT_EQ(five.sName, "P<5>");
    // The block restores a slot's name and masks but not its snapshot, so a valid slot can have no
    // data after a read.
    EXPECT_FALSE(five.data) << "the snapshot travels as a preset file";
    EXPECT_FALSE(fresh.GetPresetValid(1));

    // With no valid slot the block is still written, but it holds no Preset element.
    CProcessorKestin empty(kProcessor, true);
    EXPECT_EQ(writeBlock(empty, kPresets).find("<Preset>"), std::string::npos);
}

// Unlike the other blocks, this one clears the slots even when its element is absent: slot 2 is
// valid before each read and must be gone after it.
TEST(FunctionsPresetsBlock, EveryReadStartsFromEmptySlots)
{
    TestHome::path();
    const SReadCase cases[] = {
        {"<Other/>", [](CDeviceBase& d) { EXPECT_FALSE(d.GetPresetValid(2)); }},
        {"<PresetsParam><Preset><index>128</index><sName>x</sName></Preset>"
         "<Preset><index>-1</index></Preset></PresetsParam>",
         [](CDeviceBase& d) {
             // Valid indices run from 0 to 127, so 128 and -1 are skipped without touching another
             // slot. The loop also covers slot 2, which was held before.
             for (int i = 0; i < 128; ++i)
                 EXPECT_FALSE(d.GetPresetValid(i)) << i;
         }},
        {"<PresetsParam><Preset><index>3</index><sName>first</sName><bColorMask>true</bColorMask></Preset>"
         "<Preset><index>3</index><sName>second</sName><bVideoMask>true</bVideoMask></Preset></PresetsParam>",
         [](CDeviceBase& d) {
             // When an index is repeated the later entry replaces the earlier one as a whole. The
             // masks are not merged, so the colour mask of "first" is gone.
             const SPresetConfig c = d.GetPresetConfig(3);
             EXPECT_TRUE(c.bValid);
             EXPECT_EQ(c.sName, "second");
             EXPECT_TRUE(c.bVideoMask);
             EXPECT_FALSE(c.bColorMask);
         }},
        {"<PresetsParam><Preset><index>4</index><Valid>false</Valid><sName>off</sName>"
         "<bColorMask>true</bColorMask></Preset></PresetsParam>",
         [](CDeviceBase& d) {
             // An explicit false turns the slot off but still keeps its name and masks, so bValid
             // has to be tested before the rest is used.
             const SPresetConfig c = d.GetPresetConfig(4);
             EXPECT_FALSE(c.bValid);
             EXPECT_TRUE(c.bColorMask);
             EXPECT_EQ(c.sName, "off");
         }},
    };
    for (const SReadCase& c : cases) {
        SCOPED_TRACE(c.xml);
        CProcessorKestin d(kProcessor, true);
        SPresetConfig held;
        held.bValid = true;
        held.sName = "held";
        d.SetPresetConfig(2, held);
        readBlock(d, kPresets, c.xml);
        c.check(d);
    }
}

TEST(FunctionsHealthBlock, FilledBlockRoundTripsInItsStoredForm)
{
    // The key has to be loaded before the block is written, because without one the password is
    // stored empty and could not be compared later.
    KeySetting key("0123456789012345");
    CProcessorKestin d(kProcessor, true);
    d.SetBAlwaysDisplay(true);
    d.SetCableErrorRate(true);
    // The fraction is there to be dropped: 60.7 is written as 60 and reads back as 60.0, so a
    // limit does not keep parts of a degree.
    d.SetRcvTemperatureInfo(SRcvTemperature{true, 60.7});
    d.SetRcvHumidity(SRcvHumidity{true, 70});
    SRcvVoltage voltage;
    voltage.range[0] = SVoltageRange{true, 4.5, 5.5};
    voltage.range[1] = SVoltageRange{true, 3.25, 3.5};
    // Switched on here although the writer stores the first two ranges only; the check for
    // bVoltage3 below relies on this.
    voltage.range[2] = SVoltageRange{true, 1.0, 2.0};
    d.SetVoltage(voltage);
    d.SetPSU(SPSU{false});
    d.SetBFan(true);
    d.SetBRecoveryNotify(true);
    d.SetSenderMail(SSenderMail{"alert@example.org", kPassword, "smtp.example.org", true, 465});
    SInputInfo input;
    input.sMask = SSignalMask{1, 2, 3, 4, 5};
    input.bInputSelected = true;
    input.iExpectWidth = 1920;
    input.dExpectFramerate = 59.94;
    d.SetInputSignalInfo(input);
    std::vector<SReceiverMail> mails{{"A", "a@example.org"}, {"B & C", "b@example.org"}};
    d.SetReceiverMails(mails);

    // The limit as whole degrees, then the read-back form round-trips.
    const std::string first = writeBlock(d, kHealth);
    EXPECT_NE(first.find("<iRcvTemperature>60</iRcvTemperature>"), std::string::npos);
    // The device d still holds 60.7, so the round trip starts from a device that has read the
    // block and holds the value 60.0.
    CProcessorKestin fresh(kProcessor, true);
    readBlock(fresh, kHealth, first);
    EXPECT_DOUBLE_EQ(healthOf(fresh).sRcvTemperature.iRcvTemperature, 60.0);
    const std::string text = roundTrip(fresh, kHealth);

    EXPECT_EQ(text.find(kPassword), std::string::npos);
    // 32 hex digits are 16 bytes, one AES block, so the stored password must be a prefix followed
    // by one or more whole blocks.
    EXPECT_TRUE(std::regex_search(text, std::regex("<sSenderPassword>enc:([0-9A-F]{32})+</sSenderPassword>"))) << text;
    EXPECT_EQ(text.find("bVoltage3"), std::string::npos);

    const SHealthSetting h = healthOf(fresh);
    EXPECT_EQ(h.sSenderMail.sSenderPassword, kPassword);
    // Compares the whole mail group with the source device, which covers the server, the port and
    // the flag as well as the password.
    EXPECT_EQ(h.sSenderMail, healthOf(d).sSenderMail);
    EXPECT_EQ(h.lReceiverMails, mails);
    ASSERT_EQ(h.lInputSignals.size(), 1u);
    EXPECT_EQ(h.lInputSignals[0].sMask.sameBoardIndex, 3);
    EXPECT_DOUBLE_EQ(h.lInputSignals[0].dExpectFramerate, 59.94);
    EXPECT_FALSE(h.sPSU.bPSU);
}

TEST(FunctionsHealthBlock, ReadDefaultsAndGroupsSetOnlyIfPresent)
{
    TestHome::path();
    // The checks here take the health settings themselves, which the loop fetches once after the
    // read.
    struct Case {
        const char* xml;
        std::function<void(const SHealthSetting&)> check;
    } cases[] = {
        {"<HealthSetting><sRcvVoltage><bVoltage1>true</bVoltage1><dVoltage1Min>4.5</dVoltage1Min>"
         "</sRcvVoltage></HealthSetting>",
         [](const SHealthSetting& h) {
             // A present sRcvVoltage resets the whole group: the missing maximum becomes 0.0, and
             // the two ranges with no stored form return to off with 5.0 to 12.0, even though
             // range 3 was held as on with 20.0 to 30.0.
             EXPECT_TRUE(h.sRcvVoltage.range[0].bOn);
             EXPECT_DOUBLE_EQ(h.sRcvVoltage.range[0].dMin, 4.5);
             EXPECT_DOUBLE_EQ(h.sRcvVoltage.range[0].dMax, 0.0);
             EXPECT_FALSE(h.sRcvVoltage.range[1].bOn);
             for (int i = 2; i < 4; ++i) {
                 EXPECT_FALSE(h.sRcvVoltage.range[i].bOn);
                 EXPECT_DOUBLE_EQ(h.sRcvVoltage.range[i].dMin, 5.0);
                 EXPECT_DOUBLE_EQ(h.sRcvVoltage.range[i].dMax, 12.0);
             }
         }},
        {"<HealthSetting><sPSU/><sRcvTemperature/></HealthSetting>",
         [](const SHealthSetting& h) {
             // The default for a present but empty sPSU is true, while the temperature group falls
             // back to false and 0.0. The device held false for bPSU, so the change comes from the
             // read.
             EXPECT_TRUE(h.sPSU.bPSU);
             EXPECT_FALSE(h.sRcvTemperature.bRcvTemperature);
             EXPECT_DOUBLE_EQ(h.sRcvTemperature.iRcvTemperature, 0.0);
         }},
        {"<HealthSetting/>",
         [](const SHealthSetting& h) {
             EXPECT_FALSE(h.bAlwaysDisplay);
             EXPECT_FALSE(h.bFan);
             // Absent groups keep the model's values.
             EXPECT_TRUE(h.sRcvVoltage.range[3].bOn);
             EXPECT_DOUBLE_EQ(h.sRcvVoltage.range[3].dMax, 30.0);
             EXPECT_FALSE(h.sPSU.bPSU);
             EXPECT_EQ(h.sRcvHumidity.iRcvHumidity, 33);
             EXPECT_EQ(h.sSenderMail.sSenderAddress, "held@example.org");
             // The two lists differ: receiver mails are replaced by what the block contains, so
             // none means empty, while input signals are merged into the held ones and the held
             // entry stays.
             EXPECT_TRUE(h.lReceiverMails.empty());
             EXPECT_EQ(h.lInputSignals.size(), 1u);
         }},
        {"<Other/>",
         [](const SHealthSetting& h) {
             EXPECT_TRUE(h.bAlwaysDisplay);
             EXPECT_EQ(h.lReceiverMails.size(), 1u);
         }},
        {"<HealthSetting><lInputSignals><bInputSelected>true</bInputSelected></lInputSignals>"
         "<lInputSignals><sMask><slotNum>1</slotNum><boardType>2</boardType><sameBoardIndex>9</sameBoardIndex>"
         "<sourceIndex>4</sourceIndex><eSignalType>5</eSignalType></sMask><iExpectWidth>640</iExpectWidth>"
         "</lInputSignals></HealthSetting>",
         [](const SHealthSetting& h) {
             // The held entry of the same input is replaced, a new one appended.
             ASSERT_EQ(h.lInputSignals.size(), 2u);
             // The document lists this input second, but it updates the held entry in place. The
             // one without a mask matches nothing and is added behind it, which gives the order
             // checked here.
             EXPECT_EQ(h.lInputSignals[0].iExpectWidth, 640);
             EXPECT_EQ(h.lInputSignals[0].sMask.sameBoardIndex, 9);
             // An entry without sMask gets -1 as its signal type, which differs from the held 5,
             // so it counts as a different input.
             EXPECT_EQ(h.lInputSignals[1].sMask.eSignalType, -1);
             EXPECT_TRUE(h.lInputSignals[1].bInputSelected);
         }},
        {"<HealthSetting><sSenderMail><sSenderPassword>plain &amp; old</sSenderPassword></sSenderMail>"
         "<lReceiverMails><sName>2</sName></lReceiverMails><lReceiverMails><sAddress>3</sAddress></lReceiverMails>"
         "</HealthSetting>",
         [](const SHealthSetting& h) {
             // Text without the enc: prefix is taken as the password itself, after the entity is
             // decoded, so older or hand-written members still open.
             EXPECT_EQ(h.sSenderMail.sSenderPassword, "plain & old");
             EXPECT_EQ(h.sSenderMail.sSenderAddress, "");
             // A receiver with one part missing is kept with that part empty; neither element is
             // dropped or joined with the other.
             EXPECT_EQ(h.lReceiverMails, (std::vector<SReceiverMail>{{"2", ""}, {"", "3"}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        CProcessorKestin d(kProcessor, true);
        d.SetBAlwaysDisplay(true);
        SRcvVoltage voltage;
        voltage.range[3] = SVoltageRange{true, 20.0, 30.0};
        d.SetVoltage(voltage);
        d.SetPSU(SPSU{false});
        d.SetRcvHumidity(SRcvHumidity{true, 33});
        d.SetSenderMail(SSenderMail{"held@example.org", "", "", false, 0});
        SInputInfo input;
        // The third number is sameBoardIndex, here 0 where the document says 9. The two still
        // count as the same input, so that index plays no part in the match.
        input.sMask = SSignalMask{1, 2, 0, 4, 5};
        d.SetInputSignalInfo(input);
        std::vector<SReceiverMail> mails{{"held", "held@example.org"}};
        d.SetReceiverMails(mails);
        readBlock(d, kHealth, c.xml);
        c.check(healthOf(d));
    }
}

// Stores one password and reads it under the same key, under another key and with no key, then
// tries malformed values. Each part has its own scope, so its log capture and key end before the
// next part begins.
TEST(FunctionsHealthBlock, PasswordIsNeverStoredOrLoggedInClear)
{
    spdlog::default_logger()->set_level(spdlog::level::trace);
    std::string stored;
    {
        KeySetting key("0123456789012345");
        LogCapture log;
        // The level is set on the logger that is the default at this point, with the capture
        // already in place, so that trace lines are searched too.
        spdlog::default_logger()->set_level(spdlog::level::trace);
        CProcessorKestin d(kProcessor, true);
        d.SetSenderMail(SSenderMail{"a@example.org", kPassword, "smtp", false, 25});
        stored = writeBlock(d, kHealth);
        CProcessorKestin fresh(kProcessor, true);
        readBlock(fresh, kHealth, stored);
        EXPECT_EQ(healthOf(fresh).sSenderMail.sSenderPassword, kPassword);
        EXPECT_EQ(stored.find(kPassword), std::string::npos);
        // The match holds iterators into stored, so that string must stay alive and unchanged for
        // as long as found is used.
        const std::smatch found = [&] {
            std::smatch m;
            std::regex_search(stored, m, std::regex("enc:[0-9A-F]+"));
            return m;
        }();
        ASSERT_FALSE(found.empty()) << stored;
        for (const std::string& line : log.lines()) {
            EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
            // Skipping the four characters of "enc:" leaves the hex digits, so the log may contain
            // neither the password nor its encrypted form.
            EXPECT_EQ(line.find(found.str().substr(4)), std::string::npos) << line;
        }
    }
    {
        // Another key: the padding does not check out, the password reads empty.
        KeySetting key("9999999999999999");
        LogCapture log;
        CProcessorKestin d(kProcessor, true);
        readBlock(d, kHealth, stored);
        EXPECT_EQ(healthOf(d).sSenderMail.sSenderPassword, "");
        EXPECT_EQ(healthOf(d).sSenderMail.sSenderAddress, "a@example.org");
        // Only the password is lost under a wrong key: the address still reads, and one log line
        // mentions the failure.
        EXPECT_EQ(log.count("password"), 1u);
    }
    {
        // No key: nothing can be stored or read back, each with a warning.
        KeySetting key(nullptr);
        LogCapture log;
        CProcessorKestin d(kProcessor, true);
        readBlock(d, kHealth, stored);
        EXPECT_EQ(healthOf(d).sSenderMail.sSenderPassword, "");
        // The failed read left the password empty, so it is set again here to give the write
        // something that it must refuse to store.
        d.SetSenderMail(SSenderMail{"a@example.org", kPassword, "smtp", false, 25});
        const std::string text = writeBlock(d, kHealth);
        // Both spellings of an empty element are accepted, so the test does not depend on how the
        // printer closes it.
        EXPECT_TRUE(text.find("<sSenderPassword></sSenderPassword>") != std::string::npos ||
                    text.find("<sSenderPassword/>") != std::string::npos)
            << text;
        // One line comes from the read and one from the write.
        EXPECT_EQ(log.count("password"), 2u);
        for (const std::string& line : log.lines())
            EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    }
    {
        KeySetting key("0123456789012345");
        LogCapture log;
        // The prefix marks a value as encrypted even when the rest is unusable, so these read as
        // an empty password and not as plain text. The second has four digits, two bytes, which is
        // less than one AES block.
        for (const char* bad : {"enc:", "enc:0011", "enc:ZZ000000000000000000000000000000",
                                "enc:000000000000000000000000000000000"}) {
            SCOPED_TRACE(bad);
            CProcessorKestin d(kProcessor, true);
            readBlock(d, kHealth,
                      std::string("<HealthSetting><sSenderMail><sSenderPassword>") + bad +
                          "</sSenderPassword></sSenderMail></HealthSetting>");
            EXPECT_EQ(healthOf(d).sSenderMail.sSenderPassword, "");
        }
        // One line for each of the four bad values. The count is taken before the empty password
        // below is handled, so that case does not enter into it.
        EXPECT_EQ(log.count("password"), 4u);
        // An empty password is stored empty and reads empty.
        CProcessorKestin d(kProcessor, true);
        d.SetSenderMail(SSenderMail{"a", "", "", false, 0});
        // Without this rule an empty password would turn into a non-empty stored value; here the
        // prefix must not appear at all.
        EXPECT_EQ(roundTrip(d, kHealth).find("enc:"), std::string::npos);
    }
    spdlog::default_logger()->set_level(spdlog::level::info);
}

// Picks values whose text is easy to get wrong: a third, very small and very large reals, a
// negative temperature with a fraction, and a preset name that looks like a number. An external
// script judges the saved file.
TEST(FunctionsViewBlocks, EveryValueIsWrittenInItsTextForm)
{
    if (!storage_test::haveTool("python3"))
        GTEST_SKIP() << "no python3";
    // With a key loaded the password takes its encrypted form in the file; without one the script
    // would see an empty element.
    KeySetting key("0123456789012345");
    CProcessorKestin d(kProcessor, true);
    d.SetViewScaling(1.0 / 3.0);
    d.SetBackgroundInfo(SBackgroundData{true, false, "", 1e-7, -1, 2});
    d.SetRcvTemperatureInfo(SRcvTemperature{true, -12.9});
    SRcvVoltage voltage;
    voltage.range[0] = SVoltageRange{true, 0.1, 1e300};
    d.SetVoltage(voltage);
    SInputInfo input;
    input.dExpectFramerate = 23.976;
    d.SetInputSignalInfo(input);
    d.SetSenderMail(SSenderMail{"a", kPassword, "s", true, 587});
    SPresetConfig preset;
    preset.bValid = true;
    preset.sName = "1.5";
    d.SetPresetConfig(0, preset);

    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    doc.InsertEndChild(doc.NewDeclaration());
    // The blocks are written as siblings after the declaration, in the same flat layout that a
    // member has, and the test ends if one writer fails.
    for (const SBlock* b : {&kFailover, &kDyna, &kView, &kPresets, &kHealth})
        ASSERT_TRUE((d.*b->write)(&doc, InsertElement(&doc, b->name)));
    storage_test::CScratch scratch;
    const std::string file = scratch.str("Functions");
    ASSERT_EQ(doc.SaveFile(file.c_str()), tinyxml2::XML_SUCCESS);
    // The quotes keep the file path together as one shell argument, and the script reports success
    // with exit code 0. On failure the whole file is printed.
    const std::string command =
        "python3 " BEXON_SOURCE_DIR "/tests/storage/functions_text_forms.py '" + file + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << storage_test::readAll(file);
}

TEST(FunctionsMemberLateBlocks, HandEditedMembersOpenWithTheReadDefaults)
{
    TestHome::path();
    // The first two cases fix the lower limit for the scaling: 0.00005 is too small and gives the
    // default 0.5, while 0.0001 is accepted as it is.
    const SReadCase cases[] = {
        {"<ViewParam><ViewScaling>0.00005</ViewScaling></ViewParam>",
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetViewScaling(), 0.5); }},
        {"<ViewParam><ViewScaling>0.0001</ViewScaling></ViewParam>",
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetViewScaling(), 0.0001); }},
        {"<HealthSetting><sRcvVoltage/></HealthSetting>",
         [](CDeviceBase& d) {
             const SHealthSetting h = healthOf(d);
             // The loop below switches on all ranges with 1.0 to 2.0, so these numbers can only
             // come from the reset that an empty sRcvVoltage causes.
             for (int i = 2; i < 4; ++i) {
                 EXPECT_FALSE(h.sRcvVoltage.range[i].bOn);
                 EXPECT_DOUBLE_EQ(h.sRcvVoltage.range[i].dMin, 5.0);
                 EXPECT_DOUBLE_EQ(h.sRcvVoltage.range[i].dMax, 12.0);
             }
         }},
        {"<HealthSetting><sPSU/></HealthSetting>", [](CDeviceBase& d) { EXPECT_TRUE(healthOf(d).sPSU.bPSU); }},
        {"<PresetsParam><Preset><index>128</index><sName>x</sName></Preset></PresetsParam>",
         [](CDeviceBase& d) {
             for (int i = 0; i < 128; ++i)
                 EXPECT_FALSE(d.GetPresetValid(i)) << i;
         }},
        {"<PresetsParam><Preset><index>3</index><sName>one</sName></Preset>"
         "<Preset><index>3</index><sName>two</sName></Preset></PresetsParam>",
         [](CDeviceBase& d) { EXPECT_EQ(d.GetPresetConfig(3).sName, "two"); }},
    };
    for (const SReadCase& c : cases) {
        SCOPED_TRACE(c.xml);
        storage_test::CScratch scratch;
        CProcessorKestin d(kProcessor, true);
        SRcvVoltage voltage;
        for (auto& range : voltage.range)
            range = SVoltageRange{true, 1.0, 2.0};
        d.SetVoltage(voltage);
        d.SetPSU(SPSU{false});
        // The setters above have changed the device, so the modified state is settled before the
        // read; the last check then speaks for the read alone.
        d.IsProjectModify(true);
        ASSERT_TRUE(openMember(d, scratch, c.xml));
        c.check(d);
        EXPECT_FALSE(d.IsProjectModify(false));
    }
}

// Repeats the password rules for a whole member on disk, first with a key and then without, since
// the full write and read paths could log or store more than the single block does.
TEST(FunctionsMemberLateBlocks, SenderPasswordIsNeverInClearInTheMemberOrTheLog)
{
    TestHome::path();
    storage_test::CScratch scratch;
    const std::string path = scratch.str("Functions");
    setenv("BEXON_AES_KEY", "0123456789012345", 1);
    CAES::LoadDefaultKey();
    {
        LogCapture log;
        spdlog::default_logger()->set_level(spdlog::level::trace);
        CProcessorKestin d(kProcessor, true);
        d.SetSenderMail(SSenderMail{"a@example.org", kPassword, "smtp.example.org", true, 465});
        ASSERT_TRUE(d.WriteFunctions(path));
        // The text is taken before the member is opened below, because opening consumes the file.
        const std::string member = storage_test::readAll(path);
        EXPECT_EQ(member.find(kPassword), std::string::npos);
        EXPECT_NE(member.find("<sSenderPassword>enc:"), std::string::npos);

        CProcessorKestin opened(kProcessor, true);
        ASSERT_TRUE(opened.ReadFunctions(path));
        EXPECT_EQ(healthOf(opened).sSenderMail.sSenderPassword, kPassword);
        for (const std::string& line : log.lines())
            EXPECT_EQ(line.find(kPassword), std::string::npos) << line;

        // A hand-written plain value reads back unchanged.
        ASSERT_TRUE(openMember(opened, scratch,
                               "<HealthSetting><sSenderMail><sSenderPassword>old plain</sSenderPassword>"
                               "</sSenderMail></HealthSetting>"));
        // The plain text also replaces the password that this device decrypted a moment ago, so
        // the earlier value does not linger.
        EXPECT_EQ(healthOf(opened).sSenderMail.sSenderPassword, "old plain");
    }
    // From here on no key is available. The variable is removed before the reload, or the old key
    // would simply be loaded again.
    unsetenv("BEXON_AES_KEY");
    CAES::LoadDefaultKey();
    {
        LogCapture log;
        CProcessorKestin d(kProcessor, true);
        d.SetSenderMail(SSenderMail{"a@example.org", kPassword, "smtp.example.org", true, 465});
        // The write succeeds even though the password cannot be encrypted: the element is left
        // empty and a single warning says so.
        ASSERT_TRUE(d.WriteFunctions(path));
        const std::string member = storage_test::readAll(path);
        EXPECT_EQ(member.find(kPassword), std::string::npos);
        EXPECT_TRUE(member.find("<sSenderPassword></sSenderPassword>") != std::string::npos ||
                    member.find("<sSenderPassword/>") != std::string::npos);
        EXPECT_EQ(log.count("password is not stored"), 1u);
    }
    spdlog::default_logger()->set_level(spdlog::level::info);
}

}  // namespace functions_view_health_blocks_test
