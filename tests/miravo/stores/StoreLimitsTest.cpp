#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "device/CDeviceBase.h"
#include "device/CHealthSetting.h"
#include "miravo/SignalMask.h"
#include "miravo/StoreLimits.h"
#include "miravo/inputcolor/InputColorFixture.h"
#include "storage/CMiravoAuxiliary.h"
#include "vprotocal/protobuf/ProjectOperate.CabinetLayout.pb.h"
#include "vprotocal/protobuf/ProjectOperate.HealthSet.pb.h"
#include "vprotocal/protobuf/ProjectOperate.SignalSplicing.pb.h"

namespace {

namespace cl = ProjectOperate::CabinetLayout;
namespace hs = ProjectOperate::HealthSet;
namespace ss = ProjectOperate::SignalSplicing;
namespace fs = std::filesystem;
using inputcolortest::device;
using syncanswer::encoded;

// The limits that are settings, lowered before the dispatcher's helper
// reads them at its construction.
constexpr size_t kLowLimit = 3;
const bool g_lowLimits = [] {
    for (const char* name :
         {"BEXON_MAX_CANVAS_LAYERS", "BEXON_MAX_GROUPS", "BEXON_MAX_CABINETS", "BEXON_MAX_EXPECTED_INPUTS"}) {
        setenv(name, "3", 1);
    }
    return true;
}();

// Key i of every store.
std::string id(int i)
{
    char text[40];
    std::snprintf(text, sizeof(text), "0123ABCD-0000-1111-22223333444400%02X", i);
    return text;
}

// A cabinet type in the library, with its parameter file.
constexpr uint32_t kType = 0x00A1B2C3;

void addCabinetType()
{
    CDeviceBase& d = device();
    const SUUID pack("5A5A5A5A-0000-1111-2222333344445555");
    SCabinetParam param;
    param.param_id = kType;
    param.pack_id = pack;
    d.AddCabinetParam(param);
    const fs::path file =
        CMiravoAuxiliary().GetCabParamFilePath(d.GetProcessorID().ToString(), pack.ToString(), "00a1b2c3");
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "params";
}

void fillCabinet(cl::CAddNewCabinet& m, int key, int value)
{
    m.set_cabinet_id(id(key));
    m.set_type_id(static_cast<int32_t>(kType));
    m.set_position_x(value);
}

std::vector<SInputInfo> expectedInputs()
{
    SHealthSetting health;
    device().GetHealthSetting(health);
    return health.lInputSignals;
}

// One store filled by one request: request(key, value) adds key i or updates
// it; count() is what the store holds, value(i) what key i holds (-1 when
// absent).
struct SStoreCase {
    const char* name;
    uint8_t sub;
    uint8_t grand;
    size_t limit;
    std::function<std::string(int, int)> request;
    std::function<size_t()> count;
    std::function<int(int)> value;
    // The answer to a new key past the limit, and the warning it logs.
    int refused;
    const char* warning;
    std::function<void()> before = nullptr;
};

void PrintTo(const SStoreCase& c, std::ostream* os) { *os << c.name; }

std::string signalLayer(int key, int value)
{
    return encoded<ss::CAddNewSignalLayer>([&](auto& m) {
        const SSignalMask mask = inputcolortest::heldMask();
        m.set_layer_id(id(key));
        m.set_slot_number(mask.slotNum);
        m.set_board_type(mask.boardType);
        m.set_signal_index(mask.sourceIndex);
        m.set_signal_type(mask.eSignalType);
        m.set_layer_z_order(value);
        m.set_layer_scaler_width(1920);
        m.set_layer_scaler_height(1080);
    });
}

int signalLayerZ(int key)
{
    return device().HoldsSignalLayer(SUUID(id(key))) ? device().GetSignalLayerZValue(SUUID(id(key))) : -1;
}

void processorLayers(int count)
{
    SProcessorSupportInfo info = device().GetSupportInfos();
    info.iMaxSignalLayerCount = count;
    device().SetSupportInfos(info);
}

const std::vector<SStoreCase> kStores = {
    {"signal layers, the processor's four", 18, 1, 4, signalLayer,
     [] { return static_cast<size_t>(device().GetSignalLayerCount()); }, signalLayerZ, 1,
     "AddNewSignalLayer signal layers: the limit of 4 is reached"},
    {"signal layers, a processor of two", 18, 1, 2, signalLayer,
     [] { return static_cast<size_t>(device().GetSignalLayerCount()); }, signalLayerZ, 1,
     "AddNewSignalLayer signal layers: the limit of 2 is reached", [] { processorLayers(2); }},
    {"canvas layers", 13, 1, kLowLimit,
     [](int key, int value) {
         return encoded<cl::CAddNewLayer>([&](auto& m) {
             m.set_layer_id(id(key));
             m.set_zorder(value);
         });
     },
     [] { return static_cast<size_t>(device().GetLayerCount()); },
     [](int key) {
         return device().HoldsLayer(SUUID(id(key))) ? device().GetLayerAllInfo(SUUID(id(key))).iZOrder : -1;
     },
     0, "AddNewLayer canvas layers: the limit of 3 is reached"},
    {"groups", 14, 1, kLowLimit,
     [](int key, int value) {
         return encoded<cl::CAddNewGroup>([&](auto& m) {
             m.set_group_id(id(key));
             m.set_position_x(value);
         });
     },
     [] { return static_cast<size_t>(device().GetGroupCount()); },
     [](int key) {
         return device().HoldsGroup(SUUID(id(key))) ? device().GetGroupInfo(SUUID(id(key))).position.x : -1;
     },
     0, "AddNewGroup groups: the limit of 3 is reached"},
    {"expected inputs", 19, 2, kLowLimit,
     [](int key, int value) {
         return encoded<hs::CSetInputSignalInfo>([&](auto& m) {
             m.set_slot_number(key);
             m.set_expect_width(value);
         });
     },
     [] { return expectedInputs().size(); },
     [](int key) {
         for (const SInputInfo& entry : expectedInputs()) {
             if (entry.sMask.slotNum == key) {
                 return entry.iExpectWidth;
             }
         }
         return -1;
     },
     0, "SetInputSignalInfo expected inputs: the limit of 3 is reached"},
    {"cabinets", 15, 1, kLowLimit,
     [](int key, int value) { return encoded<cl::CAddNewCabinet>([&](auto& m) { fillCabinet(m, key, value); }); },
     [] { return static_cast<size_t>(device().GetCabinetCount()); },
     [](int key) {
         return device().HoldsCabinet(SUUID(id(key))) ? device().GetCabinetInfo(SUUID(id(key))).position.x : -1;
     },
     0, "cabinets: the limit of 3 is reached", addCabinetType},
};

class StoreLimits : public ::testing::TestWithParam<SStoreCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_lowLimits);
        // The project's defaults (one canvas layer), the input held, a
        // processor of four signal layers.
        device().SetProjectDefault();
        device().DeleteAllCabinet(false);
        inputcolortest::holdInput();
        processorLayers(4);
        if (GetParam().before) {
            GetParam().before();
        }
    }
    void TearDown() override { processorLayers(4); }
};

// Filled to its limit the store takes no new key, with a warning line and
// the answer given; a key it holds still changes.
TEST_P(StoreLimits, NewKeyPastTheLimitIsNotStored)
{
    const SStoreCase& c = GetParam();
    int key = 0;
    while (c.count() < c.limit && key < 16) {
        ASSERT_EQ(inputcolortest::send(c.sub, c.grand, c.request(++key, 10)), 1) << "key " << key;
    }
    ASSERT_EQ(c.count(), c.limit);
    ASSERT_EQ(c.value(key), 10);

    LogCapture log;
    EXPECT_EQ(inputcolortest::send(c.sub, c.grand, c.request(key + 1, 10)), c.refused);
    EXPECT_EQ(c.count(), c.limit);
    EXPECT_EQ(c.value(key + 1), -1);
    EXPECT_EQ(log.count(c.warning), 1u);

    EXPECT_EQ(inputcolortest::send(c.sub, c.grand, c.request(key, 20)), 1);
    EXPECT_EQ(c.value(key), 20);
    EXPECT_EQ(c.count(), c.limit);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreLimits, ::testing::ValuesIn(kStores),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
                             }
                             return name;
                         });

std::string cabinetList(const std::vector<int>& keys)
{
    return encoded<cl::CAddMultiCabinet>([&](auto& m) {
        for (int key : keys) {
            fillCabinet(*m.add_cabinets_infos(), key, 30);
        }
    });
}

// A cabinet list is added whole or not at all: its new ids, each counted
// once, must fit.
TEST(StoreLimitsCabinetList, NewIdsMustFitTogether)
{
    device().DeleteAllCabinet(false);
    addCabinetType();
    ASSERT_EQ(inputcolortest::send(15, 12, cabinetList({1})), 1);
    LogCapture log;
    EXPECT_EQ(inputcolortest::send(15, 12, cabinetList({2, 3, 1, 4})), 0);
    EXPECT_EQ(device().GetCabinetCount(), 1);
    EXPECT_EQ(log.count("cabinets: the limit of 3 is reached"), 1u);
    // The refusal's one line names the operation and the limit.
    EXPECT_EQ(log.count("request (5,15,12) CAddMultiCabinet serial"), 1u);
    EXPECT_EQ(log.count("refused, op_result 0: the limit of 3 cabinets is reached"), 1u);
    EXPECT_EQ(inputcolortest::send(15, 12, cabinetList({2, 1, 3, 2})), 1);
    EXPECT_EQ(device().GetCabinetCount(), 3);
    EXPECT_EQ(device().GetCabinetInfo(SUUID(id(1))).position.x, 30);
}

// A limit setting takes a decimal count from 1 up; anything else keeps the
// default.
TEST(StoreLimitSetting, TakesOnlyACount)
{
    struct SText {
        const char* text;
        size_t expected;
    };
    for (const SText& t : std::vector<SText>{{nullptr, 7},
                                            {"", 7},
                                            {"1", 1},
                                            {"4096", 4096},
                                            {"1048576", 1048576},
                                            {"1048577", 7},
                                            {"0", 7},
                                            {"-3", 7},
                                            {" 3", 7},
                                            {"3x", 7},
                                            {"99999999999999999999999", 7}}) {
        SCOPED_TRACE(t.text == nullptr ? "unset" : t.text);
        EXPECT_EQ(SStoreLimits::Setting("BEXON_MAX_GROUPS", t.text, 7), t.expected);
    }
}

}  // namespace
