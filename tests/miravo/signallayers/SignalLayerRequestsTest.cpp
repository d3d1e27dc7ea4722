/*
 * Sends signal layer requests to the device model and checks the answers together with the layers,
 * z-values and input viewports the model holds afterwards. Small builders encode the payloads, and
 * reading helpers turn the model's layers into maps keyed by id, so that the tests can compare
 * whole states. The main test is a sequence in which the rows build on one another; the shorter
 * ones cover closing z-order gaps, a request without an answer, the conversion of z-order lists
 * and the operation log. The device model is shared by the process, so tests that touch it call
 * freshProject first.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "device/CDeviceBase.h"
#include "device/SignalLayer.h"
#include "miravo/CMiravoBase.h"
#include "miravo/SignalMask.h"
#include "miravo/SignalSplicingHandlers.h"
#include "miravo/SyncAnswer.h"
#include "miravo/inputcolor/InputColorFixture.h"
#include "vprotocal/protobuf/ProjectOperate.SignalSplicing.pb.h"

namespace signal_layer_requests_test {

namespace {

namespace ss = ProjectOperate::SignalSplicing;

using inputcolortest::base;
using inputcolortest::device;
using syncanswer::encoded;
using syncanswer::kNoAnswer;
using syncanswer::SRow;

int send(uint8_t sub, uint8_t grand, const std::string& payload) { return inputcolortest::send(sub, grand, payload); }

// Two inputs the device model holds, and one it does not.
const SSignalMask kInputA = TestSignalMask(3, 0x21, 1, 2);
// Shares the board type with input A but differs in slot, source index and signal type. The
// arguments of TestSignalMask come in the order slot, board type, source index, signal type.
const SSignalMask kInputB = TestSignalMask(4, 0x21, 0, 1);
const SSignalMask kUnknown = TestSignalMask(9, 0x30, 5, 1);

const std::string kL0 = "0123ABCD-0000-1111-2222333344440000";
const std::string kL1 = "0123ABCD-0000-1111-2222333344440001";
const std::string kL2 = "0123ABCD-0000-1111-2222333344440002";
// A well-formed id that no layer carries, so requests with it reach the lookup and fail there and
// not on the form of the id.
const std::string kNoLayer = "0123ABCD-0000-1111-22223333444400FF";

// Fills the five signal fields that the add, cut, crop and input source messages have in common.
// The same-board index is a separate argument because the mask has no such value; rows use it to
// show that a difference in it alone changes nothing.
template <class M>
void address(M& m, const SSignalMask& mask, int sameBoardIndex = 0)
{
    m.set_slot_number(mask.slotNum);
    m.set_board_type(mask.boardType);
    m.set_same_board_index(sameBoardIndex);
    m.set_signal_index(mask.sourceIndex);
    m.set_signal_type(mask.eSignalType);
}

// Shared by the add and the scale message. The cut area has field names of its own and is filled
// in its own builder.
template <class M>
void scaler(M& m, SDRect rect)
{
    m.set_layer_scaler_x(rect.x);
    m.set_layer_scaler_y(rect.y);
    m.set_layer_scaler_width(rect.width);
    m.set_layer_scaler_height(rect.height);
}

std::string addLayer(const std::string& id, const SSignalMask& mask, int z, SDRect rect, int zoom,
                     int sameBoardIndex = 0)
{
    return encoded<ss::CAddNewSignalLayer>([&](auto& m) {
        m.set_layer_id(id);
        address(m, mask, sameBoardIndex);
        m.set_layer_z_order(z);
        scaler(m, rect);
        m.set_layer_zoom_mode(zoom);
    });
}

// With the flag set the id does not matter. The rows with grand 0 and 10 send this payload with
// the flag set, so if either were parsed as a delete, the layer count would drop from 3 to 0 and
// show it.
std::string deleteLayer(const std::string& id, bool all)
{
    return encoded<ss::CDeleteSignalLayer>([&](auto& m) {
        m.set_layer_id(id);
        m.set_is_delete_all(all);
    });
}

std::string lockLayer(const std::string& id, bool locked)
{
    return encoded<ss::CLockSignalLayer>([&](auto& m) {
        m.set_layer_id(id);
        m.set_blocked(locked);
    });
}

std::string scaleLayer(const std::string& id, SDRect rect, int zoom)
{
    return encoded<ss::CSetSignalLayerScaler>([&](auto& m) {
        m.set_layer_id(id);
        scaler(m, rect);
        m.set_layer_zoom_mode(zoom);
    });
}

// Takes a list of pairs and not a map, because the order counts and one id may appear twice: with
// layer 2 sent as 5 and then as 7, 7 is what stays.
std::string zOrders(const std::vector<std::pair<std::string, int>>& list)
{
    return encoded<ss::CSetSignalLayerZOrder>([&](auto& m) {
        for (const auto& [id, z] : list) {
            ss::CSignalLayerZOrder* entry = m.add_orders();
            entry->set_layer_id(id);
            entry->set_layer_z_order(z);
        }
    });
}

std::string cutArea(const SSignalMask& mask, SDRect rect, int zoom)
{
    return encoded<ss::CSetSignalCutInfo>([&](auto& m) {
        address(m, mask);
        m.set_cut_area_x(rect.x);
        m.set_cut_area_y(rect.y);
        m.set_cut_area_width(rect.width);
        m.set_cut_area_height(rect.height);
        m.set_cut_zoom_mode(zoom);
    });
}

std::string layoutType(int type)
{
    return encoded<ss::CSetLayerLayoutInfo>([&](auto& m) { m.set_layout_type(type); });
}

std::string crop(const SSignalMask& mask, bool on)
{
    return encoded<ss::CSetSignalCropSwith>([&](auto& m) {
        address(m, mask);
        m.set_signal_crop_enable(on);
    });
}

std::string inputSource(const std::string& id, const SSignalMask& mask, int sameBoardIndex = 0)
{
    return encoded<ss::CSetLayerInputSource>([&](auto& m) {
        m.set_layer_id(id);
        address(m, mask, sameBoardIndex);
    });
}

// Keyed by the id as the model writes it, in upper case, so a layer locked through a lower-case id
// is still found under its constant. Two layers with the same id would fall together here, so
// size() counts distinct ids.
std::map<std::string, SSignalLayer> layers()
{
    std::vector<SSignalLayer> all;
    device().GetAllSignalLayerInfos(all);
    std::map<std::string, SSignalLayer> out;
    for (const SSignalLayer& layer : all) {
        out[layer.id.ToString()] = layer;
    }
    return out;
}

// Comparing this whole map checks both the z-values and which layers are left.
std::map<std::string, int> zValues()
{
    std::map<std::string, int> out;
    for (const auto& [id, layer] : layers()) {
        out[id] = layer.zValue;
    }
    return out;
}

void expectLayer(const std::string& id, const SSignalMask& mask, int z, SDRect rect, int zoom, bool locked)
{
    const auto all = layers();
    const auto it = all.find(id);
    // Guards the access through the iterator below. It leaves only this function, so the calling
    // row or test carries on after the failure.
    ASSERT_NE(it, all.end()) << id;
    const SSignalLayer& l = it->second;
    EXPECT_TRUE(l.mask.IsSameSignal(mask));
    EXPECT_EQ(l.zValue, z);
    EXPECT_EQ(l.rect, rect);
    EXPECT_EQ(l.eAspectRatio, zoom);
    EXPECT_EQ(l.bLock, locked);
}

// The three rectangles differ in every value so that mixed-up layers or fields show; the third has
// a negative x, which must survive the way through the message.
const SDRect kRect0{10, 20, 300, 400};
const SDRect kRect1{0, 0, 1920, 1080};
const SDRect kRect2{-5, 7, 640, 360};

// The device model holds inputs A and B, no signal layer, layout type 6.
void freshProject()
{
    CDeviceBase& d = device();
    // The defaults come first so that they cannot overwrite the inputs, the empty layer list and
    // the layout type set below.
    d.SetProjectDefault();
    std::vector<SInputSignal> inputs(2);
    inputs[0].mask = kInputA;
    inputs[1].mask = kInputB;
    d.SetInputSignalInfos(inputs);
    d.ClearAllSignalLayer();
    // A starting value other than the 3 and 0 that the rows send, so each of those requests
    // visibly changes it.
    d.SetSignalLayerLayoutType(6);
}

// In order: each row starts from what the rows before it left.
std::vector<SRow> layerRows()
{
    // Later rows depend on values set far above them. Layer 1 gets the rectangle {1, 2, 3, 4} and
    // zoom mode 5 from the scale row, and the cut area and input source rows expect to find them.
    // The z-values are brought back to 0, 1, 2 before the cut area and the delete rows. Inserting,
    // moving or dropping a row therefore means tracing the state through the rows below it.
    return {
        {"add layer 0 on input A", 18, 1, addLayer(kL0, kInputA, 0, kRect0, 2), 1,
         [](CDeviceBase&) {
             EXPECT_EQ(layers().size(), 1u);
             expectLayer(kL0, kInputA, 0, kRect0, 2, false);
         },
         true},
        {"add layer 1 on input A", 18, 1, addLayer(kL1, kInputA, 1, kRect1, 0), 1,
         [](CDeviceBase&) { expectLayer(kL1, kInputA, 1, kRect1, 0, false); }, true},
        {"add layer 2 on input B", 18, 1, addLayer(kL2, kInputB, 2, kRect2, 1), 1,
         [](CDeviceBase&) {
             EXPECT_EQ(layers().size(), 3u);
             expectLayer(kL2, kInputB, 2, kRect2, 1, false);
         },
         true},
        {"layout type 3", 18, 7, layoutType(3), 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetSignalLayerLayoutType(), 3); }, false},
        {"a layer on an unknown input is refused yet answered 1", 18, 1, addLayer(kNoLayer, kUnknown, 3, kRect0, 0),
         1,
         [](CDeviceBase& d) {
             EXPECT_EQ(layers().count(kNoLayer), 0u);
             EXPECT_EQ(layers().size(), 3u);
             // The row before stored layout type 3. An add puts the type back to 6 even when the
             // layer itself is refused.
             EXPECT_EQ(d.GetSignalLayerLayoutType(), 6);
         },
         false},
        {"lock layer 0", 18, 3, lockLayer(kL0, true), 1,
         [](CDeviceBase&) { expectLayer(kL0, kInputA, 0, kRect0, 2, true); }, true},
        {"lock by lower-case id", 18, 3, lockLayer("0123abcd-0000-1111-2222333344440001", true), 1,
         [](CDeviceBase&) { expectLayer(kL1, kInputA, 1, kRect1, 0, true); }, true},
        {"unlock layer 1", 18, 3, lockLayer(kL1, false), 1,
         [](CDeviceBase&) { expectLayer(kL1, kInputA, 1, kRect1, 0, false); }, true},
        {"lock an unknown layer", 18, 3, lockLayer(kNoLayer, true), 1,
         [](CDeviceBase&) { EXPECT_EQ(layers().size(), 3u); }, false},
        {"adding layer 0 again replaces it unlocked", 18, 1, addLayer(kL0, kInputA, 0, kRect0, 2), 1,
         [](CDeviceBase&) {
             // Still three layers: the id exists, so its layer is replaced. The new one starts
             // unlocked although the old one had been locked.
             EXPECT_EQ(layers().size(), 3u);
             expectLayer(kL0, kInputA, 0, kRect0, 2, false);
         },
         true},
        {"the same layer but for the same-board index changes nothing", 18, 1,
         addLayer(kL0, kInputA, 0, kRect0, 2, 4), 1,
         [](CDeviceBase&) { expectLayer(kL0, kInputA, 0, kRect0, 2, false); }, false},
        {"scale layer 1, no answer", 18, 4, scaleLayer(kL1, SDRect{1, 2, 3, 4}, 5), kNoAnswer,
         [](CDeviceBase&) { expectLayer(kL1, kInputA, 1, SDRect{1, 2, 3, 4}, 5, false); }, true},
        {"scale an unknown layer", 18, 4, scaleLayer(kNoLayer, kRect2, 1), kNoAnswer,
         [](CDeviceBase&) { EXPECT_EQ(layers().size(), 3u); }, false},
        {"empty z-order list", 18, 5, zOrders({}), 1,
         [](CDeviceBase&) { EXPECT_EQ(zValues(), (std::map<std::string, int>{{kL0, 0}, {kL1, 1}, {kL2, 2}})); },
         false},
        {"one layer twice: the second stays, an unknown id is skipped", 18, 5,
         zOrders({{kL2, 5}, {kNoLayer, 9}, {kL2, 7}}), 1,
         [](CDeviceBase&) { EXPECT_EQ(zValues(), (std::map<std::string, int>{{kL0, 0}, {kL1, 1}, {kL2, 7}})); }, true,
         true},
        {"a whole new order, stored as sent", 18, 5, zOrders({{kL0, 2}, {kL1, 0}, {kL2, 1}}), 1,
         [](CDeviceBase&) { EXPECT_EQ(zValues(), (std::map<std::string, int>{{kL0, 2}, {kL1, 0}, {kL2, 1}})); },
         true},
        {"back to 0, 1, 2", 18, 5, zOrders({{kL0, 0}, {kL1, 1}, {kL2, 2}}), 1,
         [](CDeviceBase&) { EXPECT_EQ(zValues(), (std::map<std::string, int>{{kL0, 0}, {kL1, 1}, {kL2, 2}})); },
         true},
        {"cut area of input A, shown by layers 0 and 1", 18, 6, cutArea(kInputA, SDRect{0, 0, 960, 540}, 7), 1,
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetViewportRt(kInputA), (SDRect{0, 0, 960, 540}));
             EXPECT_EQ(d.GetViewportType(kInputA), 7);
             std::map<int, SCropLayerInfo> shown;
             d.GetViewportShowRect(kInputA, shown);
             // Checked before the map is indexed, since operator[] would insert an empty entry for
             // a missing key and hide that a layer is not shown.
             ASSERT_EQ(shown.size(), 2u);
             // Stretch: the whole cut area on each layer's rectangle.
             EXPECT_EQ(shown[0].cropRect, (SDRect{0, 0, 960, 540}));
             EXPECT_EQ(shown[0].showRect, kRect0);
             EXPECT_EQ(shown[1].cropRect, (SDRect{0, 0, 960, 540}));
             // Layer 1 appears with the rectangle from the scale row, not with kRect1 from when it
             // was added.
             EXPECT_EQ(shown[1].showRect, (SDRect{1, 2, 3, 4}));
             // Input B got no cut area and keeps its full 1920 x 1080, so the request touched
             // input A only.
             EXPECT_EQ(d.GetViewportRt(kInputB), (SDRect{0, 0, 1920, 1080}));
         },
         true},
        {"cut area of an unknown input stores nothing", 18, 6, cutArea(kUnknown, SDRect{1, 1, 1, 1}, 1), 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetViewportRt(kInputA), (SDRect{0, 0, 960, 540})); }, false},
        {"crop on for input A", 18, 8, crop(kInputA, true), 1,
         [](CDeviceBase& d) {
             EXPECT_TRUE(d.GetViewportCropEnable(kInputA));
             // Checked on the other input as well, so that a switch applied to both would be
             // noticed.
             EXPECT_FALSE(d.GetViewportCropEnable(kInputB));
         },
         true},
        {"crop off for input A", 18, 8, crop(kInputA, false), 1,
         [](CDeviceBase& d) { EXPECT_FALSE(d.GetViewportCropEnable(kInputA)); }, true},
        {"crop of an unknown input", 18, 8, crop(kUnknown, true), 1,
         [](CDeviceBase& d) { EXPECT_FALSE(d.GetViewportCropEnable(kUnknown)); }, false},
        {"layer 1 shows input B", 18, 9, inputSource(kL1, kInputB), 1,
         [](CDeviceBase&) { expectLayer(kL1, kInputB, 1, SDRect{1, 2, 3, 4}, 5, false); }, true},
        {"an input the model does not hold is stored all the same", 18, 9, inputSource(kL1, kUnknown), 1,
         [](CDeviceBase&) { expectLayer(kL1, kUnknown, 1, SDRect{1, 2, 3, 4}, 5, false); }, true},
        {"only the same-board index differs: nothing changes", 18, 9, inputSource(kL1, kUnknown, 3), 1, nullptr,
         false},
        {"layout type 0 from an empty payload", 18, 7, "", 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetSignalLayerLayoutType(), 0); }, false},
        {"grand 0 is not parsed", 18, 0, deleteLayer(kL0, true), 0,
         [](CDeviceBase&) { EXPECT_EQ(layers().size(), 3u); }, false},
        {"grand 10 is not parsed", 18, 10, deleteLayer(kL0, true), 0,
         [](CDeviceBase&) { EXPECT_EQ(layers().size(), 3u); }, false},
        {"delete the layer at 0: the others close up to 0 and 1", 18, 2, deleteLayer(kL0, false), 1,
         [](CDeviceBase&) { EXPECT_EQ(zValues(), (std::map<std::string, int>{{kL1, 0}, {kL2, 1}})); }, true},
        {"delete an unknown layer", 18, 2, deleteLayer(kNoLayer, false), 1,
         [](CDeviceBase&) { EXPECT_EQ(layers().size(), 2u); }, false},
        {"delete all, whatever the id", 18, 2, deleteLayer("not an id", true), 1,
         [](CDeviceBase&) { EXPECT_TRUE(layers().empty()); }, true, true},
    };
}

}  // namespace

TEST(SignalLayerRequests, EditLayersAndInputViewports)
{
    freshProject();
    // The rows share one fresh project; there is no reset between them.
    syncanswer::runRows(device(), layerRows(), send);
}

TEST(SignalLayerRequests, DeletingOneLayerClosesTheGapAboveIt)
{
    // Start z-value of the deleted layer -> what layers 0, 1, 2 hold after.
    struct SCase {
        int deleted;
        std::map<std::string, int> left;
    };
    // Deleting the layer at 1 moves layer 2 from 2 down to 1 and leaves layer 0 alone. Deleting
    // the top one at 2 moves nothing.
    const std::vector<SCase> cases = {
        {0, {{kL1, 0}, {kL2, 1}}},
        {1, {{kL0, 0}, {kL2, 1}}},
        {2, {{kL0, 0}, {kL1, 1}}},
    };
    const std::string ids[3] = {kL0, kL1, kL2};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.deleted);
        // Each case needs its three layers back, as the one before has deleted one and renumbered
        // others.
        freshProject();
        for (int z = 0; z < 3; ++z) {
            // The top layer shows input B and the two below it input A, so the gap has to close
            // across inputs and not just among the layers of one.
            ASSERT_EQ(send(18, 1, addLayer(ids[z], z == 2 ? kInputB : kInputA, z, kRect0, 0)), 1);
        }
        EXPECT_EQ(send(18, 2, deleteLayer(ids[c.deleted], false)), 1);
        EXPECT_EQ(zValues(), c.left);
    }
}

TEST(SignalLayerRequests, UnansweredScalerLetsTheNextRequestAnswer)
{
    freshProject();
    ASSERT_EQ(send(18, 1, addLayer(kL0, kInputA, 0, kRect0, 0)), 1);
    // No answer at all is expected here, which differs from an answer with result 0.
    EXPECT_TRUE(syncanswer::dispatch(5, 18, 4, 0x60, scaleLayer(kL0, kRect2, 2)).empty());
    const auto answers = syncanswer::dispatch(5, 18, 3, 0x61, lockLayer(kL0, true));
    const ResponseFrame::CSyncResponse sync = syncanswer::onlySync(answers, 18);
    // Operation 3 is the lock request, so the single answer belongs to the second request and
    // nothing of the scale request is left over in front of it.
    EXPECT_EQ(sync.original_op_grandframe(), 3);
    EXPECT_EQ(sync.op_result(), 1);
    // The rectangle and zoom mode 2 come from the unanswered request, which shows that it was
    // carried out all the same.
    expectLayer(kL0, kInputA, 0, kRect2, 2, true);
}

TEST(SignalLayerRequests, ZOrderListKeepsEveryEntryInOrder)
{
    ss::CSetSignalLayerZOrder message;
    // A repeated id, an empty id and a negative value all have to come through the conversion
    // unchanged. It filters nothing; unknown and repeated ids are dealt with when the list is
    // applied, as the rows above show.
    for (const auto& [id, z] : std::vector<std::pair<std::string, int>>{{kL1, 4}, {"", -1}, {kL1, 2}}) {
        ss::CSignalLayerZOrder* entry = message.add_orders();
        entry->set_layer_id(id);
        entry->set_layer_z_order(z);
    }
    const std::vector<SRkSignalLayerZOrder> records = signalsplicing::ZOrderRecords(message);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].layerId, kL1);
    EXPECT_EQ(records[0].zOrder, 4);
    EXPECT_EQ(records[1].layerId, "");
    EXPECT_EQ(records[1].zOrder, -1);
    EXPECT_EQ(records[2].zOrder, 2);
    // A message without entries gives an empty list, which the model accepts as a request that
    // changes nothing.
    EXPECT_TRUE(signalsplicing::ZOrderRecords(ss::CSetSignalLayerZOrder{}).empty());
}

TEST(SignalLayerRequests, EveryOperationWritesItsLineOnTheOperationLog)
{
    freshProject();
    CMiravoHelper* helper = base()->getHelper();
    // The helper is called directly here, without the dispatcher. After the id come slot, board
    // type, same-board index, signal index and signal type, so 3, 0x21, 0, 1, 2 is input A. The
    // layer is added first because the lock, scaler and input source calls need it, and it is
    // deleted last.
    EXPECT_TRUE(helper->AddNewSignalLayer(kL0, 3, 0x21, 0, 1, 2, 0, 0, 0, 10, 10, 0));
    EXPECT_TRUE(helper->LockSignalLayer(kL0, true));
    EXPECT_TRUE(helper->SetSignalLayerScaler(kL0, 0, 0, 5, 5, 1));
    EXPECT_TRUE(helper->SetSignalLayerZOrder({}));
    EXPECT_TRUE(helper->SetSignalCutInfo(3, 0x21, 0, 1, 2, 0, 0, 1, 1, 0));
    EXPECT_TRUE(helper->SetLayerLayoutInfo(1));
    EXPECT_TRUE(helper->SetSignalCropSwith(3, 0x21, 0, 1, 2, true));
    // Slot 4 with source index 0 and signal type 1 is input B, so the layer moves to a different
    // input and the call has something to change.
    EXPECT_TRUE(helper->SetLayerInputSource(kL0, 4, 0x21, 0, 0, 1));
    EXPECT_TRUE(helper->DeleteSignalLayer(kL0, false));
    const std::string log = inputcolortest::operationLog();
    for (const char* name : {"AddNewSignalLayer", "DeleteSignalLayer", "LockSignalLayer", "SetSignalLayerScaler",
                             "SetSignalLayerZOrder", "SetSignalCutInfo", "SetLayerLayoutInfo", "SetSignalCropSwith",
                             "SetLayerInputSource"}) {
        // The line break in the searched text makes the name end there, so a longer name that
        // begins the same way does not count as a match.
        EXPECT_NE(log.find(std::string("CMiravoHelper/") + name + "\n"), std::string::npos) << name;
    }
}

}  // namespace signal_layer_requests_test
