// The settings blocks from OutputPort to Network inside a whole Functions
// member: hand-edited members opened into the device model, the text forms
// of a saved member, and a save-open-save round trip of the same bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "device/CProcessorKestin.h"
#include "device/DeviceTestUtil.h"
#include "storage/FunctionsSettingsFixture.h"
#include "storage/StorageTestSupport.h"

namespace functions_settings_member_test {

using storage_test::CScratch;

namespace {

// The blocks are appended straight after this, so they stand at the top level of the document with
// no enclosing element.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Opens a hand-edited member into the device; the member is consumed.
void openMember(CDeviceBase& d, const CScratch& scratch, const std::string& blocks)
{
    const std::string path = scratch.str("Functions");
    storage_test::writeFile(path, kDeclaration + blocks);
    // A failed ASSERT returns from this helper alone, which is also why it has to be void. The
    // caller's loop goes on and runs its own checks on the device as it then stands.
    ASSERT_TRUE(d.ReadFunctions(path)) << blocks;
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. The file stays in
// the scratch directory after its text is returned, which lets a test hand the same path to an
// external tool.
std::string saveMember(CDeviceBase& d, const CScratch& scratch, const std::string& name = "Functions")
{
    const std::string path = scratch.str(name);
    EXPECT_TRUE(d.WriteFunctions(path));
    return storage_test::readAll(path);
}

}  // namespace

// Each case opens a member with one block into a fully filled device. The held values differ from
// the read defaults in most checks, so the result tells whether a missing value was reset or a
// missing group was left alone.
TEST(FunctionsSettingsMember, HandEditedMembersOpenWithTheReadDefaults)
{
    struct SCase {
        const char* what;
        bool support3D;
        std::string blocks;
        std::function<void(CDeviceBase&)> check;
    };
    // Mode 4 is accepted only when the device supports 3D and otherwise reads as 0. A port colour
    // that gives just r takes 255 for the other three components.
    const std::vector<SCase> cases = {
        {"<GlobalColor/>", true, "<GlobalColor/>",
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetBrightness(), 0);
             EXPECT_EQ(d.GetBrightnessAdjustType(), (SBrightAdjustType{0, 100}));
             EXPECT_TRUE(d.GetColorTemperatureOnOff());
             EXPECT_EQ(d.GetColorTemperature(), 0);
             EXPECT_EQ(d.GetGamma(), 0.0);
             EXPECT_EQ(d.GetGain().iIntensityGain, 99.5) << "gains unchanged";
             EXPECT_EQ(d.GetGain().iBlueGain, 0.1);
         }},
        {"FramerateMultiMode 4 with 3D support", true, "<Network><FramerateMultiMode>4</FramerateMultiMode></Network>",
         [](CDeviceBase& d) { EXPECT_EQ(d.GetFramerateMultiplication().FramerateMultiMode, 4); }},
        {"FramerateMultiMode 4 without 3D support", false,
         "<Network><FramerateMultiMode>4</FramerateMultiMode></Network>",
         [](CDeviceBase& d) { EXPECT_EQ(d.GetFramerateMultiplication().FramerateMultiMode, 0); }},
        {"<PortColor><r>7</r></PortColor>", true,
         "<OutputPort><PortMask><slotNum>3</slotNum><boardType>7</boardType><boardPortIndex>1</boardPortIndex>"
         "<globalPortIndex>1</globalPortIndex><PortColor><r>7</r></PortColor></PortMask></OutputPort>",
         [](CDeviceBase& d) { EXPECT_EQ(d.GetNetworkPortColor(TestPortMask(1)), (SColor{7, 255, 255, 255})); }},
        {"FrameInfo3 with bVideoOffset false and no eFrameType", true,
         "<Network><FrameMultiplexing><FrameInfo3><bVideoOffset>false</bVideoOffset></FrameInfo3>"
         "</FrameMultiplexing></Network>",
         [](CDeviceBase& d) { EXPECT_EQ(d.GetFrameMultiplexing().items[3].eFrameType, 1); }},
        {"s3DInfo with <Double/>", true, "<Network><s3DInfo><Double/></s3DInfo></Network>",
         [](CDeviceBase& d) {
             // An empty Double still counts as present: the held priority 3, 2, 1, 0 and the held
             // delays 6, 7, 8 give way to the defaults.
             const SDouble3D two = d.Get3DInfo().Double;
             EXPECT_EQ(std::vector<int>({two.EyePriority.P0, two.EyePriority.P1, two.EyePriority.P2, two.EyePriority.P3}),
                       std::vector<int>({1, 3, 0, 2}));
             EXPECT_EQ(std::vector<int>({two.iMsDelay, two.iUsDelay, two.iNsDelay}), std::vector<int>({0, 0, 0}));
         }},
        {"s3DInfo with Single alone", true,
         "<Network><s3DInfo><eType>1</eType><Single><Inputs/></Single></s3DInfo></Network>",
         [](CDeviceBase& d) {
             // Without a Double element the whole group is ignored: eType stays 2 although the
             // text says 1, and the two held inputs survive the empty Inputs.
             EXPECT_EQ(d.Get3DInfo().eType, 2);
             EXPECT_EQ(d.Get3DInfo().Single.Inputs.size(), 2u);
             EXPECT_EQ(d.Get3DInfo().Double.iUsDelay, 7);
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        functions_test::SDevice d(c.support3D);
        functions_test::fillEverything(d.device);
        // Filling has just changed the device, so the modified state is settled again here;
        // otherwise the check at the end could not show that reading marks nothing.
        d.device.IsProjectModify(true);
        CScratch scratch;
        openMember(d.device, scratch, c.blocks);
        c.check(d.device);
        EXPECT_FALSE(d.device.IsProjectModify(false));
    }
}

TEST(FunctionsSettingsMember, SavedMemberPassesTheWalk)
{
    if (!storage_test::haveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    functions_test::SDevice d;
    functions_test::fillEverything(d.device);
    CScratch scratch;
    const std::string text = saveMember(d.device, scratch);
    // 2.2 has no exact double, and 17 significant digits spell out its nearest value. The curve
    // point below is a float and keeps its short text.
    EXPECT_NE(text.find("<Gamma>2.2000000000000002</Gamma>"), std::string::npos);
    EXPECT_NE(text.find("<x>0.1</x>"), std::string::npos);
    std::string output;
    // The script gets the saved file and the block list as arguments. Exit code 0 means success,
    // and the captured output is printed on failure.
    EXPECT_EQ(storage_test::runCommand("python3 " + functions_test::walker() + " " + scratch.str("Functions") + " " +
                                           functions_test::blockNames(),
                                       &output),
              0)
        << output;
}

TEST(FunctionsSettingsMember, SaveOpenSaveGivesTheSameMember)
{
    functions_test::SDevice a;
    functions_test::fillEverything(a.device);
    CScratch scratch;
    const std::string first = saveMember(a.device, scratch);

    // This device is left unfilled on purpose: a value that the read drops stays at its default,
    // and the second save then differs from the first.
    functions_test::SDevice b;
    storage_test::writeFile(scratch.str("Opened"), first);
    ASSERT_TRUE(b.device.ReadFunctions(scratch.str("Opened")));
    EXPECT_EQ(saveMember(b.device, scratch, "Again"), first);
}

}  // namespace functions_settings_member_test
