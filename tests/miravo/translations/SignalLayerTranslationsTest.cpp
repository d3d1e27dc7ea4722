// Signal-layer translations: what each edit does to the group's layer list
// and the mask it pushes once at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "device/SignalLayer.h"
#include "frames/fpga/FrameRecorder.h"
#include "miravo/MiravoTypes.h"
#include "miravo/TransWall.h"
#include "miravo/hardware/FpgaCalls.h"

namespace signal_layer_translations_test {

namespace {

using namespace transwall;

constexpr uint64_t bit(int n) { return 1ULL << n; }
constexpr uint8_t kInputSlot = 3;
constexpr int kInputType = 0x21;
constexpr int kSignalType = 2;

const std::string kA = "0123ABCD-0000-1111-2222333344440000";
const std::string kB = "0123ABCD-0000-1111-2222333344440001";

class SignalLayerTranslations : public TransWall {
protected:
    void SetUp() override
    {
        TransWall::SetUp();
        auto* input = dynamic_cast<CInputBoardSimulator*>(
            model()->createSubBoardSimulator(kInputSlot, kInputType, EBoardSet_VideoInputBoard, 1).get());
        ASSERT_NE(input, nullptr);
        for (uint8_t i = 0; i < 2; ++i) {
            input->CreateInputPortSimulator(kInputType, i, 0, 0);
        }
        device()->ClearAllSignalLayer();
        device()->SetDynaOnOff(false);
        device()->SetGlobalHDRInfo(SGlobalHDRInfo{});
        installHardwareHooksRecordingPushes();
        clearPushedMasks();
    }
    void TearDown() override
    {
        installHardwareHooks();
        device()->ClearAllSignalLayer();
        device()->SetGlobalHDRInfo(SGlobalHDRInfo{});
        for (int source : {0, 1}) {
            SSignalMask mask;
            mask.slotNum = kInputSlot;
            mask.boardType = kInputType;
            mask.sourceIndex = source;
            mask.eSignalType = kSignalType;
            device()->RemoveInputSignalInfo(mask);
        }
        device()->SetDynaOnOff(false);
        while (model()->DeleteSubBoardSimulator(kInputSlot, 0xFE) != 0) {
        }
        TransWall::TearDown();
    }
    // A device-model layer on input port `source` at z.
    static void deviceLayer(const std::string& id, int source, int z, int boardType = kInputType)
    {
        SSignalLayer layer;
        layer.id = SUUID(id);
        layer.mask.slotNum = kInputSlot;
        layer.mask.boardType = boardType;
        layer.mask.sourceIndex = source;
        layer.mask.eSignalType = kSignalType;
        layer.zValue = z;
        layer.rect = {8 * z, 0, 64, 32};
        SInputSignal signal;
        signal.mask = layer.mask;
        device()->AddInputSignalInfo(signal);
        ASSERT_TRUE(device()->AddSignalLayer(layer.id, layer));
    }
    // The group's layers by the input port they show.
    std::vector<int> shown() const
    {
        std::vector<int> out;
        for (const auto& layer : m_group->GetOGLayersInfo()) {
            out.push_back(layer.video.videoIdx);
        }
        return out;
    }
    // Two layers: port 0 at z 0, port 1 at z 1, in both models.
    void twoLayers()
    {
        deviceLayer(kA, 0, 0);
        deviceLayer(kB, 1, 1);
        ASSERT_TRUE(trans()->AddNewSignalLayer(kA, kInputSlot, kInputType, 0, 0, kSignalType, 0, 0, 0, 64, 32));
        ASSERT_TRUE(trans()->AddNewSignalLayer(kB, kInputSlot, kInputType, 0, 1, kSignalType, 1, 8, 0, 64, 32));
        ASSERT_EQ(shown(), (std::vector<int>{0, 1}));
        clearPushedMasks();
    }
};

TEST_F(SignalLayerTranslations, AddedLayerMasks)
{
    const struct {
        const char* what;
        int boardType;
        bool zeroDelay;
        bool threeD;
        uint64_t mask;
    } cases[] = {
        {"an ordinary input board", kInputType, false, false, bit(17) | bit(5)},
        {"the 3-in-1 board", 96, false, false, bit(17) | bit(51)},
        {"0-delay and 3D on", kInputType, true, true, bit(17) | bit(5) | bit(12) | bit(27)},
    };
    for (const auto& c : cases) {
        m_group->ClearLayerInfoVector();
        m_group->SetOG0DelayStaute(c.zeroDelay ? 1 : 0);
        m_group->Enable3D(c.threeD ? 1 : 0);
        clearPushedMasks();
        FrameRecorder recorder;
        EXPECT_TRUE(trans()->AddNewSignalLayer(kA, 9, c.boardType, 0, 0, kSignalType, 0, 0, 0, 10, 10)) << c.what;
        EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{c.mask}) << c.what;
        if (!c.zeroDelay && c.boardType != 96) {
            // Bits 5 and 17: the low delay and the vertical sync go out.
            const std::vector<uint8_t> codes = recorder.codes();
            EXPECT_GT(std::count(codes.begin(), codes.end(), 0x33), 0) << c.what;
            EXPECT_GT(std::count(codes.begin(), codes.end(), 0x34), 0) << c.what;
        }
        // The same source again changes nothing and pushes nothing.
        EXPECT_FALSE(trans()->AddNewSignalLayer(kA, 9, c.boardType, 0, 0, kSignalType, 0, 0, 0, 10, 10)) << c.what;
        EXPECT_EQ(pushedMasks().size(), 1u) << c.what;
    }
    m_group->SetOG0DelayStaute(0);
    m_group->Enable3D(0);

    // A layer whose window the signal's viewport moves: the clip bits too.
    m_group->ClearLayerInfoVector();
    deviceLayer(kA, 0, 0);
    clearPushedMasks();
    device()->SetDynaOnOff(true);
    EXPECT_TRUE(trans()->AddNewSignalLayer(kA, kInputSlot, kInputType, 0, 0, kSignalType, 0, 0, 0, 64, 32));
    EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{bit(0) | bit(5) | bit(17) | bit(25) | bit(55)});
}

TEST_F(SignalLayerTranslations, DeletingLayers)
{
    twoLayers();
    device()->SetDynaOnOff(true);
    // Layer 1 (device z 1): no dynamic-gamut bits.
    EXPECT_TRUE(trans()->DeleteSignalLayer(kB, false));
    EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{bit(17)});
    EXPECT_EQ(shown(), std::vector<int>{0});
    // A layer the group no longer holds: false, nothing pushed.
    EXPECT_FALSE(trans()->DeleteSignalLayer(kB, false));
    EXPECT_EQ(pushedMasks().size(), 1u);
    // Layer 0 with dynamic gamut on.
    EXPECT_TRUE(trans()->DeleteSignalLayer(kA, false));
    EXPECT_EQ(pushedMasks().back(), bit(17) | bit(25) | bit(55));
    EXPECT_TRUE(shown().empty());
    // Delete-all pushes whatever the group held; HDR format 2 recomputes the
    // cards' PQ gains first (bit 8).
    EXPECT_TRUE(trans()->DeleteSignalLayer("", true));
    EXPECT_EQ(pushedMasks().back(), bit(17) | bit(25) | bit(55));
    SGlobalHDRInfo hdr;
    hdr.eHDRFormat = 2;
    device()->SetGlobalHDRInfo(hdr);
    EXPECT_TRUE(trans()->DeleteSignalLayer("", true));
    EXPECT_EQ(pushedMasks().back(), bit(8) | bit(17) | bit(25) | bit(55));
}

TEST_F(SignalLayerTranslations, ZOrder)
{
    twoLayers();
    const struct {
        const char* what;
        std::vector<SRkSignalLayerZOrder> orders;
        const char* line;
    } refused[] = {
        {"three entries for two layers", {{kA, 1}, {kB, 0}, {kB, 2}},
         "vector.size != zorders.size,vector.size:2,zorders.size:3"},
        {"a lower-case id", {{"0123abcd-0000-1111-2222333344440000", 1}, {kB, 0}},
         "oldeZorderMap.find == oldeZorderMap.end()"},
        {"z values 0 and 2", {{kA, 0}, {kB, 2}}, "the new z values are not 0 to 1"},
        {"z value 0 twice", {{kA, 0}, {kB, 0}}, "the new z values are not 0 to 1"},
        {"a negative z value", {{kA, -1}, {kB, 0}}, "the new z values are not 0 to 1"},
    };
    for (const auto& c : refused) {
        LogCapture log;
        EXPECT_FALSE(trans()->SetSignalLayerZOrder(c.orders, {})) << c.what;
        EXPECT_EQ(log.count(c.line), 1u) << c.what;
        EXPECT_EQ(shown(), (std::vector<int>{0, 1})) << c.what;
        EXPECT_TRUE(pushedMasks().empty()) << c.what;
    }
    EXPECT_TRUE(trans()->SetSignalLayerZOrder({{kA, 1}, {kB, 0}}, {}));
    EXPECT_EQ(shown(), (std::vector<int>{1, 0}));
    EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{bit(17)});
}

TEST_F(SignalLayerTranslations, CutCropAndSource)
{
    twoLayers();
    // The crop switch answers false even when the clip changed and was pushed.
    SSignalMask mask;
    mask.slotNum = kInputSlot;
    mask.boardType = kInputType;
    mask.sourceIndex = 0;
    mask.eSignalType = kSignalType;
    device()->SetViewportCropEnable(mask, true);
    EXPECT_FALSE(trans()->SetViewportCropEnable(kInputSlot, kInputType, 0, 0, kSignalType, true));
    EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{bit(0) | bit(17)});
    EXPECT_FALSE(trans()->SetSignalCutInfo(kInputSlot, kInputType, 0, 0, kSignalType, 0, 0, 1, 1));
    EXPECT_EQ(pushedMasks().size(), 1u) << "nothing changed: no push";

    EXPECT_TRUE(trans()->LockSignalLayer(kA, true));
    EXPECT_EQ(pushedMasks().size(), 1u);

    // The new source of layer B (z 1): the 3-in-1 board adds bit 51.
    SSignalMask source = mask;
    source.boardType = 96;
    source.sourceIndex = 1;
    EXPECT_TRUE(trans()->SetLayerInputSource(SUUID(kB), source));
    EXPECT_EQ(pushedMasks().back(), bit(17) | bit(51));
    EXPECT_EQ(m_group->GetOGLayersInfo().at(1).video.boardType, 96);
    EXPECT_TRUE(trans()->SetLayerInputSource(SUUID(kB), source));
    EXPECT_EQ(pushedMasks().size(), 2u) << "the same source: no push";
    // Deleting that layer names the 3-in-1 board's bit as well.
    EXPECT_TRUE(trans()->DeleteSignalLayer(kB, false));
    EXPECT_EQ(pushedMasks().back(), bit(17) | bit(51));

    // The scaler: nothing moved, nothing pushed; a new rectangle in the
    // device model moves layer A's window.
    EXPECT_FALSE(trans()->SetSignalLayerScaler(kA, 0, 0, 64, 32));
    EXPECT_EQ(pushedMasks().size(), 3u);
    ASSERT_TRUE(device()->SetSignalLayerRect(SUUID(kA), SDRect{16, 8, 32, 16}));
    EXPECT_TRUE(trans()->SetSignalLayerScaler(kA, 16, 8, 32, 16));
    EXPECT_EQ(pushedMasks().back(), bit(0) | bit(17));
}

}  // namespace

}  // namespace signal_layer_translations_test
