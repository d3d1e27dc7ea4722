#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/FrameRecorder.h"
#include "frames/output/TunnelChassis.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CardCommands.h"
#include "miravo/SyncAnswer.h"
#include "miravo/detect/DetectModel.h"
#include "storage/CMiravoAuxiliary.h"
#include "vprotocal/protobuf/ProjectOperate.CabinetLayout.pb.h"

namespace cabinet_requests_test {

namespace {

namespace cl = ProjectOperate::CabinetLayout;
namespace fs = std::filesystem;
using syncanswer::encoded;
using syncanswer::kNoAnswer;

// Library types: kKnown is used by A and B and has its file, kFresh has its
// file and no cabinet yet, kNoFile has none; kInUse is used by K only, its
// pack no longer in the library but its file still on disk.
constexpr uint32_t kKnown = 0x00A1B2C3;
constexpr uint32_t kFresh = 0x00000F0E;
constexpr uint32_t kNoFile = 0x00000B0B;
constexpr uint32_t kInUse = 0xC0DE0001;
constexpr uint32_t kNowhere = 305419896;
const SUUID kPack("5A5A5A5A-0000-1111-2222333344445555");
const SUUID kOldPack("6B6B6B6B-0000-1111-2222333344445555");
const SOutputMask kPort3{0, 0, 0, 3};

const char* const kA = "0123ABCD-0000-1111-2222333344440001";
const char* const kB = "0123ABCD-0000-1111-2222333344440002";
const char* const kK = "0123ABCD-0000-1111-2222333344440003";
const char* const kNew = "0123ABCD-0000-1111-2222333344440009";
const char* const kNew2 = "0123ABCD-0000-1111-222233334444000A";
const char* const kUnknown = "0123ABCD-0000-1111-22223333444400FF";
const char* const kLayer = "AAAA0000-0000-1111-2222333344440001";
const char* const kGroup = "BBBB0000-0000-1111-2222333344440001";

class CabinetRequests;

struct SCase {
    const char* name;
    uint8_t grand;
    std::function<std::string()> payload;
    int answer;
    std::function<void(CabinetRequests&)> check;
    std::function<void(CabinetRequests&)> before = nullptr;
};

void PrintTo(const SCase& c, std::ostream* os) { *os << c.name; }

std::string fileName(uint32_t type)
{
    char name[24];
    std::snprintf(name, sizeof(name), "%08x.rcvbp", type);
    return name;
}

class CabinetRequests : public ::testing::TestWithParam<SCase> {
public:
    void SetUp() override
    {
        TestHome::path();
        helper = CMiravoBase::getInstance()->getHelper();
        ASSERT_NE(helper, nullptr);
        device = helper->getDeviceBase();
        detectmodel::fillDefaults(*device);
        device->SetFailOverRole(0);
        device->DeleteAllCabinet(false);
        device->DeleteAllCabinetLibPack();
        device->ClearReceiverInfos();
        processor = device->GetProcessorID().ToString();
        fs::remove_all(CMiravoAuxiliary().GetSimulatorRootPath() + processor);

        // K is placed while its type is in the library, then the library loses it.
        addType(kInUse, kOldPack, true);
        place(kK, 4, 0, kInUse);
        device->DeleteAllCabinetLibPack();
        addType(kKnown, kPack, true);
        addType(kFresh, kPack, true);
        addType(kNoFile, kPack, false);

        std::vector<SReceiverStatus> cards;
        for (int i = 0; i < 2; ++i) {
            SReceiverStatus c;
            c.mask = kPort3;
            c.rcv_index = i;
            cards.push_back(c);
        }
        device->AddReceiverInfos(cards);
        device->SetReceiverTestPattern(kPort3, 0, 3, 60.0f);
        device->SetReceiverTestPattern(kPort3, 1, 3, 60.0f);
        place(kA, 3, 0, kKnown);
        place(kB, 3, 1, kKnown);
        sent.clear();
    }
    void TearDown() override
    {
        device->DeleteAllCabinet(false);
        device->DeleteAllCabinetLibPack();
        device->ClearReceiverInfos();
    }

    void addType(uint32_t type, const SUUID& pack, bool withFile)
    {
        SCabinetParam param;
        param.param_id = type;
        param.pack_id = pack;
        device->AddCabinetParam(param);
        if (withFile) {
            char digits[16];
            std::snprintf(digits, sizeof(digits), "%08x", type);
            const fs::path file = CMiravoAuxiliary().GetCabParamFilePath(processor, pack.ToString(), digits);
            fs::create_directories(file.parent_path());
            std::ofstream(file) << "params of " << digits;
        }
    }
    void place(const char* id, int port, int stringIndex, uint32_t type)
    {
        SCabinetInfo cabinet;
        cabinet.id = SUUID(id);
        cabinet.iPortIndex = port;
        cabinet.iStringIndex = stringIndex;
        cabinet.uParamType = type;
        device->AddNewCabinet(cabinet);
    }

    bool has(const char* id) { return device->GetCabinetInfo(SUUID(id)).id == SUUID(id); }
    SCabinetInfo cabinet(const char* id) { return device->GetCabinetInfo(SUUID(id)); }
    int pattern(int card)
    {
        SReceiverStatus status;
        EXPECT_TRUE(device->GetReceiverInfo(kPort3, card, status));
        return status.test_module_type;
    }
    fs::path projectCopy(uint32_t type)
    {
        return fs::path(CMiravoAuxiliary().GetRunParamTempPath(processor)) / fileName(type);
    }
    // The beacon commands queued, "slot/board type/port/card/on".
    std::vector<std::string> beaconCalls() const
    {
        return cardcommands::switches(sent.sent(), cardcommands::kBeaconFunction);
    }
    // The beacon-off command of a card of a flat port.
    static std::string offAt(uint16_t flat, int card)
    {
        const auto d = static_cast<uint8_t>(TransFlatPortIdx(flat));
        const auto board = CTunnelChassis::model()->getOutputBoardSimulator(d, 1);
        const auto net = CTunnelChassis::model()->getOutputPortSimulator(d, 1);
        if (board == nullptr || net == nullptr) {
            ADD_FAILURE() << "no port for " << flat;
            return {};
        }
        return std::to_string(board->GetSlotToFPGA()) + "/" + std::to_string(board->GetBoardType()) + "/" +
               std::to_string(net->GetPortIdxToFPGA()) + "/" + std::to_string(card) + "/0";
    }

    CTunnelChassis chassis;
    FrameRecorder sent;
    CMiravoHelper* helper = nullptr;
    CDeviceBase* device = nullptr;
    std::string processor;
};

void fill(cl::CAddNewCabinet& m, const char* id, uint32_t type, int x = 0)
{
    m.set_cabinet_id(id);
    m.set_port_index(5);
    m.set_string_index(2);
    m.set_zorder(7);
    m.set_layer_id(kLayer);
    m.set_group_id(kGroup);
    m.set_type_id(static_cast<int32_t>(type));
    m.set_position_x(x);
    m.set_position_y(20);
    m.set_width(64);
    m.set_height(32);
}

std::function<std::string()> add(const char* id, uint32_t type, int x = 10)
{
    return [=] { return encoded<cl::CAddNewCabinet>([&](auto& m) { fill(m, id, type, x); }); };
}

std::function<std::string()> multi(std::vector<std::pair<const char*, uint32_t>> entries)
{
    return [=] {
        return encoded<cl::CAddMultiCabinet>([&](auto& m) {
            int x = 0;
            for (const auto& [id, type] : entries) {
                fill(*m.add_cabinets_infos(), id, type, ++x);
            }
        });
    };
}

// The ids of a request, made when the request is: an overlong list is then
// not built in every process that lists the cases.
using Ids = std::function<std::vector<std::string>()>;

std::function<std::string()> removal(Ids ids)
{
    return [=] {
        return encoded<cl::CDeleteCabinet>([&](auto& m) {
            for (const auto& id : ids()) {
                m.add_cabinet_id(id);
            }
        });
    };
}

std::function<std::string()> removal(std::vector<std::string> ids)
{
    return removal(Ids([ids] { return ids; }));
}

std::function<std::string()> removeAndReindex(Ids ids, std::vector<std::pair<const char*, int>> indexes)
{
    return [=] {
        return encoded<cl::CDeleteAndSetLayout>([&](auto& m) {
            for (const auto& id : ids()) {
                m.add_delete_cabinet_id(id);
            }
            for (const auto& [id, index] : indexes) {
                auto* e = m.add_cabinet_string_indexs();
                e->set_cabinet_id(id);
                e->set_string_index(index);
            }
        });
    };
}

std::function<std::string()> removeAndReindex(std::vector<std::string> ids,
                                              std::vector<std::pair<const char*, int>> indexes)
{
    return removeAndReindex(Ids([ids] { return ids; }), std::move(indexes));
}

std::function<std::string()> raw(std::string bytes)
{
    return [=] { return bytes; };
}

// More entries than one list may hold, A first.
std::vector<std::string> overlong()
{
    std::vector<std::string> ids(CMiravoHelper::kMaxCabinetList + 1, kUnknown);
    ids.front() = kA;
    return ids;
}

void expectUntouched(CabinetRequests& t)
{
    EXPECT_EQ(t.device->GetCabinetCount(), 3);
    EXPECT_TRUE(t.has(kA));
    EXPECT_TRUE(t.has(kB));
    EXPECT_FALSE(t.has(kNew));
    EXPECT_FALSE(t.has(kNew2));
    EXPECT_EQ(t.cabinet(kB).iStringIndex, 1);
}

void expectGain(const SOverrideGain& g, bool on, double intensity, double red, double green, double blue)
{
    EXPECT_EQ(g.bEnable, on);
    EXPECT_DOUBLE_EQ(g.dIntensityGain, intensity);
    EXPECT_DOUBLE_EQ(g.dRedGain, red);
    EXPECT_DOUBLE_EQ(g.dGreenGain, green);
    EXPECT_DOUBLE_EQ(g.dBlueGain, blue);
}

const std::vector<SCase> kCases = {
    {"KnownTypeAddsAndCopiesItsFile", 1, add(kNew, kFresh), 1,
     [](CabinetRequests& t) {
         const SCabinetInfo c = t.cabinet(kNew);
         EXPECT_EQ(c.id, SUUID(kNew));
         EXPECT_EQ(c.iPortIndex, 5);
         EXPECT_EQ(c.iStringIndex, 2);
         EXPECT_EQ(c.iZOrder, 7);
         EXPECT_EQ(c.layerId, SUUID(kLayer));
         EXPECT_EQ(c.groupId, SUUID(kGroup));
         EXPECT_EQ(c.uParamType, kFresh);
         EXPECT_EQ(c.position.x, 10);
         EXPECT_EQ(c.position.y, 20);
         EXPECT_EQ(c.size.width, 64);
         EXPECT_EQ(c.size.height, 32);
         EXPECT_FALSE(c.bLock);
         expectGain(c.overrideGain, false, 100, 100, 100, 100);
         std::ifstream in(t.projectCopy(kFresh));
         EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "params of 00000f0e");
     }},
    {"MissingFileAnswersZero", 1, add(kNew, kNoFile), 0, expectUntouched},
    {"TypeFoundNowhereAnswersZero", 1, add(kNew, kNowhere), 0, expectUntouched},
    {"EmptyLibraryAnswersZero", 1, add(kNew, kNowhere), 0, expectUntouched,
     [](CabinetRequests& t) { t.device->DeleteAllCabinetLibPack(); }},
    {"TypeOnlyInUseAddsSingly", 1, add(kNew, kInUse), 1,
     [](CabinetRequests& t) { EXPECT_EQ(t.cabinet(kNew).uParamType, kInUse); }},
    {"TypeOnlyInUseFailsAMultiAdd", 12, multi({{kNew, kKnown}, {kNew2, kInUse}, {kUnknown, kFresh}}), 0,
     [](CabinetRequests& t) {
         expectUntouched(t);
         EXPECT_FALSE(t.has(kUnknown));
     }},
    {"UnknownTypeFailsAMultiAdd", 12, multi({{kNew, kKnown}, {kNew2, kNowhere}, {kUnknown, kFresh}}), 0,
     [](CabinetRequests& t) {
         expectUntouched(t);
         EXPECT_FALSE(t.has(kUnknown));
     }},
    {"MultiAddAddsInListOrder", 12, multi({{kNew, kKnown}, {kNew2, kFresh}, {kNew, kFresh}}), 1,
     [](CabinetRequests& t) {
         EXPECT_EQ(t.device->GetCabinetCount(), 5);
         EXPECT_EQ(t.cabinet(kNew).uParamType, kFresh);
         EXPECT_EQ(t.cabinet(kNew).position.x, 3);
         EXPECT_EQ(t.cabinet(kNew2).position.x, 2);
         EXPECT_TRUE(fs::exists(t.projectCopy(kFresh)));
     }},
    {"ExistingIdIsReplacedUnlockedWithGainOff", 1, add(kA, kKnown, 99), 1,
     [](CabinetRequests& t) {
         EXPECT_EQ(t.device->GetCabinetCount(), 3);
         EXPECT_FALSE(t.cabinet(kA).bLock);
         expectGain(t.cabinet(kA).overrideGain, false, 100, 100, 100, 100);
         EXPECT_EQ(t.cabinet(kA).position.x, 99);
     },
     [](CabinetRequests& t) {
         t.device->SetCabinetLockOnOff(SUUID(kA), true);
         t.device->SetCabinetOverrideGain(SUUID(kA), SOverrideGain{true, 50, 60, 70, 80});
     }},
    {"DeleteSwitchesBeaconsOffClearsPatternsThenRemoves", 2, removal({kA, kUnknown}), 1,
     [](CabinetRequests& t) {
         EXPECT_FALSE(t.has(kA));
         EXPECT_TRUE(t.has(kB));
         // A's card; the unknown id names none.
         EXPECT_EQ(t.beaconCalls(), (std::vector<std::string>{CabinetRequests::offAt(3, 0)}));
         EXPECT_EQ(t.pattern(0), 0);
         EXPECT_EQ(t.pattern(1), 3);
         EXPECT_TRUE(fs::exists(t.projectCopy(kKnown)));
     }},
    {"DeletingTheLastCabinetOfATypeRemovesItsCopy", 2, removal({kA, kB}), 1,
     [](CabinetRequests& t) {
         EXPECT_EQ(t.device->GetCabinetCount(), 1);
         EXPECT_FALSE(fs::exists(t.projectCopy(kKnown)));
         EXPECT_TRUE(fs::exists(t.projectCopy(kInUse)));
         EXPECT_EQ(t.pattern(1), 0);
     }},
    {"ReindexAfterRemovalSkipsTheRemovedCabinet", 13, removeAndReindex({kA}, {{kA, 5}, {kB, 7}}), 1,
     [](CabinetRequests& t) {
         EXPECT_FALSE(t.has(kA));
         EXPECT_EQ(t.device->GetCabinetCount(), 2);
         EXPECT_EQ(t.cabinet(kB).iStringIndex, 7);
         EXPECT_EQ(t.beaconCalls(), (std::vector<std::string>{CabinetRequests::offAt(3, 0)}));
     }},
    {"EmptyDeleteChangesNothing", 2, raw(""), 1, expectUntouched},
    {"EmptyMultiAddChangesNothing", 12, raw(""), 1, expectUntouched},
    {"MultiAddOfOnlyAnUnknownFieldChangesNothing", 12, raw(std::string("\x78\x01", 2)), 1, expectUntouched},
    {"OverlongDeleteChangesNothing", 2, removal(overlong), 0,
     [](CabinetRequests& t) {
         expectUntouched(t);
         EXPECT_TRUE(t.beaconCalls().empty());
         EXPECT_EQ(t.pattern(0), 3);
     }},
    {"OverlongRemovalListOfAReindexChangesNothing", 13, removeAndReindex(overlong, {{kB, 9}}), 0,
     [](CabinetRequests& t) {
         expectUntouched(t);
         EXPECT_TRUE(t.beaconCalls().empty());
     }},
    {"OverlongMultiAddAddsNone", 12,
     [] {
         return encoded<cl::CAddMultiCabinet>([](auto& m) {
             for (size_t i = 0; i <= CMiravoHelper::kMaxCabinetList; ++i) {
                 fill(*m.add_cabinets_infos(), kNew, kKnown);
             }
         });
     },
     0, expectUntouched},
    {"OverrideGainInHundredthsOfAPercent", 10,
     [] {
         return encoded<cl::CSetCabinetOverrideGain>([](auto& m) {
             m.add_cabinet_id(kA);
             m.add_cabinet_id(kB);
             m.add_cabinet_id(kUnknown);
             m.set_is_enable(true);
             m.set_intensity_gain(5000);
             m.set_red_gain(12050);
             m.set_green_gain(10000);
             m.set_blue_gain(1);
         });
     },
     1,
     [](CabinetRequests& t) {
         expectGain(t.cabinet(kA).overrideGain, true, 50.0, 120.5, 100.0, 0.01);
         expectGain(t.cabinet(kB).overrideGain, true, 50.0, 120.5, 100.0, 0.01);
         EXPECT_FALSE(t.has(kUnknown));
     }},
    {"ColorSpaceOfASetInUseLaterEntryWins", 11,
     [] {
         return encoded<cl::CSetUsedParamColorSpace>([](auto& m) {
             auto* first = m.add_used_param_space_infos();
             first->set_type_id(static_cast<int32_t>(kKnown));
             first->set_achievable_red_x(1);
             auto* second = m.add_used_param_space_infos();
             second->set_type_id(static_cast<int32_t>(kKnown));
             second->set_color_space(2);
             second->set_red_space(1);
             second->set_achievable_red_x(64000);
             second->set_achievable_red_y(33000);
             second->set_achievable_red_l(3308000);
             second->set_custom_blue_y(4600);
             second->set_white_space(3);
             second->set_achievable_white_x(31270);
             second->set_full_color(7);
             auto* other = m.add_used_param_space_infos();
             other->set_type_id(static_cast<int32_t>(kNoFile));
             other->set_achievable_red_x(50000);
         });
     },
     kNoAnswer,
     [](CabinetRequests& t) {
         SCabinetColorSpace s;
         s.red_x = -1;
         t.device->GetUsedParamColorspace(kKnown, s);
         EXPECT_EQ(s.selected_space, 2);
         EXPECT_EQ(s.red_space, 1);
         EXPECT_DOUBLE_EQ(s.red_x, 0.64);
         EXPECT_DOUBLE_EQ(s.red_y, 0.33);
         EXPECT_DOUBLE_EQ(s.red_luminance, 33.08);
         EXPECT_DOUBLE_EQ(s.blue_custom_y, 0.046);
         EXPECT_EQ(s.white_space, 3);
         EXPECT_DOUBLE_EQ(s.white_x, 0.3127);
         EXPECT_DOUBLE_EQ(s.full_color, 7.0);
         // Not in use: nothing is stored for it.
         EXPECT_EQ(t.device->GetUsedCabinetParamByID(kNoFile).pack_id, GetNULL_UUID());
     }},
    {"ZOrderOfOneCabinet", 3,
     [] {
         return encoded<cl::CSetCabinetZOrder>([](auto& m) {
             m.set_cabinet_id(kA);
             m.set_zorder(9);
         });
     },
     1, [](CabinetRequests& t) { EXPECT_EQ(t.cabinet(kA).iZOrder, 9); }},
    {"ZOrderOfAnUnknownCabinetChangesNothing", 3,
     [] {
         return encoded<cl::CSetCabinetZOrder>([](auto& m) {
             m.set_cabinet_id(kUnknown);
             m.set_zorder(9);
         });
     },
     1, expectUntouched},
    {"LayerOfEveryListedCabinet", 4,
     [] {
         return encoded<cl::CSetCabinetBelongLayer>([](auto& m) {
             m.add_cabinet_id(kA);
             m.add_cabinet_id(kB);
             m.set_layer_id(kLayer);
         });
     },
     1,
     [](CabinetRequests& t) {
         EXPECT_EQ(t.cabinet(kA).layerId, SUUID(kLayer));
         EXPECT_EQ(t.cabinet(kB).layerId, SUUID(kLayer));
         EXPECT_EQ(t.cabinet(kK).layerId, GetNULL_UUID());
     }},
    {"GroupOfEveryListedCabinet", 5,
     [] {
         return encoded<cl::CSetCabinetBelongGroup>([](auto& m) {
             m.add_cabinet_id(kB);
             m.set_group_id(kGroup);
         });
     },
     1,
     [](CabinetRequests& t) {
         EXPECT_EQ(t.cabinet(kB).groupId, SUUID(kGroup));
         EXPECT_EQ(t.cabinet(kA).groupId, GetNULL_UUID());
     }},
    {"ParamTypeAndSizeUnchecked", 6,
     [] {
         return encoded<cl::CSetCabinetParamType>([](auto& m) {
             m.add_cabinet_id(kA);
             m.add_cabinet_id(kB);
             m.set_type_id(static_cast<int32_t>(kNowhere));
             m.set_width(48);
             m.set_height(24);
         });
     },
     1,
     [](CabinetRequests& t) {
         for (const char* id : {kA, kB}) {
             EXPECT_EQ(t.cabinet(id).uParamType, kNowhere);
             EXPECT_EQ(t.cabinet(id).size.width, 48);
             EXPECT_EQ(t.cabinet(id).size.height, 24);
         }
     }},
    {"PositionsMoveEachCabinetWithoutAnswer", 7,
     [] {
         return encoded<cl::CSetCabinetPosition>([](auto& m) {
             for (auto [id, x] : {std::pair{kA, 5}, std::pair{kB, 7}, std::pair{kUnknown, 1}}) {
                 auto* p = m.add_cabinet_pos_infos();
                 p->set_cabinet_id(id);
                 p->set_position_x(x);
                 p->set_position_y(-x);
             }
         });
     },
     kNoAnswer,
     [](CabinetRequests& t) {
         EXPECT_EQ(t.cabinet(kA).position.x, 5);
         EXPECT_EQ(t.cabinet(kA).position.y, -5);
         EXPECT_EQ(t.cabinet(kB).position.x, 7);
         EXPECT_FALSE(t.has(kUnknown));
     }},
    {"StringIndexesInOrder", 8,
     [] {
         return encoded<cl::CSetCabinetStringIndex>([](auto& m) {
             for (auto [id, index] : {std::pair{kA, 4}, std::pair{kB, 6}, std::pair{kA, -1}}) {
                 auto* e = m.add_cabinet_string_indexs();
                 e->set_cabinet_id(id);
                 e->set_string_index(index);
             }
         });
     },
     1,
     [](CabinetRequests& t) {
         EXPECT_EQ(t.cabinet(kA).iStringIndex, -1);
         EXPECT_EQ(t.cabinet(kB).iStringIndex, 6);
     }},
    {"LockOfEveryListedCabinet", 9,
     [] {
         return encoded<cl::CSetCabinetLocked>([](auto& m) {
             m.add_cabinet_id(kA);
             m.add_cabinet_id(kB);
             m.set_is_locked(true);
         });
     },
     1,
     [](CabinetRequests& t) {
         EXPECT_TRUE(t.cabinet(kA).bLock);
         EXPECT_TRUE(t.cabinet(kB).bLock);
         EXPECT_FALSE(t.cabinet(kK).bLock);
     }},
    {"GrandFrameZeroAnswersZero", 0, add(kNew, kFresh), 0, expectUntouched},
    {"GrandFrameFourteenAnswersZero", 14, add(kNew, kFresh), 0, expectUntouched},
};

TEST_P(CabinetRequests, Row)
{
    const SCase& c = GetParam();
    if (c.before) {
        c.before(*this);
    }
    EXPECT_EQ(syncanswer::opResult(15, c.grand, 0xA3, c.payload()), c.answer);
    c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Cabinets, CabinetRequests, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace cabinet_requests_test
