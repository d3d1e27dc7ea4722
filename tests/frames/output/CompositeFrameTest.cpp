#include <gtest/gtest.h>

#include "core/LogCapture.h"
#include "frames/output/OutputRoad.h"

using outputroad::wrapperOf;

namespace {

// A serial batch of one wrapper for a board type and slot, with a record.
std::shared_ptr<COutputSerialFrame> batch(uint8_t boardType, uint16_t slot,
                                          const std::shared_ptr<CCompostieBaseFrame>& record)
{
    auto frame = std::make_shared<COutputSerialFrame>(
        OutputWrapperList{wrapperOf(FrameChannelType_ATF_LAN, 64, slot, boardType)});
    frame->setCpFrame(record);
    return frame;
}

std::shared_ptr<CCompostieBaseFrame> colourRecord()
{
    auto record = std::make_shared<CCompostieBaseFrame>();
    record->SetFrameCompositeType(FrameCompositeType_RcvCardRealTimeColor);
    return record;
}

std::shared_ptr<CCompostieBaseFrame> areaRecord(uint32_t word, std::vector<uint16_t> ports)
{
    auto record = std::make_shared<CNetPortAreaAndLayoutCPFrame>();
    record->SetNetportAreaAndLayoutParam({word, std::move(ports)});
    return record;
}

// Queues the frames into slot queues and the record list as the LAN thread
// files them, runs the filter and returns the list.
OutputFrameList filtered(const std::vector<OutputFramePtr>& frames, OutputSlotQueues& queues)
{
    OutputFrameList list;
    for (const auto& f : frames) {
        queues[static_cast<uint8_t>(f->boardType())][static_cast<uint16_t>(f->slot())].push_back(f);
        list.push_back(f);
    }
    list.front()->FitledWay(list, queues);
    return list;
}

std::vector<OutputFramePtr> asVector(const OutputFrameList& list) { return {list.begin(), list.end()}; }

} // namespace

TEST(CompositeRecord, ProgressIsAWholeClampedPercentage)
{
    const std::pair<float, unsigned> cases[] = {{0.333f, 33}, {1.0f, 100}, {1.5f, 100}, {0.0f, 0}, {0.25f, 25}};
    for (const auto& [fraction, want] : cases) {
        CCompostieBaseFrame base;
        base.calProgress(fraction);
        EXPECT_EQ(base.getSendProgress(), want) << fraction;
        CLayerScaleCPFrame scale;
        scale.calProgress(fraction);
        EXPECT_EQ(scale.getSendProgress(), want) << fraction;
    }
}

TEST(CompositeRecord, KindsAnswerForTheirOperation)
{
    struct SCase {
        std::shared_ptr<CCompostieBaseFrame> record;
        _eFrameCompositeType type;
        bool incompatible;
        bool progress;
    };
    const SCase cases[] = {
        {std::make_shared<CCompostieBaseFrame>(), FrameCompositeType_None, false, false},
        {std::make_shared<CLayerScaleCPFrame>(), FrameCompositeType_LayerScale, false, true},
        {colourRecord(), FrameCompositeType_RcvCardRealTimeColor, false, false},
        {std::make_shared<CNetPortAreaAndLayoutCPFrame>(), FrameCompositeType_NetportAreaAndLayout, true, true},
        {std::make_shared<CSaveRcvCardParamCPFrame>(), FrameCompositeType_SaveRcvCardParam, true, true},
        {std::make_shared<CSaveRcvCardCabinetAndMuduleParamCPFrame>(),
         FrameCompositeType_SaveRcvCardCabinetAndModuleParam, true, true},
        {std::make_shared<CRcvCardTrimmingDeltaCPFrame>(), FrameCompositeType_RcvCardTrimmingDelta, true, false},
        {std::make_shared<CRcvCardUpgradeCPFrame>(), FrameCompositeType_RcvCardUpgrade, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.record->GetFrameCompositeType(), c.type);
        EXPECT_EQ(c.record->IsFilterType(), c.type != FrameCompositeType_None);
        EXPECT_EQ(c.record->IsCompositeTypeInCompatibleWithCDAutoCard(), c.incompatible);
        EXPECT_EQ(c.record->IsNeedCalProgress(), c.progress);
        if (c.type != FrameCompositeType_NetportAreaAndLayout) {
            const tagSNetportAreaAndLayoutParam param = c.record->GetNetportAreaAndLayoutParam();
            EXPECT_EQ(param.word, 0u);
            EXPECT_TRUE(param.ports.empty());
        }
    }
}

TEST(CompositeRecord, NewestBatchSupersedesOnlyItsOwnBoardSlot)
{
    struct SCase {
        const char* what;
        std::vector<std::pair<uint8_t, uint16_t>> targets; // board type, slot per batch, oldest first
        std::vector<size_t> kept;                          // indexes left in the list and the queues
    };
    const SCase cases[] = {
        {"one slot", {{0x20, 1}, {0x20, 1}, {0x20, 1}}, {2}},
        {"two boards", {{0x20, 1}, {0x21, 2}}, {0, 1}},
        {"third target in the middle", {{0x20, 1}, {0x21, 1}, {0x20, 1}}, {1, 2}},
        {"same slot, other board type", {{0x20, 1}, {0x20, 2}, {0x20, 1}}, {1, 2}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<OutputFramePtr> frames;
        for (const auto& [type, slot] : c.targets) {
            frames.push_back(batch(type, slot, colourRecord()));
        }
        OutputSlotQueues queues;
        const OutputFrameList list = filtered(frames, queues);
        std::vector<OutputFramePtr> want;
        for (size_t i : c.kept) {
            want.push_back(frames[i]);
        }
        EXPECT_EQ(asVector(list), want);
        std::vector<OutputFramePtr> queued;
        for (const auto& [type, slots] : queues) {
            for (const auto& [slot, q] : slots) {
                queued.insert(queued.end(), q.begin(), q.end());
            }
        }
        std::sort(queued.begin(), queued.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(queued, want);
    }
}

TEST(CompositeRecord, AreaBatchesOfEqualParametersSupersede)
{
    struct SCase {
        const char* what;
        std::vector<std::pair<uint32_t, std::vector<uint16_t>>> params;
        std::vector<size_t> kept;
    };
    const SCase cases[] = {
        {"equal first and last", {{5, {1, 2}}, {5, {3}}, {5, {1, 2}}}, {1, 2}},
        {"port order differs", {{5, {1, 2}}, {5, {2, 1}}}, {0, 1}},
        {"word differs", {{5, {1}}, {4, {1}}}, {0, 1}},
        {"all ports twice", {{2, {0xFFFF}}, {2, {0xFFFF}}}, {1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<OutputFramePtr> frames;
        for (const auto& [word, ports] : c.params) {
            frames.push_back(batch(0xF1, 0xF1, areaRecord(word, ports)));
        }
        OutputSlotQueues queues;
        const OutputFrameList list = filtered(frames, queues);
        std::vector<OutputFramePtr> want;
        for (size_t i : c.kept) {
            want.push_back(frames[i]);
        }
        EXPECT_EQ(asVector(list), want);
        EXPECT_EQ(asVector(queues[0xF1][0xF1]), want);
    }
}

TEST(CompositeRecord, UpgradeProgressIsLoggedOncePerNewPercentage)
{
    LogCapture log;
    CRcvCardUpgradeCPFrame first;
    for (float f : {0.5f, 0.5f, 1.0f}) {
        first.calProgress(f);
    }
    const std::string line = "CRcvCardUpgradeCPFrame/calProgress: progressInfo.eType = 4,progressInfo.eStatus = 0,"
                             "progressInfo.iValue = ";
    EXPECT_EQ(log.count(line + "50"), 1u);
    EXPECT_EQ(log.count(line + "100"), 1u);
    EXPECT_EQ(first.getSendProgress(), 100u);
    // The last logged percentage is the class's: a new record at 100 logs nothing.
    CRcvCardUpgradeCPFrame second;
    second.calProgress(1.0f);
    EXPECT_EQ(log.count(line), 2u);
    EXPECT_EQ(second.getSendProgress(), 100u);
    // Another class keeps its own.
    CSaveRcvCardParamCPFrame save;
    save.calProgress(1.0f);
    EXPECT_EQ(log.count("CSaveRcvCardParamCPFrame/calProgress: progressInfo.eType = 2,"), 1u);
}
