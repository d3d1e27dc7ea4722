#pragma once

// One output group with a canvas, up to four layers and input boards whose
// ports carry distinct clips, built from the hardware model's own classes;
// a case describes the group's 3D request and what a pass must store.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hardware/IIIDDeal.h"
#include "hardware/CDeviceSimulator.h"

namespace layout3d {

// An input: board slot, board type, port index, clip id. Board index 0 and
// video type 1 throughout.
struct SInput {
    uint16_t slot = 1;
    uint8_t boardType = 17;
    uint8_t port = 0;
    uint8_t clipId = 0;
    bool operator==(const SInput&) const = default;
};

// Present boards in slots 1 to 4 (ports 0 and 1 each) and an absent one in slot 6.
inline const SInput P{1, 17, 0};
inline const SInput P1{1, 17, 1};
inline const SInput Q{2, 17, 0};
inline const SInput R{3, 17, 0};
inline const SInput T{4, 17, 0};
inline const SInput Absent{6, 17, 0};
inline const SInput NoClip{2, 17, 0, 9};

constexpr uint8_t kInUse = 0x08;
// Every layer's restore window; copies change restore x or y only.
constexpr uint32_t kRestoreX = 3;
constexpr uint32_t kRestoreY = 5;
constexpr uint32_t kRestoreW = 17;
constexpr uint32_t kRestoreH = 19;

struct SLayer {
    SInput input;
    uint32_t x = 0, y = 0, w = 0, h = 0;
    uint8_t flag = kInUse;
};

struct SDouble {
    uint8_t mode1 = 0;
    SInput rightEye1;
    uint8_t mode2 = 0;
    SInput leftEye2;
    SInput rightEye2;
};

// A stored 3D layer record: its input, window and restore x, y.
struct SRecord {
    SInput input;
    uint32_t x = 0, y = 0, w = 0, h = 0, rx = 0, ry = 0;
    bool operator==(const SRecord&) const = default;
};
// How a failed comparison shows a record (Layout3DCases.cpp).
void PrintTo(const SRecord& r, std::ostream* os);

using SOffset = std::array<uint16_t, 6>;  // xr1, yr1, xl2, yl2, xr2, yr2

// The background a group holds before the pass, kept when nothing is stored.
constexpr uint16_t kOldWidth = 1234;
constexpr uint16_t kOldHeight = 567;

struct SCase {
    std::string name;
    uint8_t type = 1;
    uint32_t cw = 3840, ch = 2160;
    std::vector<SLayer> layers;
    std::optional<std::vector<uint8_t>> modes;  // the group's default list otherwise
    std::vector<SInput> rightEyes;
    std::vector<SDouble> doubles;
    uint8_t remapping = 1;
    // Expected after the pass.
    uint8_t modeLayer = 0;
    uint16_t bw = kOldWidth, bh = kOldHeight;
    std::vector<SRecord> records;
    std::vector<SOffset> offsets;
    bool clips = true;  // one clip per record; false: the clip list stays empty
    std::vector<std::string> logs;
    std::vector<std::string> absentLogs;
};

// What a pass left in the group.
struct SResult {
    uint8_t modeLayer = 0;
    uint16_t bw = 0, bh = 0;
    std::vector<SRecord> records;
    std::vector<tagSOGLayerInfoData> raw;
    std::vector<SOffset> offsets;
    std::vector<tagSVibVideoMultiClip> clips;
};

inline tagSOG3DEachRightEyeInput eyeOf(const SInput& in)
{
    tagSOG3DEachRightEyeInput eye;
    eye.slot = in.slot;
    eye.boardType = in.boardType;
    eye.videoType = 1;
    eye.videoIdx = in.port;
    eye.clipId = in.clipId;
    return eye;
}

inline tagSOGLayerVideo videoOf(const SInput& in)
{
    const tagSOG3DEachRightEyeInput eye = eyeOf(in);
    return tagSOGLayerVideo{eye.slot, eye.boardType, eye.boardIdx, eye.videoType, eye.videoIdx, eye.clipId};
}

// The clip each port carries: x and y name the port, so a clip shows its source.
inline uint16_t clipXOf(const SInput& in)
{
    return static_cast<uint16_t>(100 * in.slot + in.port);
}

class Layout3D : public ::testing::Test {
protected:
    static CDeviceSimulatorHelper& helper() { return CDeviceSimulator::m_helper; }
    static CDeviceSimulator* model() { return CDeviceSimulator::getInstance(); }

    void SetUp() override
    {
        model();
        helper().ClearOutputGroupVector();
        for (uint16_t slot : {1, 2, 3, 4, 6}) {
            addInputBoard(slot, slot != 6);
        }
    }

    void TearDown() override
    {
        for (uint16_t slot : {1, 2, 3, 4, 6}) {
            while (model()->DeleteSubBoardSimulator(static_cast<uint8_t>(slot), 0) == 1) {
            }
        }
        helper().ClearOutputGroupVector();
        helper().CreateOutputGroup();
        helper().getBasicData()->Enable3DFrameRemapping(0);
    }

    static void addInputBoard(uint16_t slot, bool present)
    {
        auto board = std::static_pointer_cast<CInputBoardSimulator>(model()->createSubBoardSimulator(
            static_cast<uint8_t>(slot), 17, EBoardSet_VideoInputBoard, present ? 1 : 0));
        ASSERT_NE(board, nullptr);
        for (uint8_t port : {0, 1}) {
            CInputPortSimulator* created = board->CreateInputPortSimulator(17, port, 0, 0);
            ASSERT_NE(created, nullptr);
            tagSVibVideoMultiClip clip;
            const SInput in{slot, 17, port};
            clip.x = clipXOf(in);
            clip.y = port;
            clip.width = 640;
            clip.height = 360;
            created->getVideoSource()->setVideoClip(clip);
        }
    }

    // A group holding the case's request, with stale 3D working data that
    // the pass must clear.
    static std::shared_ptr<COutputGroup> groupOf(const SCase& c)
    {
        auto group = std::make_shared<COutputGroup>(0);
        group->SetOGCanvasSize(tagSOGCanvasSize{c.cw, c.ch});
        group->ClearLayerInfoVector();
        for (size_t i = 0; i < c.layers.size(); ++i) {
            const SLayer& l = c.layers[i];
            tagSOGLayerInfoData data;
            data.video = videoOf(l.input);
            data.info.flag = l.flag;
            data.info.status = 0x5A;
            data.info.carried16 = 0x1234;
            data.info.x = l.x;
            data.info.y = l.y;
            data.info.width = l.w;
            data.info.height = l.h;
            data.restore = tagSOGLayerInfoRestore{kRestoreX, kRestoreY, kRestoreW, kRestoreH};
            group->createNewLayerInfoToLayerVector(data, static_cast<int>(i));
        }
        group->Enable3D(c.type);
        if (c.modes) {
            tagSOG3DModeList list;
            for (uint8_t m : *c.modes) {
                list.modes.push_back(tagSOG3DMode{m, 0, 0});
            }
            group->Set3DModeList(list);
        }
        tagSOG3DRightEyeInput rightEyes;
        for (const SInput& in : c.rightEyes) {
            rightEyes.input.push_back(eyeOf(in));
        }
        group->Set3DRightEyeInput(rightEyes);
        tagSOGDouble3DInputInfo doubles;
        for (const SDouble& d : c.doubles) {
            tagSDouble3DInputFields f;
            f.mode1.mode = d.mode1;
            f.rightEye1 = eyeOf(d.rightEye1);
            f.mode2.mode = d.mode2;
            f.leftEye2 = eyeOf(d.leftEye2);
            f.rightEye2 = eyeOf(d.rightEye2);
            doubles.inputs.push_back(G_Double3DEntryOf(f));
        }
        group->SetDouble3DEyesInputInfo(doubles);

        group->SetOG3DModeLayer(2);
        group->SetOG3DBackground(tagSOG3DBackground{kOldWidth, kOldHeight});
        group->SetOG3DLayerInfo({tagSOGLayerInfoData{}});
        group->SetOG3DRightEyeOffset({G_RightEyeOffsetOf(tagS3DEyeShift{1, 2, 3, 4, 5, 6})});
        std::vector<std::unique_ptr<tagSOG3DLayerVibVideoClip>> stale;
        stale.push_back(std::make_unique<tagSOG3DLayerVibVideoClip>());
        group->SetOG3DLayerVibVideoClip(std::move(stale));
        return group;
    }

    static SResult resultOf(const COutputGroup& group)
    {
        SResult r;
        r.modeLayer = group.GetOG3DModeLayer();
        const uint32_t background = group.GetOG3DBackground();
        r.bw = static_cast<uint16_t>(background & 0xFFFF);
        r.bh = static_cast<uint16_t>(background >> 16);
        r.raw = group.GetOG3DLayersInfo();
        for (const tagSOGLayerInfoData& d : r.raw) {
            r.records.push_back(SRecord{SInput{d.video.slot, d.video.boardType, d.video.videoIdx, d.video.clipId},
                                        d.info.x, d.info.y, d.info.width, d.info.height, d.restore.x,
                                        d.restore.y});
        }
        for (const tagSOG3DRightEyeOffset& o : group.GetOG3DRightEyeOffset()) {
            const tagS3DEyeShift s = G_EyeShiftOf(o);
            r.offsets.push_back(SOffset{s.xr1, s.yr1, s.xl2, s.yl2, s.xr2, s.yr2});
        }
        tagSVibVideoMultiClip clip;
        for (uint8_t i = 0; group.GetOG3DLayerVibVideoClipInfo(i, clip) == 1; ++i) {
            r.clips.push_back(clip);
        }
        return r;
    }

    // Runs one pass of the calculator over the case's group alone.
    static SResult run(const SCase& c, std::shared_ptr<COutputGroup>* kept = nullptr)
    {
        std::shared_ptr<COutputGroup> group = groupOf(c);
        helper().m_outputGroups = {group};
        helper().getBasicData()->Enable3DFrameRemapping(c.remapping);
        C3DDeal().Cal3DInfoTemp();
        if (kept != nullptr) {
            *kept = group;
        }
        return resultOf(*group);
    }
};

// Every case the single- and double-3D tables hold.
std::vector<SCase> single3DCases();
std::vector<SCase> double3DCases();

// Checks one case's result against its expectations.
void expectCase(const SCase& c, const SResult& r);

}  // namespace layout3d
