/*
 * Sends layer requests (sub frame 13) and group requests (sub frame 14) through the dispatcher and
 * checks the answer, the layout held by the device model and the mark that the project changed.
 * Small builders encode the payloads, send() returns the result taken from the answer, and short
 * readers fetch layers and groups back from the model. Helper and device come from one singleton,
 * so state outlives a test and the fixture empties the layout before each one. In the row table
 * order counts, since a row works on what earlier rows stored. The closing tests pin raw answer
 * bytes and log texts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CmiravoOptLog.h"
#include "miravo/SyncAnswer.h"
#include "vprotocal/protobuf/ProjectOperate.CabinetLayout.pb.h"

namespace layer_group_requests_test {

namespace {

namespace cl = ProjectOperate::CabinetLayout;
using syncanswer::encoded;
using syncanswer::kNoAnswer;
using syncanswer::SRow;

// The ids are 35 characters of text (8-4-4-16 hex digits and three dashes).
// FullLayerAddAnswersExactly writes that length by hand as 0x23 in front of kLayerB, so a longer
// or shorter id there breaks its frame.
const char* const kLayerA = "0123ABCD-0000-1111-2222333344440001";
const char* const kLayerB = "0123ABCD-0000-1111-2222333344440002";
const char* const kLayerC = "0123ABCD-0000-1111-2222333344440003";
const char* const kLayerD = "0123ABCD-0000-1111-2222333344440004";
const char* const kGroup = "0123ABCD-0000-1111-22223333444400A1";
// Not added by any test here; it stands for a well-formed id that the model does not hold.
const char* const kNoSuchId = "0123ABCD-0000-1111-22223333444400FF";

// TestHome::path() is evaluated ahead of getInstance(), so the test home is settled before the
// singleton is first asked for. Keep the two statements in this order.
CMiravoHelper& helper()
{
    (void)TestHome::path();
    return *CMiravoBase::getInstance()->getHelper();
}
CDeviceBase& device() { return *helper().getDeviceBase(); }

// Calls helper() first so that a test whose first action is a request still goes through the
// home-then-singleton order. The return value is the result carried by the answer, or kNoAnswer
// for requests that are not answered.
int send(uint8_t sub, uint8_t grand, const std::string& payload)
{
    (void)helper();
    return syncanswer::opResult(sub, grand, 0x52, payload);
}

std::string addLayer(const std::string& id, const std::string& name, int zorder, bool show)
{
    return encoded<cl::CAddNewLayer>([&](auto& m) {
        m.set_layer_id(id);
        m.set_layer_name(name);
        m.set_zorder(zorder);
        m.set_is_show(show);
    });
}

// The message is given no alpha here; the stored colour gets 255, which the group rows check.
std::string addGroup(const std::string& id, const std::string& name, int red, int green, int blue, int x, int y)
{
    return encoded<cl::CAddNewGroup>([&](auto& m) {
        m.set_group_id(id);
        m.set_group_name(name);
        m.set_red(red);
        m.set_green(green);
        m.set_blue(blue);
        m.set_position_x(x);
        m.set_position_y(y);
    });
}

// The bytes of a CDeleteLayer with just the id set. Group deletions build their own CDeleteGroup
// message instead.
std::string idOnly(const std::string& id)
{
    return encoded<cl::CDeleteLayer>([&](auto& m) { m.set_layer_id(id); });
}

// Turns the text into an SUUID before the lookup, so two texts that parse to the same id find the
// same layer.
SCanvasLayerInfo layer(const char* id) { return device().GetLayerAllInfo(SUUID(id)); }
SGroupInfo group(const char* id) { return device().GetGroupInfo(SUUID(id)); }

// Returns a vector of its own, which lets SetUp delete layers from the model while it walks the
// list, and lets a test keep a snapshot to compare with later.
std::vector<SCanvasLayerInfo> layers()
{
    std::vector<SCanvasLayerInfo> all;
    device().GetAllLayersInfo(all);
    return all;
}
std::vector<SGroupInfo> groups()
{
    std::vector<SGroupInfo> all;
    device().GetAllGroupInfo(all);
    return all;
}

// Clears layers and groups but not cabinets, so a test that adds a cabinet has to remove it
// itself.
class LayerGroupRequests : public ::testing::Test {
protected:
    // Every test starts from a layout without layers or groups.
    void SetUp() override
    {
        for (const SCanvasLayerInfo& l : layers()) {
            device().DeleteLayer(l.id);
        }
        device().DeleteAllGroup();
        // Passing true reads the mark and resets it. It comes last so that a mark left by the
        // deletions above, or by an earlier test, is not counted against the first request of this
        // one.
        device().IsProjectModify(true);
    }
};

// Request sent, layout left, project marked; each row starts from what the
// rows before it left, and is sent twice.
TEST_F(LayerGroupRequests, RowsChangeTheLayout)
{
    // Columns: case name, sub frame, grand frame, payload, expected answer, check of the model,
    // whether the first sending marks the project, and whether the identical second sending marks
    // it again (left out: it does not). A rename marks once because the repeat changes nothing,
    // while an add marks both times. Deleting a group marks the project; deleting a layer does
    // not.
    syncanswer::runRows(device(), {
        {"add a layer", 13, 1, addLayer(kLayerA, "L1", 4, true), 1,
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetLayerCount(), 1);
             EXPECT_EQ(layer(kLayerA).name, "L1");
             EXPECT_EQ(layer(kLayerA).iZOrder, 4);
             EXPECT_TRUE(layer(kLayerA).bShow);
         },
         true, true},
        {"the same id again replaces name, z-order and flag", 13, 1, addLayer(kLayerA, "", -2, false), 1,
         [](CDeviceBase& d) {
             // The count stays at 1 because an add under a known id overwrites the record. The
             // empty name and the negative z-order are stored as sent, without a fallback or a
             // clamp.
             EXPECT_EQ(d.GetLayerCount(), 1);
             EXPECT_EQ(layer(kLayerA).name, "");
             EXPECT_EQ(layer(kLayerA).iZOrder, -2);
             EXPECT_FALSE(layer(kLayerA).bShow);
         },
         true, true},
        {"rename", 13, 3,
         encoded<cl::CSetLayerName>([](auto& m) {
             m.set_layer_id(kLayerA);
             m.set_layer_name("Front");
         }),
         1, [](CDeviceBase&) { EXPECT_EQ(layer(kLayerA).name, "Front"); }, true},
        {"z-order", 13, 4,
         encoded<cl::CSetLayersZorder>([](auto& m) {
             m.set_layer_id(kLayerA);
             m.set_zorder(7);
         }),
         1, [](CDeviceBase&) { EXPECT_EQ(layer(kLayerA).iZOrder, 7); }, true},
        {"show", 13, 5,
         encoded<cl::CSetLayersShow>([](auto& m) {
             m.set_layer_id(kLayerA);
             m.set_is_show(true);
         }),
         1, [](CDeviceBase&) { EXPECT_TRUE(layer(kLayerA).bShow); }, true},
        {"rename of an unknown layer", 13, 3,
         encoded<cl::CSetLayerName>([](auto& m) {
             // An unknown id is still answered 1. That nothing happened shows in the missing
             // project mark and in the unchanged layer count.
             m.set_layer_id(kNoSuchId);
             m.set_layer_name("x");
         }),
         1, [](CDeviceBase& d) { EXPECT_EQ(d.GetLayerCount(), 1); }, false},
        {"an id parsed as far as it goes", 13, 1, addLayer("0123abcd-77zz", "part", 1, true), 1,
         [](CDeviceBase&) {
             // Parsing accepts lower-case digits and stops at the first z. The digits 0123abcd
             // fill data1, and the two digits 77 land in the high byte of data2, giving 0x7700
             // with the rest zero. The delete row that follows reaches this same layer through the
             // text 0123ABCD-7700 and takes the count from 2 back to 1.
             SUUID partial;
             partial.data1 = 0x0123ABCD;
             partial.data2 = 0x7700;
             EXPECT_EQ(device().GetLayerAllInfo(partial).name, "part");
         },
         true, true},
        {"delete a layer: not marked", 13, 2, idOnly("0123ABCD-7700"), 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetLayerCount(), 1); }, false},
        {"add a group", 14, 1, addGroup(kGroup, "G", 10, 20, 30, -5, 6), 1,
         [](CDeviceBase&) {
             const SGroupInfo g = group(kGroup);
             EXPECT_EQ(g.name, "G");
             // Red, green and blue come from the request; the 255 is filled in as alpha when a
             // group is added. The negative x position below is kept as it is.
             EXPECT_EQ(g.color, (SColor{10, 20, 30, 255}));
             EXPECT_EQ(g.position, (SPoint{-5, 6}));
             EXPECT_FALSE(g.bLock);
             EXPECT_FALSE(g.bSelect);
             // A new group carries default-constructed overrides, the baseline to which the later
             // re-add row must return.
             EXPECT_EQ(g.overrideColor, SOverrideColor());
             EXPECT_EQ(g.overrideGain, SOverrideGain());
         },
         true, true},
        {"group name", 14, 3,
         encoded<cl::CSetGroupName>([](auto& m) {
             m.set_group_id(kGroup);
             m.set_group_name("Left");
         }),
         1, [](CDeviceBase&) { EXPECT_EQ(group(kGroup).name, "Left"); }, true},
        {"group colour, no answer", 14, 4,
         encoded<cl::SetGroupColor>([](auto& m) {
             // Unlike an add, this message has an alpha of its own, so 4 is stored instead of 255.
             // The request gets no answer frame, and the model is the place where its effect can
             // be seen.
             m.set_group_id(kGroup);
             m.set_red(1);
             m.set_green(2);
             m.set_blue(3);
             m.set_alpha(4);
         }),
         kNoAnswer, [](CDeviceBase&) { EXPECT_EQ(group(kGroup).color, (SColor{1, 2, 3, 4})); }, true},
        {"group lock", 14, 5,
         encoded<cl::CSetGroupLock>([](auto& m) {
             m.set_group_id(kGroup);
             m.set_is_locked(true);
         }),
         1, [](CDeviceBase&) { EXPECT_TRUE(group(kGroup).bLock); }, true},
        {"group position", 14, 6,
         encoded<cl::CSetGroupPositon>([](auto& m) {
             m.set_group_id(kGroup);
             m.set_position_x(300);
             m.set_position_y(-40);
         }),
         1, [](CDeviceBase&) { EXPECT_EQ(group(kGroup).position, (SPoint{300, -40})); }, true},
        {"group override colour, gamma 220", 14, 7,
         encoded<cl::CSetGroupOverrideColor>([](auto& m) {
             // Values differ from their defaults so that a field left uncopied shows up in the
             // check.
             m.set_group_id(kGroup);
             m.set_is_enable(true);
             m.set_brightness(1200);
             m.set_is_overdrive(true);
             m.set_color_temperature(9300);
             m.set_gamma(220);
             m.set_is_pemra_bit(true);
             m.set_is_grayscale_refinement(true);
         }),
         1,
         [](CDeviceBase&) {
             const SOverrideColor c = group(kGroup).overrideColor;
             EXPECT_TRUE(c.bEnable);
             // No field of the request supplies this number; the handler writes it itself.
             EXPECT_EQ(c.iExtra, 4000);
             EXPECT_EQ(c.iBrightness, 1200);
             EXPECT_TRUE(c.bOverdriveEnable);
             EXPECT_EQ(c.iColorTemperature, 9300);
             // The sent 220 is divided by 100 in float and then widened, giving about
             // 2.2000000477. Comparing with the double 2.2 would fail, and the next line pins that
             // difference: moving the division to double changes the stored value.
             EXPECT_EQ(c.dGamma, static_cast<double>(2.2f));
             EXPECT_NE(c.dGamma, 2.2);
             EXPECT_TRUE(c.bPEMRA_Bit);
             EXPECT_TRUE(c.bGrayscaleRefinement);
         },
         true},
        {"group override gain in hundredths of a percent", 14, 8,
         encoded<cl::CSetGroupOverrideGain>([](auto& m) {
             m.set_group_id(kGroup);
             m.set_is_enable(true);
             m.set_intensity_gain(5000);
             // Gains are sent in hundredths: 12050 is stored as 120.5 and 5000 as 50.0. The blue
             // gain of -1 becomes -0.01, so neither negative gains nor gains above 100 are
             // clamped.
             m.set_red_gain(12050);
             m.set_green_gain(10000);
             m.set_blue_gain(-1);
         }),
         1,
         [](CDeviceBase&) {
             const SOverrideGain g = group(kGroup).overrideGain;
             EXPECT_TRUE(g.bEnable);
             EXPECT_EQ(g.dIntensityGain, 50.0);
             EXPECT_EQ(g.dRedGain, 120.5);
             EXPECT_EQ(g.dGreenGain, 100.0);
             EXPECT_EQ(g.dBlueGain, -0.01);
         },
         true},
        {"the group added again returns to the defaults", 14, 1, addGroup(kGroup, "G", 10, 20, 30, 0, 0), 1,
         [](CDeviceBase&) {
             // Adding under a known id replaces the whole record instead of merging: the lock,
             // colour and both overrides set by the rows above are gone, not just the fields the
             // add message carries.
             const SGroupInfo g = group(kGroup);
             EXPECT_FALSE(g.bLock);
             EXPECT_EQ(g.overrideColor, SOverrideColor());
             EXPECT_EQ(g.overrideGain, SOverrideGain());
             EXPECT_EQ(g.color, (SColor{10, 20, 30, 255}));
         },
         true, true},
        {"lock of an unknown group", 14, 5,
         encoded<cl::CSetGroupLock>([](auto& m) {
             // Same rule as for layers: an unknown group id is answered 1, leaves the count alone
             // and does not mark the project.
             m.set_group_id(kNoSuchId);
             m.set_is_locked(true);
         }),
         1, [](CDeviceBase& d) { EXPECT_EQ(d.GetGroupCount(), 1); }, false},
        {"delete the group", 14, 2, encoded<cl::CDeleteGroup>([](auto& m) { m.set_group_id(kGroup); }), 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetGroupCount(), 0); }, true},
    }, send, [] {});
}

// The fixed value of the override colour is 4000 whatever was stored before.
TEST_F(LayerGroupRequests, OverrideColourAlwaysStoresTheFixedValue)
{
    // Seeds the model directly, because the request has no way to store a value other than the
    // fixed one. The check of 17 shows that the model keeps what it is given, so the later 4000
    // must come from the request.
    SGroupInfo g;
    g.id = SUUID(kGroup);
    g.overrideColor.iExtra = 17;
    device().AddNewGroup(g);
    EXPECT_EQ(group(kGroup).overrideColor.iExtra, 17);
    EXPECT_EQ(send(14, 7, encoded<cl::CSetGroupOverrideColor>([](auto& m) {
                  m.set_group_id(kGroup);
                  m.set_gamma(260);
              })),
              1);
    EXPECT_EQ(group(kGroup).overrideColor.iExtra, 4000);
    // 260 divided by 100 in float, the same conversion as in the row table.
    EXPECT_EQ(group(kGroup).overrideColor.dGamma, static_cast<double>(2.6f));
}

// An empty payload, or one holding no known field, is the all-defaults message.
TEST_F(LayerGroupRequests, AddsWithoutFieldsGoUnderTheNullId)
{
    const std::string unknownField("\x48\x05", 2);  // field 9, varint 5
    for (const std::string& payload : {std::string(), unknownField}) {
        SCOPED_TRACE(payload.size());
        // The first pass leaves its group in the model, since just the layer is deleted at the
        // end. Without a fresh start the second payload could pass on that leftover group.
        SetUp();
        EXPECT_EQ(send(13, 1, payload), 1);
        EXPECT_EQ(send(14, 1, payload), 1);
        ASSERT_EQ(layers().size(), 1u);
        // The defaults of the message become a real entry: null id, empty name, z-order 0, hidden.
        EXPECT_EQ(layers()[0], SCanvasLayerInfo({SUUID(), "", 0, false}));
        ASSERT_EQ(groups().size(), 1u);
        const SGroupInfo g = groups()[0];
        EXPECT_EQ(g.id, SUUID());
        EXPECT_EQ(g.name, "");
        // Black but opaque: the colour fields are absent and read 0, while alpha is still filled
        // in as 255.
        EXPECT_EQ(g.color, (SColor{0, 0, 0, 255}));
        EXPECT_EQ(g.position, (SPoint{0, 0}));
        // A delete without fields removes the layer kept under the null id.
        EXPECT_EQ(send(13, 2, payload), 1);
        EXPECT_TRUE(layers().empty());
    }
}

// Deleting closes the gap above the deleted layer; setting a z-order moves
// no other layer.
TEST_F(LayerGroupRequests, DeletionRenumbersZOrdersAndSettingDoesNot)
{
    const char* const ids[] = {kLayerA, kLayerB, kLayerC, kLayerD};
    // Gives A, B, C and D the z-orders 0, 1, 2 and 3.
    for (int z = 0; z < 4; ++z) {
        ASSERT_EQ(send(13, 1, addLayer(ids[z], std::to_string(z), z, true)), 1);
    }
    // B sat at 1, so the layers above it move down by one: C from 2 to 1 and D from 3 to 2. A,
    // below it, stays at 0.
    EXPECT_EQ(send(13, 2, idOnly(kLayerB)), 1);
    EXPECT_EQ(device().GetLayerCount(), 3);
    EXPECT_EQ(layer(kLayerA).iZOrder, 0);
    EXPECT_EQ(layer(kLayerC).iZOrder, 1);
    EXPECT_EQ(layer(kLayerD).iZOrder, 2);

    // A is moved onto the 2 that D already holds. Both keep it, so z-orders can repeat after a
    // set, and the freed 0 is not filled.
    EXPECT_EQ(send(13, 4, encoded<cl::CSetLayersZorder>([](auto& m) {
                  m.set_layer_id(kLayerA);
                  m.set_zorder(2);
              })),
              1);
    EXPECT_EQ(layer(kLayerA).iZOrder, 2);
    EXPECT_EQ(layer(kLayerC).iZOrder, 1);
    EXPECT_EQ(layer(kLayerD).iZOrder, 2);

    // The highest one leaves the others as they are.
    EXPECT_EQ(send(13, 2, idOnly(kLayerD)), 1);
    // D is removed at 2. A also stands at 2, which is not above the deleted value, so it is not
    // lowered; C stays at 1.
    EXPECT_EQ(layer(kLayerA).iZOrder, 2);
    EXPECT_EQ(layer(kLayerC).iZOrder, 1);
}

// Deleting a layer or group leaves its cabinets naming it.
TEST_F(LayerGroupRequests, CabinetsKeepDeletedLayerAndGroup)
{
    EXPECT_EQ(send(13, 1, addLayer(kLayerA, "L", 0, true)), 1);
    EXPECT_EQ(send(14, 1, addGroup(kGroup, "G", 0, 0, 0, 0, 0)), 1);
    SCabinetInfo cabinet;
    // Borrows a layer id as cabinet id; no layer is stored under it in this test, so the lookups
    // below cannot mix the two up.
    cabinet.id = SUUID(kLayerD);
    cabinet.layerId = SUUID(kLayerA);
    cabinet.groupId = SUUID(kGroup);
    device().AddNewCabinet(cabinet);
    EXPECT_EQ(send(13, 2, idOnly(kLayerA)), 1);
    EXPECT_EQ(send(14, 2, encoded<cl::CDeleteGroup>([](auto& m) { m.set_group_id(kGroup); })), 1);
    // The ids are still returned although neither record exists any more. Code that resolves a
    // cabinet's layer or group must expect such an id.
    EXPECT_EQ(device().GetCabinetBelongLayer(cabinet.id), SUUID(kLayerA));
    EXPECT_EQ(device().GetCabinetBelongGroup(cabinet.id), SUUID(kGroup));
    // SetUp does not remove cabinets, so without this line the cabinet would reach later tests
    // through the shared device.
    device().DeleteCabinet(cabinet.id);
}

// Grand frames outside the table answer 0, parse nothing and call nothing.
TEST_F(LayerGroupRequests, UnknownGrandFramesAnswerZeroAndChangeNothing)
{
    EXPECT_EQ(send(13, 1, addLayer(kLayerA, "L", 0, true)), 1);
    EXPECT_EQ(send(14, 1, addGroup(kGroup, "G", 1, 2, 3, 4, 5)), 1);
    const auto layersBefore = layers();
    const auto groupsBefore = groups();
    // Drops the mark set by the two adds above; otherwise the first pass of the loop would read it
    // and fail.
    device().IsProjectModify(true);
    // Handled grand frames run from 1 to 5 under 13 and from 1 to 8 under 14. The pairs take the
    // values just outside: 0 and 6, 0 and 9.
    const std::vector<std::pair<uint8_t, uint8_t>> frames = {{13, 6}, {13, 0}, {14, 0}, {14, 9}};
    for (const auto& [sub, grand] : frames) {
        SCOPED_TRACE(std::to_string(sub) + "," + std::to_string(grand));
        // Payloads that the neighbouring rows would act on.
        EXPECT_EQ(send(sub, grand, addLayer(kLayerB, "X", 3, true)), 0);
        EXPECT_EQ(send(sub, grand, idOnly(kLayerA)), 0);
        // Whole lists are compared, so a changed field counts as well as an added or removed
        // entry.
        EXPECT_EQ(layers(), layersBefore);
        EXPECT_EQ(groups(), groupsBefore);
        EXPECT_FALSE(device().IsProjectModify(true));
    }
}

// The answer frame to a full layer add, byte for byte.
TEST_F(LayerGroupRequests, FullLayerAddAnswersExactly)
{
    (void)helper();
    // A 16-byte header followed by the message. The 0x3D in the header is the length of the whole
    // pack: 16 + 2 + 35 + 8 = 61. Changing the id or the name means changing this number and the
    // length byte in front of the text. The explicit string lengths are needed because the header
    // contains zero bytes, at which a plain C string would end.
    const std::string pack =
        std::string("\x05\x0D\x01\xA1\x00\x00\x00\x00\x01\x00\x00\x00\x3D\x00\x00\x00", 16) + "\x0A\x23" + kLayerB +
        std::string("\x12\x02L2\x18\x01\x20\x01", 8);
    // SPackData holds just a pointer and a size, so this buffer has to stay alive until
    // bufferReceived returns.
    std::vector<char> bytes(pack.begin(), pack.end());
    SPackData data{bytes.data(), static_cast<int>(bytes.size())};
    const std::vector<FrameWrapperPtr> answers = CMiravoBase::getInstance()->bufferReceived({&data}, nullptr);
    ASSERT_EQ(answers.size(), 1u);
    const std::vector<uint8_t> expected = {0xF6, 0x00, 0x00, 0x1B, 0x00, 0x00, 0x00, 0x00, 0x01, 0x05,
                                           0x0D, 0x01, 0xA1, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 0x05,
                                           0x10, 0x0D, 0x18, 0x01, 0x20, 0x01, 0x2B};
    const auto* got = reinterpret_cast<const uint8_t*>(answers.front()->data);
    // Takes bufferSize bytes, so a frame that is too long or too short fails as well as one with a
    // wrong byte.
    EXPECT_EQ(std::vector<uint8_t>(got, got + answers.front()->bufferSize), expected);
    EXPECT_EQ(layer(kLayerB), SCanvasLayerInfo({SUUID(kLayerB), "L2", 1, true}));
}

// The group id goes twice to the default logger, in this order.
TEST_F(LayerGroupRequests, AddNewGroupLogsItsIdTwice)
{
    // Must exist before the request is sent, as it collects what is logged from here on.
    LogCapture capture;
    // The text is no valid id. Both log lines repeat it unchanged, which shows that the received
    // text is logged and not the parsed id.
    EXPECT_EQ(send(14, 1, addGroup("group-text as sent", "G", 0, 0, 0, 0, 0)), 1);
    const std::vector<std::string> lines = capture.lines();
    std::vector<std::string> ours;
    for (const std::string& line : lines) {
        // rfind with position 0 tests for a prefix, which keeps unrelated log lines out of the
        // exact comparison.
        if (line.rfind("AddNewGroup", 0) == 0) {
            ours.push_back(line);
        }
    }
    EXPECT_EQ(ours, (std::vector<std::string>{"AddNewGroup1 = group-text as sent\n",
                                              "AddNewGroup2 = group-text as sent\n"}));
}

// Calls the helper directly, without a request. The list adds first and deletes last, so the calls
// in between find the layer or group they name.
TEST_F(LayerGroupRequests, EveryOperationWritesItsNameOnTheOperationLog)
{
    const std::string path = helper().GetMiravoLog()->filePath();
    // Reads the file anew at each call, so it sees what the last operation appended.
    const auto log = [&path] {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    CMiravoHelper& h = helper();
    const std::vector<std::pair<std::string, std::function<bool()>>> operations = {
        {"AddNewLayer", [&] { return h.AddNewLayer(kLayerA, "n", 0, true); }},
        {"SetLayerName", [&] { return h.SetLayerName(kLayerA, "n"); }},
        {"SetLayerZOrder", [&] { return h.SetLayerZOrder(kLayerA, 0); }},
        {"SetLayersShow", [&] { return h.SetLayersShow(kLayerA, true); }},
        {"DeleteLayer", [&] { return h.DeleteLayer(kLayerA); }},
        {"AddNewGroup", [&] { return h.AddNewGroup(kGroup, "n", 0, 0, 0, 0, 0); }},
        {"SetGroupName", [&] { return h.SetGroupName(kGroup, "n"); }},
        {"SetGroupColor", [&] { return h.SetGroupColor(kGroup, 0, 0, 0, 0); }},
        {"SetGroupLock", [&] { return h.SetGroupLock(kGroup, false); }},
        {"SetGroupPositon", [&] { return h.SetGroupPositon(kGroup, 0, 0); }},
        {"SetGroupOverrideColor", [&] { return h.SetGroupOverrideColor(kGroup, false, 0, false, 0, 0, false, false); }},
        {"SetGroupOverrideGain", [&] { return h.SetGroupOverrideGain(kGroup, false, 0, 0, 0, 0); }},
        {"DeleteGroup", [&] { return h.DeleteGroup(kGroup); }},
    };
    for (const auto& [name, call] : operations) {
        SCOPED_TRACE(name);
        // Searching starts at the old end of the log. Entries written by earlier tests or
        // operations with the same name therefore cannot satisfy the check.
        const size_t before = log().size();
        EXPECT_TRUE(call());
        EXPECT_NE(log().find("CMiravoHelper/" + name, before), std::string::npos);
    }
}

}  // namespace

}  // namespace layer_group_requests_test
