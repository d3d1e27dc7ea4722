// The Functions member: its sixteen blocks, each holding its own values after
// a save, the InputSignal block's round trip and what a reader makes of
// hand-made documents.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "device/CColorCurves.h"
#include "device/CColorMagic.h"
#include "device/CColorReplace.h"
#include "device/CHealthSetting.h"
#include "storage/MemberTestSupport.h"

namespace functions_member_test {

using namespace member_test;
using storage_test::CScratch;
using storage_test::writeFile;

namespace {

// The order is part of what is tested: it is compared with the top-level elements of a written
// file and with the rows of BlockValues. A block that is added or moved has to change in both
// lists.
const std::vector<std::string> kBlockOrder = {
    "InputSignal", "OutputPort", "ColorReplace", "ColorMagic",     "ColorCurves", "D3DLUT",
    "Scaler",      "TestPattern", "Blackout",    "GlobalColor",    "Network",     "Failover",
    "DynaColorGamut", "ViewParam", "PresetsParam", "HealthSetting",
};

// Hand-made documents begin with this text, and a written file is expected to start with exactly
// these bytes, line break included.
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The shift tells one colour space from another. With 0.01 the red x target becomes 0.65, the
// green y target 0.59 and the temperature 5000.01, while the other values stay the same. The flag
// is a parameter because inputs and the dynamic gamut treat it differently on a read.
SInputColorSpace Space(double shift, bool infoframe)
{
    SInputColorSpace s;
    s.enQuickSet = 3;
    s.enRedColorSpace = 1;
    s.enGreenColorSpace = 2;
    s.enBlueColorSpace = 4;
    s.redTargetX = 0.64 + shift;
    s.redTargetY = 0.33;
    s.greenTargetX = 0.3;
    s.greenTargetY = 0.6 - shift;
    s.blueTargetX = 0.15;
    s.blueTargetY = 0.06;
    s.enWhitePointType = 2;
    s.whiteTargetX = 0.3127;
    s.whiteTargetY = 0.329;
    s.colorTemperature = 5000.0 + shift;
    s.bHDMInfoframe = infoframe;
    return s;
}

// Two input signals with every setting away from its default, two layers,
// the global HDR and dynamic-gamut settings; all as a read gives them back.
void FillInputs(CMemberDevice& d)
{
    CInputSignal* in = d.inputs();
    // Both signals are added before anything is set, since the settings and layers below refer to
    // them by mask.
    const SSignalMask a = Signal(1, 0);
    const SSignalMask b = Signal(2, 1);
    AddSignal(d, a);
    AddSignal(d, b);
    SGlobalHDRInfo hdr;
    hdr.eHDRFormat = 3;
    hdr.bPQMaxCLLOverrideOnOff = true;
    hdr.iPQMaxCLLOverrideValue = 4000;
    hdr.dPQGain = 1.25;
    hdr.bPQAutoBrighten = true;
    hdr.bHLGHDRDynamicCalibration = true;
    in->SetGlobalHDRInfo(hdr);
    d.dynaGamut()->SetDynaOnOff(true);
    // The flag is off here and on for the inputs below. A read switches it on for each input
    // whatever the file says, so only true can survive a round trip there, while the dynamic gamut
    // keeps the value it was saved with.
    d.dynaGamut()->SetDynaColorSpace(Space(0.001, false));
    int k = 0;
    for (const SSignalMask& m : {a, b}) {
        // k is 1 for the first signal and 2 for the second, so their values differ, for example 91
        // and 92 in the colour adjustment. Settings swapped between the signals would therefore be
        // noticed.
        ++k;
        in->SetEDID(m, SSignalEDID{3840, 2160, 59.94, 5 + k, 10});
        in->SetColorFormat(m, SColorFormat{2, 1});
        in->SetColorAdjust(m, SColorAdjust{90 + k, 110, -7, 95});
        SColorHighlight h;
        h.red = 98.5;
        h.green = 97.25;
        h.blue = 96.125 + k;
        in->SetColorHighlight(m, h);
        SColorShadow s;
        s.red = 1.5;
        s.green = 2.5;
        s.blue = 3.5 + k;
        in->SetColorShadow(m, s);
        // The first signal gets balance 6 and the second 7. Later tests look for that 6 to see
        // that a read left the first signal alone.
        in->SetBalance(m, SBalance{5 + k, 3, 3});
        // Low latency is on for the second signal only and cropping for the first only, so each
        // flag is seen in both states.
        in->SetLowLatency(m, k == 2);
        in->SetColorSpace(m, Space(0.01 * k, true));
        in->SetViewportRt(m, SDRect{10 * k, 20, 1280, 720});
        in->SetViewportType(m, 1 + k);
        in->SetViewportCropEnable(m, k == 1);
    }
    in->SetSignalLayerLayoutType(2);
    SSignalLayer layer;
    layer.id = Id(1, 7);
    layer.mask = a;
    layer.zValue = 3;
    layer.rect = SDRect{0, 0, 960, 540};
    layer.eAspectRatio = 2;
    layer.bLock = true;
    in->AddSignalLayer(layer.id, layer);
    // The same variable is reused, so the second layer keeps the rectangle and aspect ratio of the
    // first and differs in id, mask, z value and lock. The z values fall, 3 and then 1, while the
    // layers are added in rising id order.
    layer.id = Id(2, 7);
    layer.mask = b;
    layer.zValue = 1;
    layer.bLock = false;
    in->AddSignalLayer(layer.id, layer);
}

// The trailing OutputPort element keeps the document from being empty when no InputSignal text is
// given, so that case still loads as a valid file that merely lacks the block.
std::string FunctionsDoc(const std::string& inputSignal)
{
    return std::string(kDeclaration) + inputSignal + "\n<OutputPort/>\n";
}

// A SignalMask element of the first fixture signal with the given children.
std::string MaskEntry(const SSignalMask& m, const std::string& children, bool withType = true)
{
    std::string text = "<SignalMask><slotNum>" + std::to_string(m.slotNum) + "</slotNum><boardType>" +
                       std::to_string(m.boardType) + "</boardType><sameBoardIndex>" +
                       std::to_string(m.sameBoardIndex) + "</sameBoardIndex><sourceIndex>" +
                       std::to_string(m.sourceIndex) + "</sourceIndex>";
    // Leaving the type out gives a mask that reads as type -1 and so no longer matches the signal
    // it was built from.
    if (withType)
        text += "<eSignalType>" + std::to_string(m.eSignalType) + "</eSignalType>";
    return text + children + "</SignalMask>";
}


// The element at a '/'-separated path below parent, or null.
const tinyxml2::XMLElement* At(const tinyxml2::XMLElement* parent, const std::string& path)
{
    size_t from = 0;
    while (parent != nullptr && from <= path.size()) {
        // The last part has no slash after it, so find gives npos and min turns that into the
        // path's length. For "PortMask/PortColor/g" the parts are cut at 0 to 8, 9 to 18 and 19 to
        // 20; from then becomes 21, past the length of 20, and the loop ends.
        const size_t to = std::min(path.find('/', from), path.size());
        // Only the first child of each name is followed, so a path through repeated elements leads
        // to the first port, point or preset and never tries the next one.
        parent = parent->FirstChildElement(path.substr(from, to - from).c_str());
        from = to + 1;
    }
    return parent;
}

// One value of a block, set away from its default and from every other
// block's value: where the saved block holds it, and what a load gives back.
struct SBlockValue {
    // Name of the top-level element; the table must list these in the order of kBlockOrder.
    const char* block;
    const char* path;
    // The exact text expected in the file, so the way a number or flag is written is tested along
    // with its value.
    const char* text;
    // Puts the value into a device before the save.
    std::function<void(CMemberDevice&)> set;
    // Asks a freshly loaded device whether the value came back, through the getter and not through
    // the file.
    std::function<bool(CMemberDevice&)> loaded;
};

const std::vector<SBlockValue>& BlockValues()
{
    // The table is built once, on first use, and shared by reference, so the tests must not change
    // it. Most values are plain but unusual, to keep one block's content from passing for
    // another's.
    static const std::vector<SBlockValue> values = {
        {"InputSignal", "GlobalHDRInfo/dPQGain", "1.25",
         [](CMemberDevice& d) {
             SGlobalHDRInfo hdr;
             hdr.dPQGain = 1.25;
             d.inputs()->SetGlobalHDRInfo(hdr);
         },
         [](CMemberDevice& d) { return d.inputs()->GetGlobalHDRInfo().dPQGain == 1.25; }},
        {"OutputPort", "PortMask/PortColor/g", "22",
         [](CMemberDevice& d) { d.SetNetworkPortColor(TestPortMask(0), SColor{11, 22, 33, 44}); },
         [](CMemberDevice& d) { return d.GetNetworkPortColor(TestPortMask(0)).green == 22; }},
        {"ColorReplace", "ReplaceRule/dColorTolerance", "12.5",
         [](CMemberDevice& d) { d.SetColorReplaceRule(SReplaceRule{12.5, 0.1, false, true, true}); },
         [](CMemberDevice& d) { return d.GetColorReplaceRule().dColorTolerance == 12.5; }},
        {"ColorMagic", "WhiteBlack1/green", "0.75",
         [](CMemberDevice& d) {
             // Array index and element name agree: rgb[1] is saved as WhiteBlack1, counted from
             // zero.
             SColorMagicData magic;
             magic.rgb[1].green = 0.75;
             d.SetAllColorHSVRGB(magic);
         },
         [](CMemberDevice& d) { return d.GetAllColorHSVRGB().rgb[1].green == 0.75; }},
        {"ColorCurves", "referenceCurve/Point/y", "201",
         [](CMemberDevice& d) { d.SetReferencePosition(SCurvePoints{{10.0f, 201.0f}, {200.0f, 10.0f}}); },
         [](CMemberDevice& d) {
             // Both points must come back and in the same order. The file check above sees only
             // the first Point element, whose y is 201.
             const SCurvePoints points = d.GetReferencePosition();
             return points.size() == 2 && points[0].x == 10.0f && points[0].y == 201.0f;
         }},
        {"D3DLUT", "Strength", "62.5", [](CMemberDevice& d) { d.SetStrength(62.5); },
         [](CMemberDevice& d) { return d.GetStrength() == 62.5; }},
        {"Scaler", "ActiveAreaSize/y", "16",
         [](CMemberDevice& d) { d.SetActiveAreaRect(SDRect{8, 16, 1904, 1064}); },
         [](CMemberDevice& d) { return d.GetActiveAreaRect() == SDRect{8, 16, 1904, 1064}; }},
        {"TestPattern", "AdjSpacing", "23", [](CMemberDevice& d) { d.SetTestAdjustment(STestAdjustment{11, 23, 3}); },
         [](CMemberDevice& d) { return d.GetTestAdjustment().iSpacing == 23; }},
        {"Blackout", "FadeTime", "2.5", [](CMemberDevice& d) { d.SetBlackoutFadeTime(2.5); },
         [](CMemberDevice& d) { return d.GetBlackoutFadeTime() == 2.5; }},
        {"GlobalColor", "Brightness", "37", [](CMemberDevice& d) { d.SetBrightness(37); },
         [](CMemberDevice& d) { return d.GetBrightness() == 37; }},
        {"Network", "AdditionalVideoDelay", "3", [](CMemberDevice& d) { d.SetAdditionalVideoDelay(3); },
         [](CMemberDevice& d) { return d.GetAdditionalVideoDelay() == 3; }},
        {"Failover", "FailOverRole", "2", [](CMemberDevice& d) { d.SetFailOverRole(2); },
         [](CMemberDevice& d) { return d.GetFailOverRole() == 2; }},
        {"DynaColorGamut", "DynaColorTempAdjust", "true", [](CMemberDevice& d) { d.SetDynaColorTempAdjust(true); },
         [](CMemberDevice& d) { return d.IsDynaColorTempAdjust(); }},
        {"ViewParam", "Canvas/width", "3840", [](CMemberDevice& d) { d.SetCanvasSize(SSize{3840, 2160}); },
         [](CMemberDevice& d) { return d.GetCanvasSize() == SSize{3840, 2160}; }},
        {"PresetsParam", "Preset/sName", "slot five",
         [](CMemberDevice& d) {
             // The slot is marked valid because the check after loading asks for that as well as
             // for the name. The path takes the first Preset element, so the row relies on the
             // unfilled slots 0 to 4 not being written ahead of slot 5.
             SPresetConfig config;
             config.bValid = true;
             config.sName = "slot five";
             d.SetPresetConfig(5, config);
         },
         [](CMemberDevice& d) { return d.GetPresetValid(5) && d.GetPresetConfig(5).sName == "slot five"; }},
        {"HealthSetting", "sRcvHumidity/iRcvHumidity", "61",
         [](CMemberDevice& d) { d.SetRcvHumidity(SRcvHumidity{true, 61}); },
         [](CMemberDevice& d) {
             SHealthSetting h;
             d.GetHealthSetting(h);
             return h.sRcvHumidity.iRcvHumidity == 61;
         }},
    };
    return values;
}

}  // namespace

TEST(FunctionsMember, SixteenBlocksInOrderAndTheWriteIsLogged)
{
    CScratch dir;
    const std::string path = dir.str("Functions");
    CMemberDevice d;
    // The capture has to exist before the write, or the line it logs would be missed.
    LogCapture log;
    ASSERT_TRUE(d.WriteFunctions(path));
    EXPECT_EQ(log.count("fileName.c_str() = " + path), 1u);
    EXPECT_EQ(TopLevelNames(path), kBlockOrder);
    // rfind with position 0 can match only at the very start, so this tests for a prefix without
    // searching the rest of the file.
    EXPECT_EQ(Text(path).rfind(kDeclaration, 0), 0u);
    EXPECT_TRUE(WellFormedFragment(path));

    // Without input signals: the three settings groups and an empty layout.
    tinyxml2::XMLDocument doc;
    // A Functions file has several top-level elements and no common root. tinyxml2 accepts this
    // and makes them siblings directly under the document.
    ASSERT_EQ(doc.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS);
    std::vector<std::string> children;
    const tinyxml2::XMLElement* input = doc.FirstChildElement("InputSignal");
    for (const tinyxml2::XMLElement* e = input->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
        children.push_back(e->Name());
    // No SignalMask element is expected, since no signal was added to this device.
    EXPECT_EQ(children, (std::vector<std::string>{"GlobalHDRInfo", "DynamicInfo", "DynaColorSpace", "SignalLayerLayout"}));
    const tinyxml2::XMLElement* layout = input->FirstChildElement("SignalLayerLayout");
    ASSERT_NE(layout->FirstChildElement("eLayoutType"), nullptr);
    // Nothing follows the layout type, which means that no layer was written.
    EXPECT_EQ(layout->FirstChildElement("eLayoutType")->NextSiblingElement(), nullptr);
}

// A saved member holds every block's own values, and a load gives each back:
// no block's content stands in for another's.
TEST(FunctionsMember, EveryBlockHoldsItsOwnValuesAfterASave)
{
    CScratch dir;
    const std::string path = dir.str("Functions");
    CMemberDevice d;
    // The OutputPort row stores its colour on port 0, so that port must exist first, here and
    // again in the device that loads the file.
    AddPorts(d, 1);
    // All values are set before the single write, so a block that was saved with another's content
    // cannot hide behind defaults.
    for (const SBlockValue& v : BlockValues())
        v.set(d);
    ASSERT_TRUE(d.WriteFunctions(path));

    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS);
    std::vector<std::string> names;
    for (const SBlockValue& v : BlockValues()) {
        names.push_back(v.block);
        const tinyxml2::XMLElement* value = At(doc.FirstChildElement(v.block), v.path);
        ASSERT_NE(value, nullptr) << v.block << "/" << v.path << " in\n" << Text(path);
        // Texts are compared, not numbers: a brightness written as 37.0 or a flag written as 1
        // would fail here.
        EXPECT_STREQ(value->GetText(), v.text) << v.block << "/" << v.path;
    }
    // This ties the table to the block list, so a block without a row makes the test fail and
    // cannot go unnoticed.
    EXPECT_EQ(names, kBlockOrder);
    // GlobalHDRInfo belongs to InputSignal alone. Finding it under another name would mean that
    // the input block had been written in that block's place.
    for (const tinyxml2::XMLElement* e = doc.FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        if (std::string(e->Name()) != "InputSignal") {
            EXPECT_EQ(e->FirstChildElement("GlobalHDRInfo"), nullptr) << e->Name();
        }
    }

    // A new device holds none of the values, so whatever it reports afterwards must have come from
    // the file.
    CMemberDevice loaded;
    AddPorts(loaded, 1);
    ASSERT_TRUE(loaded.ReadFunctions(path));
    for (const SBlockValue& v : BlockValues())
        EXPECT_TRUE(v.loaded(loaded)) << v.block;
}

TEST(FunctionsMember, FullInputsRoundTripByteForByte)
{
    CScratch dir;
    const std::string first = dir.str("first");
    const std::string second = dir.str("second");
    CMemberDevice a;
    FillInputs(a);
    ASSERT_TRUE(a.WriteFunctions(first));
    // The text is kept in memory because the successful read below removes the file.
    const std::string written = Text(first);
    for (const char* entry : {"<SignalMask>", "<SignalLayer>"}) {
        size_t count = 0;
        // The closing bracket in the search text matters: "<SignalLayer>" does not match
        // "<SignalLayerLayout>", nor the end tags. Each search goes on one character after the
        // last hit.
        for (size_t at = written.find(entry); at != std::string::npos; at = written.find(entry, at + 1))
            ++count;
        EXPECT_EQ(count, 2u) << entry;
    }

    CMemberDevice b;
    // The reading device must already hold both signals, because settings in the file for an
    // unknown signal are dropped.
    AddSignal(b, Signal(1, 0));
    AddSignal(b, Signal(2, 1));
    ASSERT_TRUE(b.ReadFunctions(first));
    // A successful read consumes its file; callers that need it again must keep a copy.
    EXPECT_FALSE(storage_test::fs::exists(first));
    ASSERT_TRUE(b.WriteFunctions(second));
    // Comparing whole files covers settings that are not checked one by one below, including the
    // order of signals and layers.
    EXPECT_EQ(written, Text(second));
    // Neither loading nor saving leaves the project marked as modified.
    EXPECT_FALSE(b.IsProjectModify(false));

    const SSignalMask m = Signal(2, 1);
    // The second signal had k equal to 2, which gives 90 + 2 = 92 here, 5 + 2 = 7 for the balance
    // and 0.01 * 2 = 0.02 for the colour space shift.
    EXPECT_EQ(b.inputs()->GetColorAdjust(m), (SColorAdjust{92, 110, -7, 95}));
    EXPECT_EQ(b.inputs()->GetBalance(m), (SBalance{7, 3, 3}));
    EXPECT_TRUE(b.inputs()->GetColorSpace(m).bHDMInfoframe);
    EXPECT_EQ(b.inputs()->GetColorSpace(m), Space(0.02, true));
    EXPECT_FALSE(b.dynaGamut()->GetDynaColorSpace().bHDMInfoframe);
    EXPECT_TRUE(b.dynaGamut()->GetDynaOnOff());
    EXPECT_EQ(b.inputs()->GetSignalLayerLayoutType(), 2);
    EXPECT_EQ(b.inputs()->GetSignalLayer(Id(1, 7)), a.inputs()->GetSignalLayer(Id(1, 7)));
    EXPECT_DOUBLE_EQ(b.inputs()->GetGlobalHDRInfo().dPQGain, 1.25);
}

TEST(FunctionsMember, UnreadableDocumentsChangeNothingAndStay)
{
    CScratch dir;
    struct SCase {
        const char* name;
        std::string content;  // empty: no file
    };
    // In the second case GlobalHDRInfo is never closed. The third passes its length of 4
    // explicitly, because the zero byte inside would otherwise end the string after two bytes.
    const SCase cases[] = {
        {"missing", ""},
        {"not well-formed", std::string(kDeclaration) + "<InputSignal><GlobalHDRInfo></InputSignal>"},
        {"binary", std::string("\x01\x02\x00\x03", 4)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.str(std::string("f-") + c.name);
        if (!c.content.empty())
            writeFile(path, c.content);
        CMemberDevice d;
        // The device starts with values away from their defaults, so a read that reset or partly
        // applied anything before failing would show below.
        FillInputs(d);
        EXPECT_FALSE(d.ReadFunctions(path));
        EXPECT_EQ(d.inputs()->GetSignalLayerLayoutType(), 2);
        EXPECT_EQ(d.inputs()->GetGlobalHDRInfo().eHDRFormat, 3);
        EXPECT_TRUE(d.dynaGamut()->GetDynaOnOff());
        // Unlike a successful read, a failed one leaves the file in place. For the missing case
        // this also shows that none was created.
        EXPECT_EQ(storage_test::fs::exists(path), !c.content.empty());
    }
}

TEST(FunctionsMember, WriteFailsWhereNoFileCanBeMade)
{
    CScratch dir;
    // A folder with the target's name blocks the write whatever the user's rights are, and it must
    // still be there afterwards.
    storage_test::fs::create_directories(dir.path() / "Functions");
    CMemberDevice d;
    EXPECT_FALSE(d.WriteFunctions(dir.str("Functions")));
    EXPECT_TRUE(storage_test::fs::is_directory(dir.path() / "Functions"));
}

TEST(FunctionsMember, HandMadeInputSignalBlocksReadAsTheFormatSays)
{
    const SSignalMask a = Signal(1, 0);
    struct SCase {
        const char* name;
        std::string document;
        std::function<void(CMemberDevice&)> check;
    };
    // Every case runs on a new device prepared by FillInputs, so the values 3, 2 and 6 mean
    // untouched and anything else came from the document. Conversions are traced as well: in the
    // colour adjustment 12.9 becomes 12, -3.7 becomes -3, 1e3 becomes 1000 and x becomes 0.
    const std::vector<SCase> cases = {
        {"no InputSignal block leaves the inputs alone", FunctionsDoc(""),
         [](CMemberDevice& d) {
             EXPECT_EQ(d.inputs()->GetGlobalHDRInfo().eHDRFormat, 3);
             EXPECT_TRUE(d.dynaGamut()->GetDynaOnOff());
             std::vector<SSignalLayer> layers;
             d.inputs()->GetAllSignalLayerInfos(layers);
             EXPECT_EQ(layers.size(), 2u);
             EXPECT_EQ(d.inputs()->GetBalance(Signal(1, 0)).iBalance, 6);
         }},
        {"an empty block sets the defaults and removes every layer", FunctionsDoc("<InputSignal/>"),
         [](CMemberDevice& d) {
             // Settings absent from a block that is present are reset, not kept: the format falls
             // from 3 to 0, the override value from 4000 to 0 and the gain from 1.25 to 0.
             const SGlobalHDRInfo hdr = d.inputs()->GetGlobalHDRInfo();
             EXPECT_EQ(hdr.eHDRFormat, 0);
             EXPECT_EQ(hdr.iPQMaxCLLOverrideValue, 0);
             EXPECT_EQ(hdr.dPQGain, 0.0);
             EXPECT_FALSE(hdr.bPQMaxCLLOverrideOnOff);
             EXPECT_FALSE(d.dynaGamut()->GetDynaOnOff());
             const SInputColorSpace dyna = d.dynaGamut()->GetDynaColorSpace();
             // The missing temperature becomes 6500, while a missing target coordinate becomes 0.
             EXPECT_EQ(dyna.colorTemperature, 6500.0);
             EXPECT_EQ(dyna.redTargetX, 0.0);
             EXPECT_FALSE(dyna.bHDMInfoframe);
             std::vector<SSignalLayer> layers;
             d.inputs()->GetAllSignalLayerInfos(layers);
             EXPECT_TRUE(layers.empty());
             // The layout type is set only with a layout element.
             EXPECT_EQ(d.inputs()->GetSignalLayerLayoutType(), 2);
         }},
        {"dynamic colour temperature below 2000 becomes 6500",
         FunctionsDoc("<InputSignal><DynaColorSpace><colorTemperature>1999.9</colorTemperature>"
                      "<bHDMInfoframe>true</bHDMInfoframe></DynaColorSpace></InputSignal>"),
         [](CMemberDevice& d) {
             // 1999.9 lies just under the limit and is replaced; the flag beside it is taken from
             // the document. The case with exactly 2000 shows that the limit itself is allowed.
             EXPECT_EQ(d.dynaGamut()->GetDynaColorSpace().colorTemperature, 6500.0);
             EXPECT_TRUE(d.dynaGamut()->GetDynaColorSpace().bHDMInfoframe);
         }},
        {"a dynamic colour temperature that is no number becomes 6500",
         FunctionsDoc("<InputSignal><DynaColorSpace><colorTemperature>nan</colorTemperature></DynaColorSpace>"
                      "</InputSignal>"),
         [](CMemberDevice& d) { EXPECT_EQ(d.dynaGamut()->GetDynaColorSpace().colorTemperature, 6500.0); }},
        {"dynamic colour temperature of 2000 stays",
         FunctionsDoc("<InputSignal><DynaColorSpace><colorTemperature>2000.0</colorTemperature></DynaColorSpace>"
                      "</InputSignal>"),
         [](CMemberDevice& d) { EXPECT_EQ(d.dynaGamut()->GetDynaColorSpace().colorTemperature, 2000.0); }},
        {"an input's colour temperature is stored as read, its infoframe flag always on",
         FunctionsDoc("<InputSignal>" +
                      MaskEntry(a, "<InputColorSpace><colorTemperature>1999.9</colorTemperature>"
                                   "<bHDMInfoframe>false</bHDMInfoframe></InputColorSpace>") +
                      "</InputSignal>"),
         [a](CMemberDevice& d) {
             // The lower limit of the dynamic gamut does not apply to an input, so 1999.9 stays.
             // The document says false for the flag, yet it reads as true.
             EXPECT_EQ(d.inputs()->GetColorSpace(a).colorTemperature, 1999.9);
             EXPECT_TRUE(d.inputs()->GetColorSpace(a).bHDMInfoframe);
         }},
        {"missing groups take their defaults; crop switch on, balance 0 with 3 and 3",
         FunctionsDoc("<InputSignal>" + MaskEntry(a, "") + "</InputSignal>"),
         [a](CMemberDevice& d) {
             EXPECT_TRUE(d.inputs()->GetViewportCropEnable(a));
             // The prepared signal had viewport type 2 and balance 6, so both zeros show that an
             // entry without groups overwrites what was there.
             EXPECT_EQ(d.inputs()->GetViewportType(a), 0);
             EXPECT_EQ(d.inputs()->GetBalance(a), (SBalance{0, 3, 3}));
             EXPECT_EQ(d.inputs()->GetEDID(a), (SSignalEDID{0, 0, 0.0, 0, 0}));
             EXPECT_EQ(d.inputs()->GetViewportRt(a), (SDRect{0, 0, 0, 0}));
         }},
        {"colour adjustment truncates toward zero",
         FunctionsDoc("<InputSignal>" +
                      MaskEntry(a, "<ColorAdjust><dBlackLevel>12.9</dBlackLevel><dConstrast>-3.7</dConstrast>"
                                   "<dHue>1e3</dHue><dSaturation>x</dSaturation></ColorAdjust>") +
                      "</InputSignal>"),
         [a](CMemberDevice& d) { EXPECT_EQ(d.inputs()->GetColorAdjust(a), (SColorAdjust{12, -3, 1000, 0})); }},
        {"a signal the model does not hold changes nothing; missing eSignalType is -1",
         FunctionsDoc("<InputSignal>" + MaskEntry(a, "<Balance><iBalance>1</iBalance></Balance>", false) +
                      "</InputSignal>"),
         [a](CMemberDevice& d) { EXPECT_EQ(d.inputs()->GetBalance(a).iBalance, 6); }},
        {"a layer without id is added under the null id; one on an unknown signal is refused",
         FunctionsDoc("<InputSignal><SignalLayerLayout><eLayoutType>4</eLayoutType><SignalLayer>"
                      "<slotNum>1</slotNum><boardType>20</boardType><sameBoardIndex>0</sameBoardIndex>"
                      "<sourceIndex>1</sourceIndex><eSignalType>2</eSignalType><zValue>9</zValue></SignalLayer>"
                      "<SignalLayer><id>" + Id(5, 7).ToString() + "</id><slotNum>8</slotNum></SignalLayer>"
                      "</SignalLayerLayout></InputSignal>"),
         [](CMemberDevice& d) {
             std::vector<SSignalLayer> layers;
             d.inputs()->GetAllSignalLayerInfos(layers);
             // Two prepared layers are removed, the one on slot 8 is refused and one is left. The
             // test must stop here if the count is wrong, because the lines below index the first
             // layer.
             ASSERT_EQ(layers.size(), 1u);
             EXPECT_TRUE(layers[0].id.isEmpty());
             EXPECT_EQ(layers[0].zValue, 9);
             EXPECT_EQ(layers[0].rect, (SDRect{0, 0, 0, 0}));
         }},
        {"a byte-order mark is accepted",
         "\xEF\xBB\xBF" + FunctionsDoc("<InputSignal><GlobalHDRInfo><eHDRFormat>7</eHDRFormat></GlobalHDRInfo>"
                                       "</InputSignal>"),
         [](CMemberDevice& d) { EXPECT_EQ(d.inputs()->GetGlobalHDRInfo().eHDRFormat, 7); }},
    };
    CScratch dir;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one path. That works because each successful read removes the file
        // before the next case writes its own.
        const std::string path = dir.str("Functions");
        writeFile(path, c.document);
        CMemberDevice d;
        FillInputs(d);
        ASSERT_TRUE(d.ReadFunctions(path));
        EXPECT_FALSE(storage_test::fs::exists(path));
        c.check(d);
    }
}

}  // namespace functions_member_test
