#pragma once
// A chassis for the translator's per-request operations: two six-port
// input boards of type 0x21 (ports 0-2 on chip 0, 3-5 on chip 1) in slots
// 0x30 and 0x31, one net-port output board of type 131 in slot 7 with two
// net ports, output group 0 in use with layer 0 showing slot 0x30 port 0.
// A translator of its own on the test device model; what the builders queue.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/LogCapture.h"
#include "frames/fpga/InputPictureSupport.h"
#include "frames/output/CompositeFrame.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransDataConverter.h"

namespace translate {

class TranslateChassis : public InputPicture {
public:
    static constexpr uint8_t kShownSlot = 0x30;
    static constexpr uint8_t kOtherSlot = 0x31;

    // One token per queued item in order: a wrapper sent alone by its code
    // ("0x5c"), a batch by its composite type ("B7").
    std::string tokens() const
    {
        std::string out;
        for (const auto& q : m_route.inOrder()) {
            if (!out.empty()) {
                out += ' ';
            }
            out += q.wrapper != nullptr ? fmt::format("{:#04x}", payloadOf(q.wrapper).at(16))
                                        : fmt::format("B{}", static_cast<int>(q.frame->getCpFrameType()));
        }
        return out;
    }
    // The payloads of that code, alone or inside batches, in order.
    std::vector<Bytes> payloadsOf(uint8_t code) const
    {
        std::vector<Bytes> out;
        for (const auto& q : m_route.inOrder()) {
            Wrappers members = q.wrapper != nullptr ? Wrappers{q.wrapper} : q.frame->getFrameWrappers();
            for (const auto& w : members) {
                Bytes p = payloadOf(w);
                if (p.at(16) == code) {
                    out.push_back(std::move(p));
                }
            }
        }
        return out;
    }
    // Payloads of that code sent alone (not in a batch).
    std::vector<Bytes> aloneOf(uint8_t code) const
    {
        std::vector<Bytes> out;
        for (const auto& w : m_route.wrappers()) {
            Bytes p = payloadOf(w);
            if (p.at(16) == code) {
                out.push_back(std::move(p));
            }
        }
        return out;
    }
    bool nothingQueued() const { return m_route.inOrder().empty(); }

protected:
    void SetUp() override
    {
        InputPicture::SetUp();
        buildOutputBoards({{7, 1, 2, true}});
        model()->getMainBoardSimulator(0)->SetOutputType(0);
        group().DeleteLayerInfoInLayerVector(0xFF);
        tagSOGLayerInfoData layer;
        layer.video.slot = kShownSlot;
        layer.video.boardType = kType;
        layer.video.videoIdx = 0;
        group().createNewLayerInfoToLayerVector(layer, 0);
        CArmToFpgaFrame::m_bOtherSoftWareConnect = false;
        m_trans = std::make_unique<CMiravoTrans>(&device());
        clearSent();
    }
    void TearDown() override
    {
        m_trans.reset();
        group().DeleteLayerInfoInLayerVector(0xFF);
        CArmToFpgaFrame::m_bOtherSoftWareConnect = false;
        InputPicture::TearDown();
    }
    CMiravoTrans& trans() { return *m_trans; }

    std::unique_ptr<CMiravoTrans> m_trans;
};

}  // namespace translate
