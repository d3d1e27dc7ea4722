// Preset snapshots: the document a preset save keeps in its slot and what
// recalling it does to the device model.

#include <gtest/gtest.h>

#include <memory>
#include "core/TestRegex.h"
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "core/TestHome.h"
#include "device/CPresetsParam.h"
#include "device/CProcessorKind.h"

namespace preset_snapshot_test {

namespace {

const SUUID kProcessor("01020304-0506-0708-090A0B0C0D0E0F10");
const SUUID kPack("BBBBBBBB-0000-0000-0000000000000001");
// Written as decimal in the document: 0x00010203 is 65536 + 512 + 3, the 66051 that the recall
// test searches for.
const uint32_t kParamId = 0x00010203;

// The device with its slot store reachable, to hand-write snapshot bytes.
class CTestDevice : public CProcessorKind<PROCESSOR::ProcType_Kestin> {
public:
    CTestDevice() : CProcessorKind(kProcessor, true) { TestHome::path(); }
    // Gives direct access to the slot store. The device's own SetPresetConfig builds the document
    // from the device's settings, so it can't plant chosen bytes.
    CPresetsParam& slots() { return *m_pPresetsParam; }
    // Marks the slot valid with all four masks on, whatever the bytes say. A block that stays
    // unapplied after a recall was therefore held back by the document's own Enable flag and not
    // by the slot.
    void storeBytes(int slot, const std::string& bytes)
    {
        SPresetConfig config;
        config.bValid = true;
        config.bColorMask = config.bPositionMask = config.bVideoMask = config.bDynamicColorMask = true;
        config.data = std::make_shared<const std::string>(bytes);
        // Has to match the string's size, an agreement that bytesOf checks when it reads a slot
        // back.
        config.length = bytes.size();
        slots().SetPresetConfig(slot, config);
    }
};

// Puts n in hex into the first and last groups, so idOf(1001) starts with 000003E9 and equal
// numbers give equal ids. The text is 35 characters plus the terminator and fits the buffer.
// Cabinets count from 1, the group is 500 and layers start above 1000, which keeps the ids apart.
SUUID idOf(int n)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%08X-0000-0000-%016X", n, n);
    return SUUID(text);
}

// The same n gives an equal key each time, so a test can address an input's settings by number
// without keeping the mask it was added with.
SSignalMask inputKey(int n) { return SSignalMask{n, 2, 0, n, 1}; }

void addInput(CDeviceBase& d, int n)
{
    SInputSignal signal;
    signal.mask = inputKey(n);
    d.AddInputSignalInfo(signal);
}

// n sets the layer's id, depth and rectangle, while input names the signal it shows. addLayer(d,
// 2, 1) gives id 1002, depth 2 and the rectangle {2, 4, 102, 52} on input 1.
void addLayer(CDeviceBase& d, int n, int input)
{
    SSignalLayer layer;
    layer.id = idOf(1000 + n);
    layer.mask = inputKey(input);
    layer.zValue = n;
    layer.rect = SDRect{n, 2 * n, 100 + n, 50 + n};
    d.AddSignalLayer(layer.id, layer);
}

void addCabinets(CDeviceBase& d, int count)
{
    for (int i = 0; i < count; ++i) {
        SCabinetInfo cabinet;
        cabinet.id = idOf(i + 1);
        cabinet.uParamType = kParamId;
        // Ids count from 1 but positions from 0: cabinet 1 sits at (0, 7), cabinet 2 at (128, 7)
        // and cabinet 4 at (384, 7). The tests rely on these values.
        cabinet.position = SPoint{128 * i, 7};
        d.AddNewCabinet(cabinet);
    }
}

// Only the request for a save: flags and a name, with no document bytes. The device adds those
// when it stores the slot.
SPresetConfig masks(bool color, bool position, bool video, bool dyna, const std::string& name = "P")
{
    SPresetConfig config;
    config.bValid = true;
    config.bColorMask = color;
    config.bPositionMask = position;
    config.bVideoMask = video;
    config.bDynamicColorMask = dyna;
    config.sName = name;
    return config;
}

std::string bytesOf(CDeviceBase& d, int slot)
{
    const SPresetConfig config = d.GetPresetConfig(slot);
    // A slot without a document reads as an empty string, so callers can search the result without
    // a null check.
    if (!config.data)
        return std::string();
    EXPECT_EQ(config.length, config.data->size());
    return *config.data;
}

// Lists direct child elements in document order and keeps duplicates, so comparing the result
// checks order and count as well as names.
std::vector<std::string> childNames(const tinyxml2::XMLNode* parent)
{
    std::vector<std::string> names;
    for (const tinyxml2::XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement())
        names.push_back(e->Name());
    return names;
}

// Every setting the snapshot covers, at values a recall gives back as set.
void fillEverything(CTestDevice& d)
{
    SCabinetParam param;
    param.param_id = kParamId;
    param.pack_id = kPack;
    d.AddCabinetParam(param);
    // Comes before the cabinet gain below, which addresses cabinet 2 by its id.
    addCabinets(d, 3);
    SGroupInfo group;
    group.id = idOf(500);
    d.AddNewGroup(group);
    // iExtra isn't assigned here, yet the recall test expects 4000 in it after the recall.
    SOverrideColor groupColor;
    groupColor.bEnable = true;
    groupColor.iBrightness = 300;
    groupColor.iColorTemperature = 5600;
    groupColor.dGamma = 2.2;
    groupColor.bGrayscaleRefinement = true;
    d.SetGroupOverrideColor(group.id, groupColor);
    d.SetGroupOverrideGain(group.id, SOverrideGain{true, 90, 91, 92, 93});
    d.SetCabinetOverrideGain(idOf(2), SOverrideGain{true, 80, 81, 82, 83});
    SCabinetColorSpace space;
    space.selected_space = 2;
    space.red_x = 0.7;
    space.full_color = 0.25;
    d.SetUsedParamColorspace(kParamId, space);

    d.SetBrightness(1234);
    d.SetBrightnessAdjustType(SBrightAdjustType{1, 75});
    d.SetColorTemperatureOnOff(true);
    d.SetColorTemperature(5000);
    d.SetGamma(2.2);
    d.SetGlowmetry(SGlowmetry{true, false});
    d.SetGrayscaleOptimization(true);
    // Whole numbers on purpose: a recall drops the fraction of a gain, so 99.5 would come back as
    // 99 and the saved documents would still hide the loss of the set value.
    d.SetGain(SColorGain{99, 98, 97, 96});
    d.SetThermalEffectRemoval(SThermalRemoval{true, 2, 41.5});
    d.SetPeakBrightness(SPeakBrightness{true, 12});
    d.SetColorReplaceOnOff(true);
    SOriTargetColor colors;
    colors.original[0] = 10;
    colors.target[2] = 20;
    d.SetOriTargetColor(colors);
    d.SetColorReplaceRule(SReplaceRule{1.5, 2.5, false, true, true});
    d.SetColorReplaceShow(SReplaceShow{3.5, 4.5, true, 2, true});
    d.SetColorMagicOnOff(true);
    SColorMagicData magic;
    magic.hsv[11].value = 0.5;
    magic.rgb[1].blue = 0.25;
    d.SetAllColorHSVRGB(magic);
    d.SetColorCurvesOnOff(true);
    d.SetCurCurvesType(ECurvesType_2);
    d.SetCurvesPosition(ECurvesType_2, SCurvePoints{{0.0f, 1.0f}, {0.1f, 0.8f}, {1.0f, 0.0f}});
    // The switch needs a file name to survive a recall. Without one the 3D LUT comes back off.
    d.Set3DLUTFileName("look.cube");
    d.Set3DLUTOnOff(true);
    d.SetStrength(0.75);

    // Both inputs are registered before the settings below that are keyed by inputKey(0) and
    // inputKey(1).
    for (int n = 0; n < 2; ++n)
        addInput(d, n);
    SGlobalHDRInfo hdr;
    hdr.eHDRFormat = 3;
    hdr.dPQGain = 1.5;
    d.SetGlobalHDRInfo(hdr);
    d.SetEDID(inputKey(1), SSignalEDID{3840, 2160, 59.94, 4, 10});
    d.SetColorAdjust(inputKey(1), SColorAdjust{90, 80, 7, 60});
    d.SetBalance(inputKey(1), SBalance{5, 3, 3});
    d.SetSignalLowLatency(inputKey(0), true);
    d.SetViewportRt(inputKey(0), SDRect{1, 2, 3, 4});
    d.SetViewportCropEnable(inputKey(0), false);
    d.SetSignalLayerLayoutType(2);
    addLayer(d, 1, 0);
    addLayer(d, 2, 1);

    d.SetDynaOnOff(true);
    SInputColorSpace dyna;
    // Inside the range a recall keeps. The dynamic colour space turns 0.0 into 6500, whereas the
    // input's own colour space further down keeps its 0.0.
    dyna.colorTemperature = 5000.0;
    dyna.bHDMInfoframe = false;
    d.SetDynaColorSpace(dyna);
    // The infoframe flag is left alone here because an input's colour space comes back with it
    // true even if it was saved as false.
    SInputColorSpace input;
    input.colorTemperature = 0.0;
    input.enQuickSet = 3;
    d.SetColorSpace(inputKey(1), input);
}

// The same document but for the slot's index and name.
std::string settingsPart(const std::string& bytes)
{
    // Name, Index and Valid come before the first ColorMask tag, so cutting there lets saves from
    // different slots compare equal. Bytes without the tag are returned whole.
    const size_t from = bytes.find("<ColorMask>");
    return from == std::string::npos ? bytes : bytes.substr(from);
}

}  // namespace

TEST(PresetSnapshot, PositionOnlySnapshotHoldsTheCabinetPositionsAlone)
{
    CTestDevice d;
    addCabinets(d, 4);
    // Passing true reads the modified mark and clears it. Clearing it after the setup means the
    // next check sees only what the save did.
    d.IsProjectModify(true);
    ASSERT_TRUE(d.SetPresetConfig(9, masks(false, true, false, false, "Wall & <left>")));
    EXPECT_TRUE(d.IsProjectModify(true));

    const std::string bytes = bytesOf(d, 9);
    ASSERT_GE(bytes.size(), 8u);
    // Three bytes of UTF-8 byte order mark and the five characters of "<?xml" make the 8 compared.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xEF\xBB\xBF<?xml", 8));

    tinyxml2::XMLDocument doc;
    // The document has several top-level elements and no single root. Cutting through the end of
    // the declaration also removes the byte order mark, and the wrapper gives the elements one
    // parent to walk from.
    const std::string wrapped = "<Root>" + bytes.substr(bytes.find("?>") + 2) + "</Root>";
    ASSERT_EQ(doc.Parse(wrapped.c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* root = doc.RootElement();
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"Name", "Index", "Valid", "ColorMask", "PositionMask",
                                                          "VideoMask", "DynaColorMask"}));
    // GetText returns the decoded text, so this shows that the & and < in the name were escaped on
    // saving.
    EXPECT_STREQ(root->FirstChildElement("Name")->GetText(), "Wall & <left>");
    EXPECT_STREQ(root->FirstChildElement("Index")->GetText(), "9");
    const tinyxml2::XMLElement* position = root->FirstChildElement("PositionMask");
    EXPECT_EQ(childNames(position), (std::vector<std::string>{"Enable", "CabinetPosition", "CabinetPosition",
                                                              "CabinetPosition", "CabinetPosition"}));
    EXPECT_STREQ(position->FirstChildElement("Enable")->GetText(), "true");
    const tinyxml2::XMLElement* last = position->LastChildElement("CabinetPosition");
    // The tags are spelled "Positon" in the stored format. The spelling is part of that format and
    // has to match here and in the hand-written document further down.
    EXPECT_EQ(childNames(last), (std::vector<std::string>{"id", "PositonX", "PositonY"}));
    EXPECT_STREQ(last->FirstChildElement("id")->GetText(), idOf(4).ToString().c_str());
    EXPECT_STREQ(last->FirstChildElement("PositonX")->GetText(), "384");
    for (const char* other : {"ColorMask", "VideoMask", "DynaColorMask"}) {
        SCOPED_TRACE(other);
        // A block that is masked off still appears, holding just its Enable flag set to false.
        EXPECT_EQ(childNames(root->FirstChildElement(other)), std::vector<std::string>{"Enable"});
        EXPECT_STREQ(root->FirstChildElement(other)->FirstChildElement("Enable")->GetText(), "false");
    }

    // Saved again unchanged: stored again and marked again.
    EXPECT_TRUE(d.SetPresetConfig(9, masks(false, true, false, false, "Wall & <left>")));
    EXPECT_TRUE(d.IsProjectModify(true));
    // Indexes just past either end are refused, and the last check shows that a refused save
    // leaves the project unmarked.
    EXPECT_FALSE(d.SetPresetConfig(128, masks(true, true, true, true)));
    EXPECT_FALSE(d.SetPresetConfig(-1, masks(true, true, true, true)));
    EXPECT_FALSE(d.IsProjectModify(false));
}

TEST(PresetSnapshot, RecallRestoresEveryMaskedSettingAndSavesTheSameDocument)
{
    CTestDevice d;
    fillEverything(d);
    ASSERT_TRUE(d.SetPresetConfig(0, masks(true, true, true, true)));
    const std::string saved = bytesOf(d, 0);
    // Gains as reals, the input's colour space without the infoframe flag.
    EXPECT_NE(saved.find("<iRedGain>98</iRedGain>"), std::string::npos);
    EXPECT_NE(saved.find("<paramID>66051</paramID>"), std::string::npos);
    EXPECT_EQ(saved.find("CurvesIsLock"), std::string::npos);

    // Everything changed, then recalled.
    CTestDevice other;
    // Filled the same way first, so the cabinets, group and inputs that the document refers to by
    // id or key exist here too.
    fillEverything(other);
    // The document was saved from slot 0 and is recalled from slot 3, so its stored index need not
    // match the slot it sits in.
    other.storeBytes(3, saved);
    // From here to the colour space call, settings move away from the filled values, so a match
    // afterwards has to come from the recall.
    other.SetBrightness(1);
    other.SetGain(SColorGain{1, 2, 3, 4});
    other.SetCabinetPosition(idOf(1), SPoint{-5, -5});
    other.SetCabinetOverrideGain(idOf(2), SOverrideGain{});
    other.SetGroupOverrideColor(idOf(500), SOverrideColor{});
    other.SetColorReplaceShow(SReplaceShow{});
    other.SetAllColorHSVRGB(SColorMagicData{});
    other.SetCurvesPosition(ECurvesType_2, SCurvePoints{});
    other.SetStrength(0.1);
    other.SetEDID(inputKey(1), SSignalEDID{});
    other.SetSignalLowLatency(inputKey(0), false);
    other.SetViewportCropEnable(inputKey(0), true);
    other.ClearAllSignalLayer();
    other.SetDynaOnOff(false);
    other.SetColorSpace(inputKey(1), SInputColorSpace{});
    other.SetUsedParamColorspace(kParamId, SCabinetColorSpace{});
    other.IsProjectModify(true);
    ASSERT_EQ(other.LoadPresetConfig(3), 1);
    EXPECT_FALSE(other.IsProjectModify(false)) << "a recall marks nothing";

    ASSERT_TRUE(other.SetPresetConfig(1, masks(true, true, true, true)));
    // Saving again and comparing the text covers the written settings in one step, without a
    // getter check for each.
    EXPECT_EQ(settingsPart(bytesOf(other, 1)), settingsPart(saved));
    EXPECT_EQ(other.GetCabinetPosition(idOf(1)), (SPoint{0, 7}));
    EXPECT_EQ(other.GetGroupOverrideColor(idOf(500)).iExtra, 4000);
    std::vector<SSignalLayer> layers;
    other.GetAllSignalLayerInfos(layers);
    // The layers had been cleared, so the recall created both again from the document.
    EXPECT_EQ(layers.size(), 2u);
}

TEST(PresetSnapshot, RecallKeepsTheStoredFormsLossyAsTheyAre)
{
    CTestDevice d;
    addInput(d, 0);
    addInput(d, 1);
    addLayer(d, 1, 0);
    // The members are intensity, red, green and blue in that order. Recall cuts toward zero
    // without rounding: 99.5 gives 99 and 100.9 gives 100.
    d.SetGain(SColorGain{99.5, 100, 100.9, 0});
    SInputColorSpace dyna;
    dyna.colorTemperature = 0.0;
    d.SetDynaColorSpace(dyna);
    SInputColorSpace input;
    input.colorTemperature = 0.0;
    input.bHDMInfoframe = false;
    d.SetColorSpace(inputKey(0), input);
    d.Set3DLUTOnOff(true);
    ASSERT_TRUE(d.SetPresetConfig(0, masks(true, false, true, true)));
    // A layer added after the save is not in the snapshot.
    addLayer(d, 2, 1);

    ASSERT_EQ(d.LoadPresetConfig(0), 1);
    const SColorGain gain = d.GetGain();
    EXPECT_DOUBLE_EQ(gain.iIntensityGain, 99.0);
    EXPECT_DOUBLE_EQ(gain.iGreenGain, 100.0);
    EXPECT_DOUBLE_EQ(d.GetDynaColorSpace().colorTemperature, 6500.0);
    EXPECT_DOUBLE_EQ(d.GetColorSpace(inputKey(0)).colorTemperature, 0.0);
    EXPECT_TRUE(d.GetColorSpace(inputKey(0)).bHDMInfoframe);
    EXPECT_FALSE(d.Get3DLUTOnOff()) << "no 3D LUT file to switch on";
    std::vector<SSignalLayer> layers;
    d.GetAllSignalLayerInfos(layers);
    // A recall replaces the layer list instead of merging into it: layer 1002, added after the
    // save, is gone and 1001 remains.
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].id, idOf(1001));

    // With a file the switch comes back on; 5000 K stays.
    dyna.colorTemperature = 5000.0;
    d.SetDynaColorSpace(dyna);
    d.Set3DLUTFileName("look.cube");
    d.Set3DLUTOnOff(true);
    ASSERT_TRUE(d.SetPresetConfig(1, masks(true, false, false, true)));
    // Switched off after the save, so finding it on later proves that the recall did it.
    d.Set3DLUTOnOff(false);
    ASSERT_EQ(d.LoadPresetConfig(1), 1);
    EXPECT_TRUE(d.Get3DLUTOnOff());
    EXPECT_DOUBLE_EQ(d.GetDynaColorSpace().colorTemperature, 5000.0);
}

TEST(PresetSnapshot, RecalledDynamicTemperatureIsMendedAsTheProjectReaderMendsIt)
{
    struct SCase {
        const char* text;
        double recalled;
    };
    // Not-a-number and values under 2000 become 6500. The limit itself is accepted, so 1999.9 is
    // replaced and 2000 stays.
    const SCase cases[] = {{"nan", 6500.0}, {"-nan", 6500.0}, {"1999.9", 6500.0}, {"2000", 2000.0}};
    // 4321 is in range and so is saved unchanged, which makes it an easy text to find. It also
    // differs from each expected result, so a recall that changed nothing would fail.
    const std::string stored = "<colorTemperature>4321</colorTemperature>";
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        CTestDevice d;
        SInputColorSpace dyna;
        dyna.colorTemperature = 4321.0;
        d.SetDynaColorSpace(dyna);
        ASSERT_TRUE(d.SetPresetConfig(0, masks(false, false, false, true)));
        // The snapshot's dynamic colour space as a document may hold it.
        std::string bytes = bytesOf(d, 0);
        // Searching from the DynaColorSpace tag avoids a colorTemperature element that stands
        // earlier. If the tag is missing, the search fails too and the assertion stops the test.
        const size_t at = bytes.find(stored, bytes.find("<DynaColorSpace>"));
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, stored.size(), std::string("<colorTemperature>") + c.text + "</colorTemperature>");
        d.storeBytes(0, bytes);
        ASSERT_EQ(d.LoadPresetConfig(0), 1);
        EXPECT_EQ(d.GetDynaColorSpace().colorTemperature, c.recalled);
    }
}

TEST(PresetSnapshot, RecallFollowsTheDocumentsMasksAndRefusesWhatIsNotASnapshot)
{
    CTestDevice d;
    SCabinetParam param;
    param.param_id = kParamId;  // in no pack
    d.AddCabinetParam(param);
    addCabinets(d, 2);
    std::vector<SCabinetParam> used;
    d.GetUsedParamInfo(used);
    // Confirms that the parameter counts as used by the cabinets before the test looks for its
    // absence from the document.
    ASSERT_EQ(used.size(), 1u);
    ASSERT_TRUE(d.SetPresetConfig(7, masks(false, false, false, true)));
    EXPECT_EQ(bytesOf(d, 7).find("CabinetParam"), std::string::npos);

    EXPECT_EQ(d.LoadPresetConfig(5), 0) << "empty slot";
    EXPECT_EQ(d.LoadPresetConfig(128), 0);
    EXPECT_EQ(d.LoadPresetConfig(-1), 0);

    // The slot's masks say everything, the document only positions.
    d.storeBytes(2,
                 "<Name>x</Name><ColorMask><Enable>false</Enable><GlobalColor><Brightness>1</Brightness>"
                 "</GlobalColor></ColorMask><PositionMask><Enable>true</Enable><CabinetPosition><id>" +
                     idOf(2).ToString() + "</id><PositonX>11</PositonX></CabinetPosition></PositionMask>");
    d.SetBrightness(777);
    ASSERT_EQ(d.LoadPresetConfig(2), 1);
    // The document holds a brightness of 1, but in a block whose Enable is false, so 777 stays.
    EXPECT_EQ(d.GetBrightness(), 777);
    // The stored entry has no PositonY. It reads as 0 and does not keep the 7 the cabinet had
    // before.
    EXPECT_EQ(d.GetCabinetPosition(idOf(2)), (SPoint{11, 0}));

    // A colour block with nothing in it recalls the read defaults.
    d.storeBytes(3, "<ColorMask><Enable>true</Enable></ColorMask>");
    ASSERT_EQ(d.LoadPresetConfig(3), 1);
    // Missing elements overwrite the device with read defaults instead of leaving it alone: the
    // brightness of 777 becomes 0.
    EXPECT_EQ(d.GetBrightness(), 0);
    EXPECT_EQ(d.GetBrightnessAdjustType().iOverridePercent, 100);
    EXPECT_TRUE(d.GetColorTemperatureOnOff());
    EXPECT_DOUBLE_EQ(d.GetGain().iRedGain, 0.0);

    // An unclosed element, a byte order mark with nothing after it, and text that isn't XML.
    for (const std::string& bad : {std::string("<ColorMask><Enable>true</Enable>"), std::string("\xEF\xBB\xBF"),
                                   std::string("not xml <")}) {
        d.SetBrightness(55);
        d.storeBytes(4, bad);
        EXPECT_EQ(d.LoadPresetConfig(4), 0);
        // A refused document must change nothing. The first one enables the colour block, so
        // applying it before noticing the missing end tag would have set the brightness to 0.
        EXPECT_EQ(d.GetBrightness(), 55);
    }
}

}  // namespace preset_snapshot_test
