#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/FrameRoute.h"
#include "frames/output/OutputFrames.h"
#include "core/TestHome.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/RecordBuilder.h"

using Bytes = std::vector<uint8_t>;
using Wrappers = std::vector<std::shared_ptr<_stFrameWrapper>>;

// Keeps what the builders queue.
class CRecordRoute : public IFrameRoute {
public:
    // One queued item: a wrapper sent alone or an output frame.
    struct SQueued {
        std::shared_ptr<_stFrameWrapper> wrapper;
        std::shared_ptr<COutputBaseFrame> frame;
    };

    void setInputFrame(const std::shared_ptr<_stFrameWrapper>& /*wrapper*/) override {}
    void setOutputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wrappers.push_back(wrapper);
        m_order.push_back({wrapper, nullptr});
    }
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(frame);
        m_order.push_back({nullptr, frame});
    }
    uint64_t getTimeStamp() const override { return 0; }

    Wrappers wrappers() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_wrappers;
    }
    std::vector<std::shared_ptr<COutputBaseFrame>> frames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    // Wrappers and output frames together, in the order they were queued.
    std::vector<SQueued> inOrder() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_order;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wrappers.clear();
        m_frames.clear();
        m_order.clear();
    }

private:
    mutable std::mutex m_mutex;
    Wrappers m_wrappers;
    std::vector<std::shared_ptr<COutputBaseFrame>> m_frames;
    std::vector<SQueued> m_order;
};

// The command bytes of a wrapper: after the 32-byte context on raw Ethernet.
inline Bytes payloadOf(const std::shared_ptr<_stFrameWrapper>& w)
{
    const size_t at = w->channelType == FrameChannelType_ATF_SPI ? 0 : 32;
    const size_t length = at + 16 <= static_cast<size_t>(w->bufferSize)
                              ? 16 + size_t{static_cast<uint16_t>(w->data[at + 14] | (w->data[at + 15] << 8))}
                              : 0;
    return Bytes(w->data + at, w->data + at + std::min<size_t>(length, w->bufferSize - at));
}

inline uint16_t u16At(const Bytes& b, size_t at) { return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8)); }

// One letter per command: S and E the batch markers, L layout data, W the
// layout switch, A the port areas, F a frame-multiplication area, ? other.
inline std::string lettersOf(const Wrappers& wrappers)
{
    std::string out;
    for (const auto& w : wrappers) {
        const Bytes p = payloadOf(w);
        switch (p.at(16)) {
        case 0x48: out += 'S'; break;
        case 0x49: out += 'E'; break;
        case 0x8A: out += p.at(23) == 2 ? 'L' : 'W'; break;
        case 0x21: out += 'A'; break;
        case 0x37: out += 'F'; break;
        default: out += '?'; break;
        }
    }
    return out;
}

inline std::vector<uint8_t> codesOf(const Wrappers& wrappers)
{
    std::vector<uint8_t> codes;
    for (const auto& w : wrappers) {
        codes.push_back(payloadOf(w).at(16));
    }
    return codes;
}

// One output board of type 131: slot, number of chip entries and net
// ports (port i on chip i * chips / ports).
struct SOutBoard {
    uint8_t slot;
    uint8_t chips;
    uint8_t ports;
    // Every net port on chip entry 0 instead.
    bool onFirstChip = false;
};

// Those output boards behind a back board, every other output board
// removed; their net ports are numbered device-wide in order. Made afresh
// each time: other tests of a program leave boards of their own.
inline std::vector<std::vector<COutputPortSimulator*>> buildOutputBoards(const std::vector<SOutBoard>& boards)
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    for (const auto& board : model->getOutputBoardSimulators(0)) {
        model->DeleteSubBoardSimulator(static_cast<uint8_t>(board->GetSlot()),
                                       static_cast<uint8_t>(board->GetBoardType() + 1));
    }
    std::shared_ptr<CBackBoardSimulator> back = model->getBackBoardSimulator(1);
    if (back == nullptr) {
        back = std::static_pointer_cast<CBackBoardSimulator>(
            model->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1));
    }
    tagSBoardCntAndSlot ranges;
    ranges.outputBoardCnt = static_cast<uint8_t>(boards.size());
    ranges.outputSlotStart = 7;
    ranges.outputSlotEnd = 8;
    for (const SOutBoard& spec : boards) {
        ranges.outputSlotEnd = std::max<uint16_t>(ranges.outputSlotEnd, spec.slot);
    }
    back->SetBoardCntAndSlot(ranges);
    std::vector<std::vector<COutputPortSimulator*>> ports;
    uint8_t e = 0;
    for (const SOutBoard& spec : boards) {
        auto board = std::static_pointer_cast<COutputBoardSimulator>(
            model->createSubBoardSimulator(spec.slot, 131, EBoardSet_VideoOutputBoard, 1));
        for (uint8_t chip = 0; chip < spec.chips; ++chip) {
            // A record short of every part but the chip entry.
            RecordBuilder record(kBoardInfoChipEnd, spec.slot, 131, true, chip);
            tagSBoardInfo info = record.view();
            board->update(&info);
        }
        ports.emplace_back();
        for (uint8_t i = 0; i < spec.ports; ++i, ++e) {
            ports.back().push_back(
                board->createOutputPortSimulator(
                130, e, 0, spec.onFirstChip ? 0 : static_cast<uint8_t>(i * spec.chips / spec.ports)));
        }
    }
    return ports;
}

// Two net-port output boards of type 131 in slots 7 and 8, each with chip
// entries 0 and 1 and four net ports (device-wide 0-3 and 4-7).
inline void buildNetportChassis() { buildOutputBoards({{7, 2, 4}, {8, 2, 4}}); }

// The chassis of buildNetportChassis; output type 0 (net ports), every
// setting at its default.
class NetportChassis : public ::testing::Test {
public:
    static constexpr uint8_t kBoardType = 131;
    static constexpr uint16_t kSlots[2] = {7, 8};

    static CDeviceSimulator* model() { return CDeviceSimulator::getInstance(); }
    static CDeviceSimulatorHelper& helper() { return CDeviceSimulator::m_helper; }
    static CBasicData& basic() { return *helper().getBasicData(); }
    static COutputGroup& group() { return *helper().currentOutputGroup(); }
    static std::shared_ptr<COutputPortSimulator> port(uint8_t e) { return model()->getOutputPortSimulator(e, 1); }

    static void setArea(uint8_t e, uint32_t x, uint32_t y, uint32_t w, uint32_t h)
    {
        tagSFobOrNobOutputPortArea area;
        area.x = x;
        area.y = y;
        area.width = w;
        area.height = h;
        port(e)->SetFobOrNobOutputPortArea(area);
    }

    static void setVirtualPixel(uint8_t mode, uint8_t routing, uint8_t column, uint8_t row)
    {
        basic().SetVirtualPixelStatusAndMode(mode, routing);
        basic().SetVirtualPixelOffset(column, row);
    }

protected:
    void SetUp() override
    {
        TestHome::path();
        buildNetportChassis();
        model()->getMainBoardSimulator(0)->SetOutputType(0);
        setVirtualPixel(0, 0, 0, 0);
        basic().EnableLayout(0);
        basic().EnableFrameRemapping(0);
        basic().Enable3DFrameRemapping(0);
        helper().m_curOutputGroupIdx = 0;
        group().Enable3D(0);
        group().SetOG0DelayStaute(0);
        group().DeleteLayerInfoInLayerVector(0xFF);
        for (uint8_t e = 0; e < 8; ++e) {
            setArea(e, 100U * e, 10U * e, 100, 50);
        }
        CArmToFpgaFrame::m_bOtherSoftWareConnect = false;
        frameroute::install(&m_route);
    }
    void TearDown() override
    {
        frameroute::install(nullptr);
        // Every queued command names its target in the header as in the envelope.
        Wrappers all = m_route.wrappers();
        for (const auto& frame : m_route.frames()) {
            const Wrappers members = frame->getFrameWrappers();
            all.insert(all.end(), members.begin(), members.end());
        }
        for (const auto& w : all) {
            const Bytes p = payloadOf(w);
            EXPECT_EQ(u16At(p, 1), w->slot) << w->debug;
            EXPECT_EQ(p.at(6), w->boardType) << w->debug;
        }
        CArmToFpgaFrame::m_bOtherSoftWareConnect = false;
    }

    CRecordRoute m_route;
};
