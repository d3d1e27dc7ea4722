// The Functions blocks from OutputPort to Network: what a read sets for
// hand-edited blocks, the text forms written, and a write-read-write round
// trip that gives the same bytes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "device/CProcessorKestin.h"
#include "device/DeviceTestUtil.h"
#include "storage/FunctionsSettingsFixture.h"
#include "storage/StorageTestSupport.h"
#include "storage/XmlElementHelpers.h"

namespace functions_settings_blocks_test {

using functions_test::fiberMask;
using functions_test::fillEverything;
using functions_test::SDevice;
using storage_test::CScratch;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

using BlockWriter = bool (CDeviceBase::*)(XMLDocument*, XMLElement*);
using BlockReader = void (CDeviceBase::*)(const XMLElement*);

// Ties an element name to the member pair that handles it, so writeBlocks and readBlocks can run
// the same table through member pointers. The name is used to create the element, to look it up on
// reading and to label a failed write.
struct SBlock {
    const char* name;
    BlockWriter write;
    BlockReader read;
};

// The order here is the order of the elements in the text that writeBlocks returns. Reading goes
// by name, so it does not depend on the order in the document. A new block needs one entry to take
// part in the round trip and in the absent-block test.
const SBlock kBlocks[] = {
    {"OutputPort", &CDeviceBase::WriteFunctionsOutputPort, &CDeviceBase::ReadFunctionsOutputPort},
    {"ColorReplace", &CDeviceBase::WriteFunctionsColorReplace, &CDeviceBase::ReadFunctionsColorReplace},
    {"ColorMagic", &CDeviceBase::WriteFunctionsColorMagic, &CDeviceBase::ReadFunctionsColorMagic},
    {"ColorCurves", &CDeviceBase::WriteFunctionsColorCurves, &CDeviceBase::ReadFunctionsColorCurves},
    {"D3DLUT", &CDeviceBase::WriteFunctionsD3DLUT, &CDeviceBase::ReadFunctionsD3DLUT},
    {"Scaler", &CDeviceBase::WriteFunctionsScaler, &CDeviceBase::ReadFunctionsScaler},
    {"TestPattern", &CDeviceBase::WriteFunctionsTestPattern, &CDeviceBase::ReadFunctionsTestPattern},
    {"Blackout", &CDeviceBase::WriteFunctionsBlackout, &CDeviceBase::ReadFunctionsBlackout},
    {"GlobalColor", &CDeviceBase::WriteFunctionsGlobalColor, &CDeviceBase::ReadFunctionsGlobalColor},
    {"Network", &CDeviceBase::WriteFunctionsNetwork, &CDeviceBase::ReadFunctionsNetwork},
};

// The blocks written into a document of their own, as the member prints it.
std::string writeBlocks(CDeviceBase& d)
{
    XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    // All elements are created before a writer runs, and elements[i] belongs to kBlocks[i]. The
    // loop below relies on that pairing, so nothing may be skipped or inserted between the two
    // loops. The blocks are top-level elements side by side, with no common root around them,
    // which tinyxml2 allows.
    std::vector<XMLElement*> elements;
    for (const SBlock& b : kBlocks)
        elements.push_back(InsertElement(&doc, b.name));
    // Each call through a named entry, as the member writer does (a subscript
    // inside the call is miscompiled by GCC 12 with -fsanitize=bounds).
    for (size_t i = 0; i < elements.size(); ++i) {
        const SBlock& b = kBlocks[i];
        // EXPECT rather than ASSERT, because the fatal gtest macros only compile in functions that
        // return void. A writer that returns false is therefore reported by name and the remaining
        // blocks are still written.
        EXPECT_TRUE((d.*b.write)(&doc, elements[i])) << b.name;
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStr points into the printer's own buffer, and the conversion to std::string copies it
    // before the printer goes out of scope.
    return printer.CStr();
}

// Every block of the text that is there; absent ones get null.
void readBlocks(CDeviceBase& d, const std::string& text)
{
    XMLDocument doc;
    // A fatal failure here leaves only this function. The calling test carries on with a device
    // that has read nothing, so its later checks fail as well; the first failure, with the text
    // attached, is the one to look at.
    ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
    // The table is walked instead of the document, so each reader is called on every read, also
    // for hand-edited texts with a single block. A reader must therefore accept null and leave its
    // settings as they are. If a name occurs twice at top level, only the first element is read.
    for (const SBlock& b : kBlocks)
        (d.*b.read)(doc.FirstChildElement(b.name));
}

// The first element of that name anywhere below parent, depth first.
const XMLElement* findElement(const XMLElement* parent, const char* name)
{
    // The parent itself is never compared. Each child is tested before its own descendants, and
    // these before the next sibling, so the result is the first match in document order. The
    // parent must not be null.
    for (const XMLElement* e = parent->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        if (std::string(e->Name()) == name)
            return e;
        if (const XMLElement* below = findElement(e, name))
            return below;
    }
    return nullptr;
}

}  // namespace

TEST(FunctionsSettingsBlocks, WriteReadWriteGivesTheSameBytesAndValues)
{
    SDevice a;
    fillEverything(a.device);
    // Comparing bytes shows that writing what was read gives the same text, but not that the text
    // holds the right values: a field missing from both writer and reader would go unnoticed. The
    // getter checks further down compare the second device with known values for that reason.
    const std::string first = writeBlocks(a.device);

    SDevice b;
    readBlocks(b.device, first);
    EXPECT_FALSE(b.device.IsProjectModify(false)) << "reading marks nothing modified";
    EXPECT_EQ(writeBlocks(b.device), first);

    EXPECT_EQ(b.device.GetPortBackupPrimaryMask(TestPortMask(2)), TestPortMask(1));
    EXPECT_EQ(b.device.GetNetworkPortColor(TestPortMask(0)), (SColor{10, 20, 30, 40}));
    EXPECT_TRUE(b.device.GetFiberBackup(fiberMask(1)));
    // Exact comparison of a double works because the text carries 17 significant digits, enough to
    // get back the identical value.
    EXPECT_EQ(b.device.GetGamma(), 2.2);
    EXPECT_EQ(b.device.GetGain().iIntensityGain, 99.5) << "gains stay reals";
    // Curve points are floats, so the literals need the f suffix. A plain 0.1 would make this a
    // comparison of doubles, and 0.1f widened to double is not equal to 0.1.
    EXPECT_EQ(b.device.GetCurvesPosition(ECurvesType_0)[1].x, 0.1f);
    EXPECT_EQ(b.device.GetCurvesPosition(ECurvesType_2)[0].x, 0.333333343f);
    EXPECT_EQ(b.device.GetFramerateMultiplication().FramerateMultiMode, 4);
    EXPECT_EQ(b.device.Get3DInfo(), a.device.Get3DInfo());
    EXPECT_EQ(b.device.GetFrameMultiplexing(), a.device.GetFrameMultiplexing());
    EXPECT_EQ(b.device.GetActiveAreaRect(), (SDRect{8, 16, 1904, 1064}));
}

TEST(FunctionsSettingsBlocks, LossyFieldsReadBackAsTheFormatKeepsThem)
{
    SDevice a;
    fillEverything(a.device);
    SOriTargetColor colours;
    // The entries at index 3 get values other than zero so that their loss can be seen after the
    // read. Index 0 is the counterpart: it must survive, which proves that the colours were read
    // at all.
    colours.original[3] = 9, colours.target[3] = 8, colours.original[0] = 1;
    a.device.SetOriTargetColor(colours);
    // Only the size comes back: 5/6 becomes 0/0 while 1920 x 1080 stays. In the same way the alpha
    // values 10 and 4 set below come back as 255.
    a.device.SetViewportRect(SDRect{5, 6, 1920, 1080});
    a.device.SetCustomColor(SColor{7, 8, 9, 10});
    SFrameMultiplexing multiplexing;
    multiplexing.items[4].color = SColor{1, 2, 3, 4};
    a.device.SetFrameMultiplexing(multiplexing);
    // The flag is false but a primary is passed all the same, so that the null primary expected at
    // the end is not simply the absence of one here. This must come after fillEverything, which
    // sets port backups of its own.
    a.device.SetNetworkPortBackup(TestPortMask(0), false, TestPortMask(1));

    SDevice b;
    readBlocks(b.device, writeBlocks(a.device));
    EXPECT_EQ(b.device.GetOriTargetColor().original[3], 0);
    EXPECT_EQ(b.device.GetOriTargetColor().target[3], 0);
    EXPECT_EQ(b.device.GetOriTargetColor().original[0], 1);
    EXPECT_EQ(b.device.GetViewportRect(), (SDRect{0, 0, 1920, 1080}));
    EXPECT_EQ(b.device.GetCustomColor(), (SColor{7, 8, 9, 255}));
    EXPECT_EQ(b.device.GetFrameMultiplexing().items[4].color, (SColor{1, 2, 3, 255}));
    // A port that is no backup has the null primary, whatever was stored.
    EXPECT_FALSE(b.device.GetNetworkPortBackup(TestPortMask(0)));
    EXPECT_EQ(b.device.GetPortBackupPrimaryMask(TestPortMask(0)), SOutputMask());
}

TEST(FunctionsSettingsBlocks, WrittenTextFormsPassTheWalk)
{
    if (!storage_test::haveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    SDevice a;
    fillEverything(a.device);
    // 0.1 has no exact binary form, so as a double it must appear with all 17 digits, while the
    // same number as a float curve coordinate is expected as plain 0.1. The checks below hold both
    // forms side by side.
    a.device.SetBlackoutFadeTime(0.1);
    const std::string text = writeBlocks(a.device);

    XMLDocument doc;
    ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_STREQ(doc.FirstChildElement("GlobalColor")->FirstChildElement("Gamma")->GetText(), "2.2000000000000002");
    const XMLElement* curve0 = doc.FirstChildElement("ColorCurves")->FirstChildElement("curve0");
    // The second Point is index 1 of curve 0, the same point the round trip test compares with
    // 0.1f.
    EXPECT_STREQ(curve0->FirstChildElement("Point")->NextSiblingElement("Point")->FirstChildElement("x")->GetText(),
                 "0.1");
    EXPECT_STREQ(doc.FirstChildElement("Blackout")->FirstChildElement("FadeTime")->GetText(), "0.10000000000000001");

    CScratch scratch;
    const std::string path = scratch.str("Functions");
    storage_test::writeFile(path, text);
    const std::string walker = functions_test::walker();
    std::string output;
    // Exit status 0 means the walker accepts the text. Its output is collected so that a rejection
    // explains itself in the failure message.
    EXPECT_EQ(storage_test::runCommand("python3 " + walker + " " + path + " " + functions_test::blockNames(), &output), 0) << output;

    // The walk itself catches a misformed value.
    std::string broken = text;
    // The length 18 is that of the searched text. The shorter 2.2 parses to the same double, so
    // what the walker has to reject is the form and not the value. The text must contain the long
    // form, as checked above: without a match, find gives npos and replace throws.
    broken.replace(broken.find("2.2000000000000002"), 18, "2.2");
    storage_test::writeFile(path, broken);
    EXPECT_NE(storage_test::runCommand("python3 " + walker + " " + path + " " + functions_test::blockNames(), &output), 0);
    EXPECT_NE(output.find("Gamma"), std::string::npos) << output;
}

TEST(FunctionsSettingsBlocks, EmptyModelWritesEveryGroupAndAnEmptyOutputPortBlock)
{
    CProcessorKestin d(SUUID("01020304-0506-0708-090A0B0C0D0E0F10"), true);
    const std::string text = writeBlocks(d);
    XMLDocument doc;
    ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_EQ(doc.FirstChildElement("OutputPort")->FirstChildElement(), nullptr);
    const XMLElement* network = doc.FirstChildElement("Network");
    // An entry is expected for each index from 0 up to kFrameCount - 1, even though no
    // multiplexing has been set on this device.
    for (int i = 0; i < SFrameMultiplexing::kFrameCount; ++i)
        EXPECT_NE(network->FirstChildElement("FrameMultiplexing")->FirstChildElement(("FrameInfo" + std::to_string(i)).c_str()),
                  nullptr);
    for (const char* group : {"GenlockSource", "PhaseOffset", "Shuttersync", "VirtualPixels", "s3DInfo"})
        EXPECT_NE(network->FirstChildElement(group), nullptr) << group;
    // The search goes through all levels because Inputs belongs under s3DInfo and Single. A
    // FirstChildElement lookup on the Network element would give null whether or not inputs had
    // been written.
    EXPECT_EQ(findElement(network, "Inputs"), nullptr) << "an empty 3D input list writes no Inputs";

    // Writers report a missing element or a missing document by returning false. This is the
    // result that writeBlocks treats as a failure.
    XMLDocument none;
    EXPECT_FALSE(d.WriteFunctionsNetwork(&none, nullptr));
    EXPECT_FALSE(d.WriteFunctionsOutputPort(nullptr, InsertElement(&none, "OutputPort")));
}

TEST(FunctionsSettingsBlocks, PortsWithoutFibresWriteOnlyPortMasks)
{
    CProcessorKestin d(SUUID("01020304-0506-0708-090A0B0C0D0E0F10"), true);
    std::vector<SOutputPort> ports(2);
    ports[0].mask = TestPortMask(0);
    ports[1].mask = TestPortMask(1);
    d.SetOutputPortInfos(ports);
    XMLDocument doc;
    ASSERT_EQ(doc.Parse(writeBlocks(d).c_str()), tinyxml2::XML_SUCCESS);
    // PortMask elements stand directly under the block, one for each port, with no list element
    // around them. That is why the loop below counts direct children only.
    const XMLElement* block = doc.FirstChildElement("OutputPort");
    EXPECT_EQ(block->FirstChildElement("FiberMask"), nullptr);
    int count = 0;
    for (const XMLElement* e = block->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
        count += std::string(e->Name()) == "PortMask";
    EXPECT_EQ(count, 2);
}

namespace {

// One hand-edited document read into a device: what changes is checked.
struct SReadCase {
    const char* what;
    bool support3D;
    std::function<void(CDeviceBase&)> before;
    std::string xml;
    std::function<void(CDeviceBase&)> check;
};

// These four values together are how a PortMask element finds its port, so they must agree with
// TestPortMask(0), and those of kPort2 with TestPortMask(2). If the helper's masks change, these
// texts have to follow, or the entries count as unknown ports and change nothing.
const std::string kPort0 =
    "<slotNum>3</slotNum><boardType>7</boardType><boardPortIndex>0</boardPortIndex><globalPortIndex>0</globalPortIndex>";
const std::string kPort2 =
    "<slotNum>3</slotNum><boardType>7</boardType><boardPortIndex>2</boardPortIndex><globalPortIndex>2</globalPortIndex>";

void noSetup(CDeviceBase&) {}

std::vector<SReadCase> readCases()
{
    // This fills the settings of all the blocks, not just those of Network. The cases need values
    // that differ from the defaults, since otherwise a kept setting could not be told from one
    // that was reset.
    const auto changedNetwork = [](CDeviceBase& d) { fillEverything(d); };
    return {
        {"an empty GlobalColor sets its defaults and keeps its groups", true, changedNetwork, "<GlobalColor/>",
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetBrightness(), 0);
             EXPECT_EQ(d.GetBrightnessAdjustType(), (SBrightAdjustType{0, 100}));
             EXPECT_TRUE(d.GetColorTemperatureOnOff());
             EXPECT_EQ(d.GetColorTemperature(), 0);
             EXPECT_EQ(d.GetGamma(), 0.0);
             // Gain, Glowmetry and PeakBrightness are elements of their own inside GlobalColor.
             // With the element absent the earlier values stay, while a missing plain value such
             // as Brightness or Gamma above falls to 0.
             EXPECT_EQ(d.GetGain().iRedGain, 98.25);
             EXPECT_EQ(d.GetGlowmetry(), (SGlowmetry{true, false}));
             EXPECT_TRUE(d.GetGrayscaleOptimization());
             EXPECT_TRUE(d.GetThermalEffectRemoval().bThermalRemoval);
             EXPECT_EQ(d.GetPeakBrightness(), (SPeakBrightness{true, 12}));
         }},
        {"an adjust type without override percent reads 100; empty Glowmetry clears; optimisation outside Glowmetry is not read",
         true, changedNetwork,
         "<GlobalColor><BrightnessAdjustType>2</BrightnessAdjustType><bGrayscaleOptimization>true</bGrayscaleOptimization>"
         "<Glowmetry/><PeakBrightness><dataPeakBrightness>-7.9</dataPeakBrightness></PeakBrightness></GlobalColor>",
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetBrightnessAdjustType(), (SBrightAdjustType{2, 100}));
             EXPECT_EQ(d.GetGlowmetry(), (SGlowmetry{false, false}));
             // The true in the text stands beside Glowmetry and is ignored; the empty Glowmetry
             // element is what resets this to false.
             EXPECT_FALSE(d.GetGrayscaleOptimization());
             // Truncation goes towards zero, so -7.9 gives -7; rounding down would give -8. The
             // missing flag reads false, because the PeakBrightness element itself is present.
             EXPECT_EQ(d.GetPeakBrightness(), (SPeakBrightness{false, -7}));
         }},
        {"peak brightness 7.9 reads 7", true, noSetup,
         "<GlobalColor><PeakBrightness><dataPeakBrightness>7.9</dataPeakBrightness></PeakBrightness></GlobalColor>",
         [](CDeviceBase& d) { EXPECT_EQ(d.GetPeakBrightness().dataPeakBrightness, 7); }},
        {"mode 4 stays with 3D support", true, noSetup, "<Network><FramerateMultiMode>4</FramerateMultiMode></Network>",
         [](CDeviceBase& d) { EXPECT_EQ(d.GetFramerateMultiplication().FramerateMultiMode, 4); }},
        {"mode 4 gives 0 without 3D support", false, noSetup,
         "<Network><FramerateMultiMode>4</FramerateMultiMode><FrequencyMultiplication>3</FrequencyMultiplication></Network>",
         [](CDeviceBase& d) {
             // Only the mode is replaced when 3D is not supported; the multiplication of 3 next to
             // it is still taken over.
             EXPECT_EQ(d.GetFramerateMultiplication().FramerateMultiMode, 0);
             EXPECT_EQ(d.GetFramerateMultiplication().FrequencyMultiplication, 3);
         }},
        {"mode 3 stays without 3D support", false, noSetup, "<Network><FramerateMultiMode>3</FramerateMultiMode></Network>",
         [](CDeviceBase& d) { EXPECT_EQ(d.GetFramerateMultiplication().FramerateMultiMode, 3); }},
        {"a port colour of red alone reads the rest as 255", true, noSetup,
         "<OutputPort><PortMask>" + kPort0 + "<PortColor><r>7</r></PortColor></PortMask></OutputPort>",
         [](CDeviceBase& d) { EXPECT_EQ(d.GetNetworkPortColor(TestPortMask(0)), (SColor{7, 255, 255, 255})); }},
        {"a port without PortColor keeps its colour; a backup without primary global index reads -1", true,
         changedNetwork,
         "<OutputPort><PortMask>" + kPort0 +
             "<PortBackup>true</PortBackup><primary_slotNum>3</primary_slotNum><primary_boardType>7</primary_boardType>"
             "</PortMask></OutputPort>",
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetNetworkPortColor(TestPortMask(0)), (SColor{10, 20, 30, 40}));
             EXPECT_TRUE(d.GetNetworkPortBackup(TestPortMask(0)));
             SOutputMask primary;
             // Missing parts of a primary have different defaults: the port index reads 0, but the
             // global port index reads -1.
             primary.slot_number = 3, primary.board_type = 7, primary.port_index = 0, primary.global_port_index = -1;
             EXPECT_EQ(d.GetPortBackupPrimaryMask(TestPortMask(0)), primary);
         }},
        {"a port no backup reads the null primary; an unknown port changes nothing", true, changedNetwork,
         "<OutputPort><PortMask>" + kPort2 +
             "<PortBackup>false</PortBackup><primary_slotNum>3</primary_slotNum><primary_globalPortIndex>1"
             "</primary_globalPortIndex></PortMask><PortMask><slotNum>9</slotNum><PortColor/></PortMask></OutputPort>",
         [](CDeviceBase& d) {
             EXPECT_FALSE(d.GetNetworkPortBackup(TestPortMask(2)));
             EXPECT_EQ(d.GetPortBackupPrimaryMask(TestPortMask(2)), SOutputMask());
             // This is the colour from before the read. The entry for slot 9 has an empty
             // PortColor, which would read as 255 in all four parts if it were applied to this
             // port.
             EXPECT_EQ(d.GetNetworkPortColor(TestPortMask(2)), (SColor{255, 0, 128, 255}));
         }},
        {"a fibre made a backup changes only its own record", true, noSetup,
         "<OutputPort><FiberMask><slotNum>5</slotNum><boardType>9</boardType><boardPortIndex>1</boardPortIndex>"
         "<globalPortIndex>101</globalPortIndex><FiberBackup>true</FiberBackup><primary_slotNum>5</primary_slotNum>"
         "<primary_boardType>9</primary_boardType><primary_boardPortIndex>0</primary_boardPortIndex>"
         "<primary_globalPortIndex>100</primary_globalPortIndex></FiberMask></OutputPort>",
         [](CDeviceBase& d) {
             EXPECT_TRUE(d.GetFiberBackup(fiberMask(1)));
             EXPECT_EQ(d.GetFiberBackupPrimaryMask(fiberMask(1)), fiberMask(0));
             EXPECT_FALSE(d.GetFiberBackup(fiberMask(0)));
             EXPECT_EQ(d.GetFiberBackupPrimaryMask(fiberMask(0)), SOutputMask());
         }},
        {"FrameInfo3 with bVideoOffset false and no frame type reads type 1; absent entries start over", true,
         changedNetwork,
         "<Network><FrameMultiplexing><FrameInfo3><bVideoOffset>false</bVideoOffset><iOffsetX>5</iOffsetX></FrameInfo3>"
         "<FrameInfo4><bVideoOffset>true</bVideoOffset></FrameInfo4><FrameInfo5/>"
         "<FrameInfo6><bVideoOffset>true</bVideoOffset><eFrameType>2</eFrameType></FrameInfo6>"
         "</FrameMultiplexing></Network>",
         [](CDeviceBase& d) {
             const SFrameMultiplexing m = d.GetFrameMultiplexing();
             // Without eFrameType the type follows bVideoOffset: false or missing gives 1, as in
             // entries 3 and 5, and true gives 0, as in entry 4. An explicit type wins, so entry 6
             // reads 2 although its bVideoOffset is true. Entry 7 is absent and goes back to a
             // default item instead of keeping its value.
             EXPECT_EQ(m.items[3].eFrameType, 1);
             EXPECT_EQ(m.items[3].iOffsetX, 5);
             EXPECT_EQ(m.items[4].eFrameType, 0);
             EXPECT_EQ(m.items[5].eFrameType, 1);
             EXPECT_EQ(m.items[6].eFrameType, 2);
             EXPECT_EQ(m.items[7], SFrameMultiplexingItem());
             for (const SFrameMultiplexingItem& item : m.items)
                 EXPECT_EQ(item.color.alpha, 255);
         }},
        {"an empty Double sets starting priorities and zero delays over the Single inputs", true, changedNetwork,
         "<Network><s3DInfo><Single><Inputs><slotNum>4</slotNum></Inputs></Single><Double/></s3DInfo></Network>",
         [](CDeviceBase& d) {
             const S3DInfo info = d.Get3DInfo();
             EXPECT_EQ(info.eType, 0);
             ASSERT_EQ(info.Single.Inputs.size(), 1u);
             EXPECT_EQ(info.Single.Inputs[0].signal.slotNum, 4);
             EXPECT_EQ(info.Single.Inputs[0].signal.eSignalType, -1);
             // Single is present but says nothing about the priority, so it reads false. With no
             // Single element at all the starting value is true, as the next case shows.
             EXPECT_FALSE(info.Single.bLeftPriority);
             // The order 1, 3, 0, 2 applies only while EyePriority is absent. Once the element
             // exists, each missing entry in it reads 0: the next case gives P0 alone and gets 0
             // for P1, not 3.
             const SEyePriority p = info.Double.EyePriority;
             EXPECT_EQ(std::vector<int>({p.P0, p.P1, p.P2, p.P3}), std::vector<int>({1, 3, 0, 2}));
             EXPECT_EQ(std::vector<int>({info.Double.iMsDelay, info.Double.iUsDelay, info.Double.iNsDelay}),
                       std::vector<int>({0, 0, 0}));
             EXPECT_EQ(info.Double.RightEye1, SSignalMask());
             EXPECT_EQ(info.Double.RightEye1.eSignalType, -1);
         }},
        {"a Double alone keeps the Single starting values", true, changedNetwork,
         "<Network><s3DInfo><eType>1</eType><Double><EyePriority><P0>2</P0></EyePriority></Double></s3DInfo></Network>",
         [](CDeviceBase& d) {
             const S3DInfo info = d.Get3DInfo();
             EXPECT_EQ(info.eType, 1);
             // The filled device had two inputs. A read that includes Double builds the 3D
             // settings from their starting values and does not merge them into the old ones, so
             // these inputs are gone and the delays are 7, 3 and 0.
             EXPECT_TRUE(info.Single.Inputs.empty());
             EXPECT_TRUE(info.Single.bLeftPriority);
             EXPECT_EQ(std::vector<int>({info.Single.iMsDelay, info.Single.iUsDelay, info.Single.iNsDelay}),
                       std::vector<int>({7, 3, 0}));
             EXPECT_EQ(info.Double.EyePriority.P0, 2);
             EXPECT_EQ(info.Double.EyePriority.P1, 0);
         }},
        {"a Single alone changes nothing", true, changedNetwork,
         "<Network><s3DInfo><eType>3</eType><Single><Inputs/><Inputs/><Inputs/></Single></s3DInfo></Network>",
         [](CDeviceBase& d) {
             // Without a Double element the whole s3DInfo is passed over, including its eType of
             // 3. The text has three inputs where the device has two, so a partial read would show
             // in the size.
             EXPECT_EQ(d.Get3DInfo().eType, 2);
             EXPECT_EQ(d.Get3DInfo().Single.Inputs.size(), 2u);
         }},
        {"three Inputs are read in document order", true, noSetup,
         "<Network><s3DInfo><Single><Inputs><slotNum>1</slotNum></Inputs><Inputs><slotNum>2</slotNum></Inputs>"
         "<Inputs><slotNum>3</slotNum><eSourceFormat>6</eSourceFormat></Inputs></Single><Double/></s3DInfo></Network>",
         [](CDeviceBase& d) {
             // The empty Double in the text is needed here, since the inputs would not be read
             // without it.
             const std::vector<S3DInput> inputs = d.Get3DInfo().Single.Inputs;
             ASSERT_EQ(inputs.size(), 3u);
             EXPECT_EQ(inputs[0].signal.slotNum, 1);
             EXPECT_EQ(inputs[2].signal.slotNum, 3);
             EXPECT_EQ(inputs[2].eSourceFormat, 6);
         }},
        {"delays and offsets are truncated; genlock without signal type reads -1", true, noSetup,
         "<Network><AdditionalVideoDelay>12.9</AdditionalVideoDelay><GenlockSource><source>2</source>"
         "<frameMulti>3.7</frameMulti></GenlockSource><PhaseOffset><absoluteRows>-4.5</absoluteRows>"
         "<absolutePixels>1e3</absolutePixels></PhaseOffset></Network>",
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetAdditionalVideoDelay(), 12);
             EXPECT_EQ(d.GetGenlockSource().source, 2);
             EXPECT_EQ(d.GetGenlockSource().signal.eSignalType, -1);
             EXPECT_EQ(d.GetGenLockFrameMulti(), 3);
             // Numbers are read as reals and then cut towards zero: -4.5 gives -4, and 1e3 gives
             // 1000, where a plain integer parse would stop at 1.
             EXPECT_EQ(d.GetPhaseOffset().absoluteRows, -4);
             EXPECT_EQ(d.GetPhaseOffset().absolutePixels, 1000);
         }},
        {"a Network without groups keeps genlock, phase, multiplexing, shutter sync, pixels and 3D", true,
         changedNetwork, "<Network/>",
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetVideoNetworkBitDepth(), ENetworkBitDepth_8Bit);
             EXPECT_FALSE(d.GetLowLatency());
             EXPECT_EQ(d.GetGenlockSource().source, 1);
             EXPECT_EQ(d.GetGenLockFrameMulti(), 2);
             EXPECT_EQ(d.GetPhaseOffset().absolutePixels, 9);
             // The mode stands directly in Network and not in a group, so it falls from 4 to 0
             // along with bit depth and low latency, while the groups around it keep their values.
             EXPECT_EQ(d.GetFramerateMultiplication().FramerateMultiMode, 0);
             EXPECT_EQ(d.GetFrameMultiplexing().items[4].iOffsetX, 40);
             EXPECT_EQ(d.GetShuttersync().ReadoutTime, 120);
             EXPECT_EQ(d.GetVirtualPixels().eCol, 4);
             EXPECT_EQ(d.Get3DInfo().eType, 2);
         }},
        {"ColorMagic with only OnOff zeroes every entry", true, changedNetwork,
         "<ColorMagic><OnOff>true</OnOff></ColorMagic>",
         [](CDeviceBase& d) {
             EXPECT_TRUE(d.GetColorMagicOnOff());
             EXPECT_EQ(d.GetAllColorHSVRGB(), SColorMagicData());
             // Comparing with a default object only shows that both are alike; this line pins an
             // entry to an actual zero.
             EXPECT_EQ(d.GetAllColorHSVRGB().hsv[11].value, 0.0);
         }},
        {"ColorReplace without ReplaceShow keeps the display settings", true, changedNetwork,
         "<ColorReplace><ReplaceRule/></ColorReplace>",
         [](CDeviceBase& d) {
             EXPECT_FALSE(d.IsColorReplaceOnOff());
             EXPECT_EQ(d.GetColorReplaceRule().dColorTolerance, 0.0);
             EXPECT_FALSE(d.GetColorReplaceRule().bApplyToHue);
             EXPECT_EQ(d.GetColorReplaceShow().dStrength, 77.0);
             EXPECT_EQ(d.GetColorReplaceShow().eMethod, 2);
             EXPECT_EQ(d.GetOriTargetColor().target[2], 6);
         }},
        {"only curve 2 present: it and the switches change, the rest stay", true, changedNetwork,
         "<ColorCurves><curve2><Point><x>0.5</x></Point><Point><y>2</y></Point></curve2></ColorCurves>",
         [](CDeviceBase& d) {
             // The switches belong to the block itself, so they are reset whenever the block is
             // present. Each curve depends on its own element: absent keeps the points, as for
             // curves 0 and 3, and present replaces them all.
             EXPECT_FALSE(d.GetColorCurvesOnOff());
             EXPECT_EQ(d.GetCurCurvesType(), ECurvesType_0);
             EXPECT_FALSE(d.GetCurvesIsLock());
             const SCurvePoints two = d.GetCurvesPosition(ECurvesType_2);
             ASSERT_EQ(two.size(), 2u);
             EXPECT_EQ(two[0].x, 0.5f);
             // A coordinate missing from a Point reads 0, and the point still counts, which is why
             // the curve has two.
             EXPECT_EQ(two[0].y, 0.0f);
             EXPECT_EQ(two[1].y, 2.0f);
             EXPECT_EQ(d.GetCurvesPosition(ECurvesType_0).size(), 3u);
             EXPECT_EQ(d.GetCurvesPosition(ECurvesType_3).size(), 2u);
             EXPECT_EQ(d.GetReferencePosition()[0].x, 10.0f);
         }},
        {"an empty curve 2 clears it", true, changedNetwork, "<ColorCurves><curve2/></ColorCurves>",
         [](CDeviceBase& d) {
             EXPECT_TRUE(d.GetCurvesPosition(ECurvesType_2).empty());
             EXPECT_EQ(d.GetCurvesPosition(ECurvesType_0).size(), 3u);
         }},
        {"D3DLUT without Strength sets 0", true, changedNetwork, "<D3DLUT><OnOff>true</OnOff></D3DLUT>",
         [](CDeviceBase& d) {
             EXPECT_TRUE(d.Get3DLUTOnOff());
             EXPECT_EQ(d.GetStrength(), 0.0);
         }},
        {"Scaler without its rectangles keeps them and sets the rest", true, changedNetwork, "<Scaler/>",
         [](CDeviceBase& d) {
             EXPECT_FALSE(d.GetScalerOnOff());
             EXPECT_EQ(d.GetViewportScalerMode(), 0);
             EXPECT_EQ(d.GetActiveAreaAspectRatio(), 0);
             EXPECT_EQ(d.GetViewportRect(), (SDRect{0, 0, 3840, 2160}));
             EXPECT_EQ(d.GetActiveAreaRect(), (SDRect{8, 16, 1904, 1064}));
         }},
        {"Scaler viewport size is placed at 0/0", true, changedNetwork,
         "<Scaler><ViewportSize><width>640</width></ViewportSize><ActiveAreaSize><y>3</y></ActiveAreaSize></Scaler>",
         [](CDeviceBase& d) {
             // A rectangle element replaces the whole rectangle. The missing height becomes 0 and
             // does not keep the earlier 2160, and in the active area only y is left.
             EXPECT_EQ(d.GetViewportRect(), (SDRect{0, 0, 640, 0}));
             EXPECT_EQ(d.GetActiveAreaRect(), (SDRect{0, 3, 0, 0}));
         }},
        {"an empty TestPattern sets zeros and black with alpha 255", true, changedNetwork, "<TestPattern/>",
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetPictureInfo().iPictureFormat, 0);
             EXPECT_FALSE(d.GetPictureInfo().bPictureRestriction);
             EXPECT_EQ(d.GetTestAdjustment().iSpeed, 0);
             EXPECT_EQ(d.GetTestAdjustment().iGradientStretch, 0);
             EXPECT_EQ(d.GetCustomColor(), (SColor{0, 0, 0, 255}));
         }},
        {"Blackout without FadeTime sets 0", true, changedNetwork, "<Blackout/>",
         [](CDeviceBase& d) { EXPECT_EQ(d.GetBlackoutFadeTime(), 0.0); }},
    };
}

}  // namespace

TEST(FunctionsSettingsBlocks, HandEditedBlocksReadAsTheFormatSays)
{
    for (const SReadCase& c : readCases()) {
        SCOPED_TRACE(c.what);
        // Each case gets a new device, so no setting carries over from one case to the next and
        // their order does not matter.
        SDevice d(c.support3D);
        c.before(d.device);
        // The result is dropped, so the call is made for its effect: changes made by the setup
        // must not show in the check after the read. That check then covers the read alone, which
        // must not count as a modification even when it changes settings.
        d.device.IsProjectModify(true);
        readBlocks(d.device, c.xml);
        c.check(d.device);
        EXPECT_FALSE(d.device.IsProjectModify(false));
    }
}

TEST(FunctionsSettingsBlocks, AbsentBlocksLeaveEverySettingAlone)
{
    SDevice a;
    fillEverything(a.device);
    const std::string before = writeBlocks(a.device);
    // The text needs some element, because tinyxml2 reports an empty document as an error and
    // readBlocks would stop before calling a reader. Reading into the filled device itself makes a
    // reset in any written setting show up as a difference in the bytes.
    readBlocks(a.device, "<Other/>");
    EXPECT_EQ(writeBlocks(a.device), before);
}

}  // namespace functions_settings_blocks_test
