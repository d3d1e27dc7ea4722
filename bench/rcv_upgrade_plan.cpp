// Grouping and planning of a receiving-card upgrade over a wall of 80 ports
// x 128 cards in the device model, every card a target: cards of two
// receiver types, so two groups that each span all 80 ports. Cards per
// second.
#include <benchmark/benchmark.h>

#include "BenchHome.h"

#include <string>
#include <vector>

#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "upgrade/jobs/RcvCardMainUpgrade.h"

namespace {

constexpr int kPorts = 80;
constexpr int kCards = 128;

struct SWall {
    SWall()
    {
        device = CMiravoBase::getInstance()->getHelper()->getDeviceBase();
        device->ClearReceiverInfos();
        std::vector<SReceiverStatus> cards;
        for (int port = 0; port < kPorts; ++port) {
            SPortRcvIndexs target;
            target.iPortIndex = port;
            for (int r = 0; r < kCards; ++r) {
                SReceiverStatus card;
                card.mask.slot_number = 7 + port / 20;
                card.mask.board_type = 131;
                card.mask.port_index = port % 20;
                card.mask.global_port_index = port;
                card.rcv_index = r;
                card.rcv_type = 1 + (r & 1);
                card.serial_number = std::to_string(port * 1000 + r);
                card.manufacture_id = 0x12;
                card.product_family = 0x34;
                card.quenda_tv_sid = 9;
                for (int m = 0; m < 4; ++m) {
                    SDModuleInfo module;
                    module.valid = m == 3;
                    module.quendaTVSID = static_cast<int16_t>(m == 3 ? 5 : 0);
                    card.module_infos[m] = module;
                }
                card.upgrade_status.b_support_sel_part = true;
                cards.push_back(card);
                target.vecRcvIndexs.push_back(r);
            }
            targets.push_back(target);
        }
        device->AddReceiverInfos(cards);
    }

    CBenchHome home;
    CDeviceBase* device = nullptr;
    std::vector<SPortRcvIndexs> targets;
};

SWall& wall()
{
    static SWall instance;
    return instance;
}

void BM_GroupAndPlan(benchmark::State& state)
{
    SWall& w = wall();
    CRcvCardMainUpgrade job(w.targets, nullptr);
    size_t planned = 0;
    for (auto _ : state) {
        CRcvCardMainUpgrade::Groups groups;
        job.ReceiverUpgradeTypeClassify(groups);
        for (auto& [key, group] : groups) {
            SRcvGetUpgradeCmdData plan;
            job.getReceiverUpgradeInfo(key, group, plan);
            planned += plan.programInfos.size();
            benchmark::DoNotOptimize(plan.bBroadcast);
        }
    }
    if (planned != static_cast<size_t>(state.iterations()) * kPorts * kCards) {
        state.SkipWithError("not every card was planned");
    }
    state.SetItemsProcessed(state.iterations() * kPorts * kCards);
}
BENCHMARK(BM_GroupAndPlan)->Unit(benchmark::kMillisecond);

}  // namespace
