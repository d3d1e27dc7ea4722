// The cabinet layout member: its document, the round trip and what a
// reader makes of hand-made documents.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "storage/MemberTestSupport.h"

namespace cabinet_layout_member_test {

using namespace member_test;
using storage_test::CScratch;
using storage_test::writeFile;

namespace {

// Many fields get a value that differs from what the reader fills in for a missing element, so a
// field lost on the way shows up in a round trip. The company name holds &, < and >, which XML has
// to escape. The pack id matters too: with a null one the writer leaves the parameter out.
SCabinetParam FullParam(uint32_t id, SUUID pack)
{
    SCabinetParam p;
    p.param_id = id;
    p.pack_id = pack;
    p.company_name = "Maker & Sons <LED>";
    p.param_name = "P" + std::to_string(id);
    p.status = "released";
    p.version = "1.2.3";
    p.width = 320;
    p.height = 160;
    p.module_cols = 4;
    p.module_rows = 2;
    p.max_frame_rate = 239.76;
    p.max_luminance = 1500;
    p.power_count = 3;
    p.chip_type = 7;
    p.calibration_source = 2;
    p.support_virtual_pixel = true;
    p.support_temperature_drift = true;
    // A missing element reads as true for this flag, for support_grayscale_optimize and for
    // first_use, so false comes back as false only if it was really written.
    p.support_shutter_lock = false;
    p.gamma_support = 5;
    p.support_grayscale_optimize = false;
    p.first_use = false;
    p.physical_width = 640;
    p.physical_height = 320;
    p.decode_ic = "IC-9";
    p.scan_mode = 16;
    p.split_mode = 2;
    p.split_style = 1;
    p.refresh_rate = 3840;
    p.gray_level = 14;
    p.dclk = 12.5;
    p.brightness_efficiency = 0.87654321;
    p.capability = "cap";
    p.image_name = "img.png";
    p.color_space.selected_space = 2;
    p.color_space.red_space = 1;
    p.color_space.red_x = 0.6801;
    p.color_space.red_y = 0.3199;
    p.color_space.red_custom_x = 0.7;
    p.color_space.red_custom_y = 0.29;
    p.color_space.green_space = 3;
    p.color_space.green_x = 0.2651;
    p.color_space.blue_space = 4;
    p.color_space.blue_custom_y = 0.0461;
    // One third has no finite decimal form; to come back as the same double it can need up to 17
    // significant digits in the file.
    p.color_space.full_color = 1.0 / 3.0;
    return p;
}

// Layers, groups, used parameters and cabinets, every value as a read gives
// it back (whole gains).
void FillLayout(CMemberDevice& d)
{
    // The ports must exist before cabinets refer to them. The cabinets below use port n % 3, that
    // is 0 to 2; the hand-made port case shows that a read drops cabinets on port 3, 9 or -1.
    AddPorts(d, 4, 3);
    CCabinetLayout* l = d.layout();
    // Starts from no layers, so the count the tests expect is exactly the two added here.
    l->DeleteAllLayers();
    l->AddNewLayer(SCanvasLayerInfo{Id(1, 1), "Front", 2, true});
    l->AddNewLayer(SCanvasLayerInfo{Id(2, 1), "Back \"wall\"", -1, false});

    SGroupInfo g;
    g.id = Id(1, 2);
    g.name = "Left";
    g.color = SColor{10, 20, 30, 255};
    g.bLock = true;
    g.position = SPoint{-5, 7};
    g.overrideColor.bEnable = true;
    g.overrideColor.iBrightness = 3000;
    g.overrideColor.bOverdriveEnable = true;
    g.overrideColor.iColorTemperature = 5600;
    g.overrideColor.dGamma = 2.2;
    g.overrideColor.bPEMRA_Bit = true;
    g.overrideColor.bGrayscaleRefinement = true;
    // The reader cuts gains to whole numbers, 99.5 to 99 for example, so a fraction here would
    // make the group read back differ from the one written.
    g.overrideGain = SOverrideGain{true, 90.0, 80.0, 70.0, 60.0};
    l->AddNewGroup(g);
    // The same record goes in twice, so the second group shares colour, lock and gain values with
    // the first and differs by id, empty name and gain switch. A group without a name survives a
    // read, unlike a layer without one.
    g.id = Id(2, 2);
    g.name = "";
    g.overrideGain.bEnable = false;
    l->AddNewGroup(g);

    l->AddNullUsedParam(FullParam(0x00010203, Id(9, 9)));
    // This id, 4294967280, does not fit a signed 32-bit number, so it comes back right only if it
    // is written and read as unsigned.
    l->AddNullUsedParam(FullParam(0xFFFFFFF0u, Id(8, 9)));

    // Traced for n = 3: port 0, z-order 3, group 1, parameter 0x00010203, x = 960, string index 2
    // and the one enabled gain. For n = 2: port 2, no group, parameter 0xFFFFFFF0, x = 640, string
    // index 1 and the one lock.
    for (uint32_t n = 1; n <= 5; ++n) {
        SCabinetInfo c;
        c.id = Id(n, 3);
        c.iPortIndex = static_cast<int32_t>(n % 3);
        c.iZOrder = static_cast<int32_t>(n);
        c.layerId = Id(1, 1);
        c.groupId = n % 2 ? Id(1, 2) : SUUID();
        c.uParamType = n % 2 ? 0x00010203 : 0xFFFFFFF0u;
        c.position = SPoint{static_cast<int32_t>(n) * 320, -160};
        c.size = SSize{320, 160};
        c.bLock = n == 2;
        c.iStringIndex = static_cast<int32_t>(n) - 1;
        c.overrideGain = SOverrideGain{n == 3, 100.0, 99.0, 98.0, 97.0};
        l->AddNewCabinet(c);
    }
}

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Puts four elements side by side with no root around them, the same shape the writer produces. An
// empty argument leaves its element present but without children, which differs from leaving the
// element out as the missing-elements case does.
std::string LayoutDoc(const std::string& layer, const std::string& group, const std::string& param,
                      const std::string& cabinet)
{
    return std::string(kDeclaration) + "<Layer>" + layer + "</Layer>\n<Group>" + group + "</Group>\n<CabinetParam>" +
           param + "</CabinetParam>\n<Cabinet>" + cabinet + "</Cabinet>\n";
}

// Carries the id, port and width and nothing else, so height, string index and gains in the result
// come from the reader's defaults. The ids follow the same Id(n, 3) scheme as the cabinets of
// FillLayout.
std::string CabinetEntry(uint32_t n, int port)
{
    return "<CabinetInfo><id>" + Id(n, 3).ToString() + "</id><PortIndex>" + std::to_string(port) +
           "</PortIndex><Width>64</Width></CabinetInfo>";
}

}  // namespace

// Device a writes, device b reads and writes again. Equal bytes alone would not catch a field that
// the writer leaves out, since it would be absent from both files; the value checks on b cover
// that for the fields they name.
TEST(CabinetLayoutMember, FullLayoutRoundTripsByteForByte)
{
    CScratch dir;
    const std::string first = dir.str("first/CabinetLayout");
    const std::string second = dir.str("second/CabinetLayout");
    // The write does not make parent folders, so both have to be there first.
    storage_test::fs::create_directories(dir.path() / "first");
    storage_test::fs::create_directories(dir.path() / "second");

    CMemberDevice a;
    FillLayout(a);
    ASSERT_TRUE(a.WriteCabinetLayout(first));

    CMemberDevice b;
    // Without these ports the read would drop the cabinets, and the second file would differ.
    AddPorts(b, 4, 3);
    // The second argument decides whether a successful read removes the file; false keeps it for
    // the comparisons below.
    ASSERT_TRUE(b.ReadCabinetLayout(first, false));
    ASSERT_TRUE(b.WriteCabinetLayout(second));
    EXPECT_EQ(Text(first), Text(second));

    EXPECT_EQ(b.layout()->GetLayerCount(), 2);
    EXPECT_EQ(b.layout()->GetLayerName(Id(2, 1)), "Back \"wall\"");
    EXPECT_EQ(b.layout()->GetGroupCount(), 2);
    const SGroupInfo left = b.layout()->GetGroupInfo(Id(1, 2));
    EXPECT_EQ(left.overrideColor, a.layout()->GetGroupOverrideColor(Id(1, 2)));
    EXPECT_EQ(left.overrideGain, a.layout()->GetGroupOverrideGain(Id(1, 2)));
    EXPECT_EQ(left.color, (SColor{10, 20, 30, 255}));
    std::vector<SCabinetParam> used;
    b.layout()->GetUsedParamInfo(used);
    ASSERT_EQ(used.size(), 2u);
    // Index 1 is the parameter with the large id, which comes after 0x00010203.
    const SCabinetParam& p = used[1];
    EXPECT_EQ(p.param_id, 0xFFFFFFF0u);
    EXPECT_EQ(p.company_name, "Maker & Sons <LED>");
    EXPECT_DOUBLE_EQ(p.brightness_efficiency, 0.87654321);
    EXPECT_DOUBLE_EQ(p.color_space.full_color, 1.0 / 3.0);
    EXPECT_FALSE(p.support_shutter_lock);
    std::vector<SCabinetInfo> cabinets;
    b.layout()->GetAllCabinetInfo(cabinets);
    ASSERT_EQ(cabinets.size(), 5u);
    // Index 2 is the cabinet made with n = 3, the one with its gain switched on.
    EXPECT_EQ(cabinets[2].overrideGain, (SOverrideGain{true, 100.0, 99.0, 98.0, 97.0}));
    EXPECT_EQ(cabinets[4].size, (SSize{320, 160}));
    // Index 4 is the cabinet made with n = 5, whose string index was set to 5 - 1.
    EXPECT_EQ(cabinets[4].iStringIndex, 4);

    // No byte-order mark; a well-formed fragment of four top-level elements.
    EXPECT_EQ(Text(first).rfind(kDeclaration, 0), 0u);
    EXPECT_TRUE(WellFormedFragment(first));
    EXPECT_EQ(TopLevelNames(first), (std::vector<std::string>{"Layer", "Group", "CabinetParam", "Cabinet"}));
    // Indented by four spaces a level.
    EXPECT_NE(Text(first).find("\n    <LayerInfo>\n        <id>"), std::string::npos);
}

// A layout with nothing in it still writes its four elements, and reading that file empties the
// device instead of merging with what it holds. The file is gone afterwards, because the read
// succeeded with true as its second argument.
TEST(CabinetLayoutMember, EmptyLayoutWritesFourEmptyElementsAndReadingItEmpties)
{
    CScratch dir;
    const std::string path = dir.str("CabinetLayout");
    CMemberDevice empty;
    empty.layout()->DeleteAllLayers();
    ASSERT_TRUE(empty.WriteCabinetLayout(path));
    EXPECT_EQ(Text(path).rfind(kDeclaration, 0), 0u);
    EXPECT_EQ(TopLevelNames(path), (std::vector<std::string>{"Layer", "Group", "CabinetParam", "Cabinet"}));
    for (const char* element : {"<Layer/>", "<Group/>", "<CabinetParam/>", "<Cabinet/>"})
        EXPECT_NE(Text(path).find(element), std::string::npos) << element;

    CMemberDevice full;
    FillLayout(full);
    ASSERT_TRUE(full.ReadCabinetLayout(path, true));
    EXPECT_EQ(full.layout()->GetLayerCount(), 0);
    EXPECT_EQ(full.layout()->GetGroupCount(), 0);
    EXPECT_EQ(full.layout()->GetCabinetCount(), 0);
    std::vector<SCabinetParam> used;
    full.layout()->GetUsedParamInfo(used);
    EXPECT_TRUE(used.empty());
    EXPECT_FALSE(storage_test::fs::exists(path));
}

// A failed read leaves both sides as they were: the device keeps its two layers and five cabinets,
// and the file stays even though true asks for its removal. The document therefore has to prove
// well-formed before anything in the device is cleared.
TEST(CabinetLayoutMember, UnreadableFilesChangeNothingAndStay)
{
    CScratch dir;
    struct SCase {
        const char* name;
        std::string content;  // empty: no file
    };
    const SCase cases[] = {
        {"missing", ""},
        {"not well-formed", std::string(kDeclaration) + "<Layer><LayerInfo></Layer>"},
        {"not XML", "just text"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.str(std::string("in-") + c.name);
        // The missing case makes no file; its path is still passed to the read.
        if (!c.content.empty())
            writeFile(path, c.content);
        CMemberDevice d;
        FillLayout(d);
        EXPECT_FALSE(d.ReadCabinetLayout(path, true));
        EXPECT_EQ(d.layout()->GetLayerCount(), 2);
        EXPECT_EQ(d.layout()->GetCabinetCount(), 5);
        // The file is expected exactly when it was written above: not for the missing case, but
        // for the other two.
        EXPECT_EQ(storage_test::fs::exists(path), !c.content.empty());
    }
    // A folder in the member's place.
    storage_test::fs::create_directories(dir.path() / "folder");
    CMemberDevice d;
    EXPECT_FALSE(d.ReadCabinetLayout(dir.str("folder"), true));
    EXPECT_TRUE(storage_test::fs::is_directory(dir.path() / "folder"));
}

TEST(CabinetLayoutMember, WriteFailsWhereNoFileCanBeMade)
{
    CScratch dir;
    storage_test::fs::create_directories(dir.path() / "taken");
    CMemberDevice d;
    FillLayout(d);
    // A folder already holds this name, so the write cannot put a file there.
    EXPECT_FALSE(d.WriteCabinetLayout(dir.str("taken")));
    // The parent folders are missing; the write reports failure instead of creating them.
    EXPECT_FALSE(d.WriteCabinetLayout(dir.str("no/such/folder/CabinetLayout")));
}

// Each document is read into a device that FillLayout has filled, so the checks catch leftovers as
// well as wrong values. The port case also depends on the ports that FillLayout adds.
TEST(CabinetLayoutMember, HandMadeDocumentsReadAsTheFormatSays)
{
    // Has id 7, a pack and a name; the duplicate case puts a second entry with id 7 behind it.
    const std::string param = "<CabinetParam><paramID>7</paramID><packID>" + Id(5, 9).ToString() +
                              "</packID><paramName>first</paramName></CabinetParam>";
    struct SCase {
        const char* name;
        std::string document;
        std::function<void(CMemberDevice&)> check;
    };
    const std::vector<SCase> cases = {
        {"layer without name or id is dropped",
         LayoutDoc("<LayerInfo><id>" + Id(1, 1).ToString() + "</id></LayerInfo><LayerInfo><name>n</name></LayerInfo>"
                   "<LayerInfo><id>" + Id(2, 1).ToString() + "</id><name>kept</name></LayerInfo>", "", "", ""),
         [](CMemberDevice& d) {
             ASSERT_EQ(d.layout()->GetLayerCount(), 1);
             EXPECT_EQ(d.layout()->GetLayerName(Id(2, 1)), "kept");
             // The entry has no bShow, which reads as false.
             EXPECT_FALSE(d.layout()->GetLayerShowOnOff(Id(2, 1)));
         }},
        {"group without name is added, gains read whole",
         LayoutDoc("", "<GroupInfo><id>" + Id(3, 2).ToString() + "</id><iRedGain>99.5</iRedGain>"
                   "<iBlueGain>-3.9</iBlueGain><dGamma>1.8</dGamma></GroupInfo>", "", ""),
         [](CMemberDevice& d) {
             ASSERT_EQ(d.layout()->GetGroupCount(), 1);
             const SGroupInfo g = d.layout()->GetGroupInfo(Id(3, 2));
             EXPECT_EQ(g.name, "");
             // Gains are cut toward zero: 99.5 gives 99 and -3.9 gives -3, where rounding down
             // would give -4. The gamma beside them keeps its fraction.
             EXPECT_EQ(g.overrideGain.dRedGain, 99.0);
             EXPECT_EQ(g.overrideGain.dBlueGain, -3.0);
             EXPECT_EQ(g.overrideGain.dIntensityGain, 0.0);
             EXPECT_EQ(g.overrideColor.iBrightness, 0);
             EXPECT_EQ(g.overrideColor.iColorTemperature, 0);
             EXPECT_DOUBLE_EQ(g.overrideColor.dGamma, 1.8);
             // A missing alpha reads as 255, whereas the missing brightness and colour temperature
             // read as 0.
             EXPECT_EQ(g.color.alpha, 255);
         }},
        {"cabinets on absent, negative or backup ports are dropped",
         LayoutDoc("", "", "",
                   CabinetEntry(1, 0) + CabinetEntry(2, 9) + CabinetEntry(3, 3) + CabinetEntry(4, -1) +
                       CabinetEntry(5, 2)),
         [](CMemberDevice& d) {
             // Ports 0 and 2 take their cabinets, so ids 1 and 5 remain; ports 9, 3 and -1 lose
             // theirs. The device held cabinets with the same five ids before the read, so a
             // leftover would raise the count above two.
             std::vector<SCabinetInfo> all;
             d.layout()->GetAllCabinetInfo(all);
             ASSERT_EQ(all.size(), 2u);
             EXPECT_EQ(all[0].id, Id(1, 3));
             EXPECT_EQ(all[1].id, Id(5, 3));
             // Fields not in the member are cleared, missing ones read their defaults.
             EXPECT_EQ(all[0].size, (SSize{64, 0}));
             EXPECT_EQ(all[0].iStringIndex, 0);
             EXPECT_EQ(all[0].overrideGain, (SOverrideGain{false, 0.0, 0.0, 0.0, 0.0}));
         }},
        {"the first of two parameters with one id stays; missing values take their defaults",
         LayoutDoc("", "", param + "<CabinetParam><paramID>7</paramID><paramName>second</paramName></CabinetParam>",
                   ""),
         [](CMemberDevice& d) {
             std::vector<SCabinetParam> used;
             d.layout()->GetUsedParamInfo(used);
             // The later entry with id 7 is dropped, so the name stays the first one's.
             ASSERT_EQ(used.size(), 1u);
             const SCabinetParam& p = used[0];
             EXPECT_EQ(p.param_name, "first");
             EXPECT_EQ(p.pack_id, Id(5, 9));
             // Defaults are not uniformly zero: the physical sizes read 500, scan mode, gray level
             // and dclk read -1, and refresh rate, width and frame rate read 0.
             EXPECT_EQ(p.physical_width, 500);
             EXPECT_EQ(p.physical_height, 500);
             EXPECT_EQ(p.scan_mode, -1);
             EXPECT_EQ(p.gray_level, -1);
             EXPECT_EQ(p.refresh_rate, 0);
             EXPECT_EQ(p.width, 0);
             EXPECT_EQ(p.max_frame_rate, 0.0);
             EXPECT_EQ(p.dclk, -1.0);
             // These three flags default to true, support_virtual_pixel to false.
             EXPECT_TRUE(p.support_shutter_lock);
             EXPECT_TRUE(p.support_grayscale_optimize);
             EXPECT_TRUE(p.first_use);
             EXPECT_FALSE(p.support_virtual_pixel);
             // Without "ColorSpace" every carried colour value is 0; the others keep the record's.
             EXPECT_EQ(p.color_space.red_x, 0.0);
             EXPECT_EQ(p.color_space.green_custom_y, 0.0);
             EXPECT_EQ(p.color_space.full_color, 0.0);
             // The member does not carry white_x, so it is compared with a freshly made record
             // instead of a fixed number.
             EXPECT_EQ(p.color_space.white_x, SCabinetColorSpace().white_x);
         }},
        {"paramID past 32 bits and text that is no number",
         LayoutDoc("", "", "<CabinetParam><paramID>99999999999</paramID><width>wide</width></CabinetParam>", ""),
         [](CMemberDevice& d) {
             std::vector<SCabinetParam> used;
             d.layout()->GetUsedParamInfo(used);
             ASSERT_EQ(used.size(), 1u);
             // The id is clamped to the largest 32-bit value; wrapping would have given
             // 1215752191. The entry has no packID and is read all the same, although the writer
             // skips parameters without a pack.
             EXPECT_EQ(used[0].param_id, 0xFFFFFFFFu);
             EXPECT_EQ(used[0].width, 0);
         }},
        {"a flag other than exactly true is false",
         LayoutDoc("<LayerInfo><id>" + Id(1, 1).ToString() + "</id><name>a</name><bShow>TRUE</bShow></LayerInfo>",
                   "", "", ""),
         [](CMemberDevice& d) { EXPECT_FALSE(d.layout()->GetLayerShowOnOff(Id(1, 1))); }},
        {"missing top-level elements leave their part empty",
         std::string(kDeclaration) + "<Layer><LayerInfo><id>" + Id(1, 1).ToString() +
             "</id><name>only</name></LayerInfo></Layer>",
         [](CMemberDevice& d) {
             EXPECT_EQ(d.layout()->GetLayerCount(), 1);
             EXPECT_EQ(d.layout()->GetGroupCount(), 0);
             EXPECT_EQ(d.layout()->GetCabinetCount(), 0);
             std::vector<SCabinetParam> used;
             d.layout()->GetUsedParamInfo(used);
             EXPECT_TRUE(used.empty());
         }},
        {"a byte-order mark is accepted",
         "\xEF\xBB\xBF" + LayoutDoc("<LayerInfo><id>" + Id(4, 1).ToString() + "</id><name>bom</name></LayerInfo>",
                                    "", "", ""),
         [](CMemberDevice& d) { EXPECT_EQ(d.layout()->GetLayerName(Id(4, 1)), "bom"); }},
    };
    CScratch dir;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.str("CabinetLayout");
        writeFile(path, c.document);
        CMemberDevice d;
        FillLayout(d);
        // False keeps the file in place, and the next case overwrites it. A failed read ends the
        // whole test here, since the checks would then look at the old content.
        ASSERT_TRUE(d.ReadCabinetLayout(path, false));
        EXPECT_TRUE(storage_test::fs::exists(path));
        // A failed ASSERT_ inside a check returns from that lambda alone, so the remaining cases
        // still run.
        c.check(d);
    }
}

// The device accepts a parameter with a null pack id; it is the write that leaves it out, and the
// call still returns true. Parameter 12 has a pack and shows that its neighbour is written as
// usual.
TEST(CabinetLayoutMember, ParameterWithoutPackIsNotWritten)
{
    CScratch dir;
    const std::string path = dir.str("CabinetLayout");
    CMemberDevice d;
    d.layout()->AddNullUsedParam(FullParam(11, SUUID()));
    d.layout()->AddNullUsedParam(FullParam(12, Id(1, 9)));
    ASSERT_TRUE(d.WriteCabinetLayout(path));
    const std::string text = Text(path);
    EXPECT_EQ(text.find("<paramID>11</paramID>"), std::string::npos);
    EXPECT_NE(text.find("<paramID>12</paramID>"), std::string::npos);
}

TEST(CabinetLayoutMember, ExportAndImportGoThroughTheMember)
{
    CScratch dir;
    const std::string path = dir.str("layout.xml");
    CMemberDevice a;
    FillLayout(a);
    EXPECT_TRUE(a.ExportLayout(path));
    CMemberDevice b;
    // The ports come before the import, as its cabinets would be dropped otherwise and the count
    // of five would fail.
    AddPorts(b, 4, 3);
    EXPECT_TRUE(b.ImportLayout(path));
    EXPECT_EQ(b.layout()->GetCabinetCount(), 5);
    // The import keeps the file.
    EXPECT_TRUE(storage_test::fs::exists(path));
}

}  // namespace cabinet_layout_member_test
