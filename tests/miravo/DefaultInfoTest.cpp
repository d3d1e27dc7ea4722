#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/configure.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "hardware/SimulatedHardware.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/RequestFrames.h"
#include "miravo/ShippedChassis.h"
#include "storage/CMiravoAuxiliary.h"

namespace default_info_test {

namespace fs = std::filesystem;

namespace {

const auto& g_defaultInfoHome = TestHome::path();

const char* const kProjectId = "E4F8FE5F-5188-4933-B6450699940B9F58";
const char* const kPackId = "0447F96E-6278-4F3B-909DDB9F345C0E8D";
const char* const kInstalling = "CMiravoHelper/CheckSimulatorFolder installing the simulator default data";

const fs::path kShipped = fs::path(BEXON_BINARY_DIR) / "SimulatorData";

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool haveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// A helper whose executable folder is the build folder with the shipped data.
class DefaultInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)g_defaultInfoHome;
        m_oldAppPath = g_appPathDir;
        g_appPathDir = std::string(BEXON_BINARY_DIR) + "/";
        m_helper = std::make_unique<CMiravoHelper>();
        m_device = m_helper->getDeviceBase();
        m_run = m_helper->GetSimulatorPath();
    }
    void TearDown() override
    {
        m_helper.reset();
        g_appPathDir = m_oldAppPath;
    }
    fs::path projectArchive() const { return fs::path(m_run) / "Projects" / (std::string(kProjectId) + ".prjz"); }
    fs::path packArchive() const { return fs::path(m_run) / "ParamPacks" / (std::string(kPackId) + ".cbp"); }
    fs::path subPack() const { return fs::path(m_run) / "ParamPacks" / (std::string(kPackId) + "_sub.scbp"); }

    std::string m_oldAppPath;
    std::unique_ptr<CMiravoHelper> m_helper;
    CDeviceBase* m_device = nullptr;
    std::string m_run;
};

// The helper's end removes its run folder, and creates no documents folder
// where none is left (a test program's HOME is gone by then).
TEST_F(DefaultInfoTest, EndRemovesTheRunFolderAndCreatesNoDocumentsFolder)
{
    const fs::path documents = fs::path(g_defaultInfoHome) / "Documents";
    fs::create_directories(fs::path(m_run) / "Projects");
    m_helper.reset();
    EXPECT_FALSE(fs::exists(m_run));
    EXPECT_TRUE(fs::is_directory(documents));

    m_helper = std::make_unique<CMiravoHelper>();
    fs::remove_all(documents);
    m_helper.reset();
    EXPECT_FALSE(fs::exists(documents));
}

TEST_F(DefaultInfoTest, FillsIdentityStatusAndCapabilities)
{
    m_helper->SetDefaultInfo();
    EXPECT_TRUE(m_helper->IsInit());
    // The shipped default project loads from its archive.
    EXPECT_TRUE(m_helper->IsProjectLoaded());
    // Its picture is a processor's out of its box.
    EXPECT_EQ(m_device->GetBrightness(), 1500);  // nits: the cabinets' maximum
    EXPECT_DOUBLE_EQ(m_device->GetGamma(), 2.2);
    EXPECT_EQ(m_device->GetColorTemperature(), 6500);
    EXPECT_EQ(m_device->GetLayerCount(), 1);
    EXPECT_EQ(m_device->GetProcessorMACAddr(), "00-00-00-00-00-00");
    EXPECT_EQ(m_device->GetProcessorName(), "Simulator");
    EXPECT_EQ(m_device->GetPreEchoViewAddress(), "rtsp://127.0.0.1:8000/preview/data");

    std::vector<SFirmwareInfo> firmware;
    m_device->GetFirmwareInfos(firmware);
    ASSERT_EQ(firmware.size(), 2u);
    SFirmwareInfo main{0, 240, 0, 0, 2, 1, 0, 9527, "", "", "", ""};
    SFirmwareInfo back{1, 241, 0, 0, 1, 1, 0, 0, "", "", "", ""};
    EXPECT_EQ(firmware[0], main);
    EXPECT_EQ(firmware[1], back);

    std::vector<SDeviceTemperature> temperatures;
    m_device->GetTemperatureInfo(temperatures);
    ASSERT_EQ(temperatures.size(), 2u);
    EXPECT_EQ(temperatures[0].iBoardType, 240);
    EXPECT_EQ(temperatures[0].iChipType, 2);
    EXPECT_DOUBLE_EQ(temperatures[0].dTemperature, 50.0);
    EXPECT_EQ(temperatures[1].iSlotNum, 1);
    EXPECT_EQ(temperatures[1].iBoardType, 241);
    EXPECT_DOUBLE_EQ(temperatures[1].dTemperature, 52.0);
    EXPECT_TRUE(temperatures[0].bValid && temperatures[1].bValid);

    std::map<SUUID, SProjectBasicInfo> projects;
    m_device->GetProjectBasicInfos(projects);
    ASSERT_EQ(projects.size(), 1u);
    const SProjectBasicInfo& project = projects.begin()->second;
    EXPECT_EQ(projects.begin()->first.ToString(), kProjectId);
    EXPECT_EQ(project.project_name, "123456");
    EXPECT_EQ(project.first_version, 1);
    EXPECT_EQ(project.second_version, 0);
    EXPECT_EQ(project.modify_time, (SDDateTime{2022, 7, 16, 10, 20, 20}));
    EXPECT_EQ(project.file_size, 5000);
    EXPECT_EQ(m_helper->GetCurrentProjectID(), kProjectId);

    const SNetworkControl network = m_device->GetNetworkControl();
    EXPECT_FALSE(network.bDHCP);
    EXPECT_EQ(network.uiIPAddress, 0x7F000001u);
    EXPECT_EQ(network.uiSubnetMask, 0xFFFFFF00u);
    EXPECT_EQ(network.uiDefaultGateway, 0x7F000001u);
    EXPECT_EQ(network.uiTcpPort, 0u);
    EXPECT_TRUE(m_device->GetCabinetBackLed());
    EXPECT_TRUE(m_device->GetOnlyRearIndicator());
    EXPECT_EQ(m_device->GetLogInfo().uiMaxDuration, 0u);
    EXPECT_EQ(m_device->GetLogInfo().uiMaxSize, 100u);

    const SProcessorSupportInfo support = m_device->GetSupportInfos();
    EXPECT_EQ(support.iMaxSignalLayerCount, 4);
    EXPECT_EQ(support.iMaxPresetCount, 128);
    EXPECT_EQ(support.iMaxCanvasWidth, 16384);
    EXPECT_EQ(support.iMaxCanvasHeight, 16384);
    EXPECT_EQ(support.iMaxCanvasPixelCount, 33554432);
    const std::vector<std::pair<const char*, bool>> flags = {
        {"HDR", support.bHDR},
        {"10bit", support.b10Bit},
        {"12bit", support.b12Bit},
        {"OSCM", support.bOSCM},
        {"Genlock", support.bGenlock},
        {"ColorMagic", support.bColorMagic},
        {"ColorCurve", support.bColorCurves},
        {"3DLUT", support.b3DLUT},
        {"ColorReplace", support.bColorReplace},
        {"ShutterSync", support.bShutterSync},
        {"LowLatency", support.bLowLatency},
        {"ImportImage", support.bImportImage},
        {"PhaseOffset", support.bPhaseOffset},
        {"Gamma", support.bGamma},
        {"Scaler", support.bScaler},
        {"3D", support.b3D},
        {"!Preview", !support.bPreview},
        {"!Echo", !support.bEcho},
        {"!Histogram", !support.bHistogram},
        {"!Vector", !support.bVector},
        {"!GrabImage", !support.bGrabImage},
        {"!VideoBackup", !support.bVideoBackup},
        {"!ExtraDelay", !support.bExtraDelay},
        {"!BlankNotLoad", !support.bBlankNotLoad},
        {"!OSD", !support.bOSD},
        {"!Fan", !support.bFan},
    };
    for (const auto& [name, holds] : flags) {
        EXPECT_TRUE(holds) << name;
    }
    EXPECT_EQ(support.iMaxExtraDelayCount, 3);

    std::vector<std::string> history;
    m_device->GetPrcLogs(history);
    const std::string registered = "[Info] Registered service: simulator://127.0.0.1\n";
    const std::vector<std::string> expected = {
        "[2023-01-01 09:01:00] " + registered,
        "[2023-01-01 09:01:01] [Info] Signal connection detected: HDMI\n",
        "[2023-01-01 09:01:02] [Info] Signal connection detected: DP\n",
        "[2023-02-01 09:02:00] " + registered,
        "[2023-03-01 09:03:00] " + registered,
        "[2023-04-01 09:04:00] " + registered,
        "[2023-05-01 09:05:00] " + registered,
        "[2023-06-01 09:06:00] " + registered,
    };
    EXPECT_EQ(history, expected);
}

// What the boards reported before the first detection stays: the table's
// firmware and temperatures stand in only for a model that holds none.
TEST_F(DefaultInfoTest, KeepsTheReportedFirmwareAndTemperatures)
{
    SFirmwareInfo board{7, 131, 0, 0, 1, 1, 3, 0, "", "", "", ""};
    std::vector<SFirmwareInfo> reported = {board};
    m_device->SetFirmwareInfos(reported);
    SDeviceTemperature reading;
    reading.iSlotNum = 7;
    reading.iBoardType = 131;
    reading.iChipType = 1;
    reading.bValid = 1;
    reading.dTemperature = 39.9;
    m_device->SetTemperatureInfo(std::vector<SDeviceTemperature>{reading});
    m_helper->SetDefaultInfo();

    std::vector<SFirmwareInfo> firmware;
    m_device->GetFirmwareInfos(firmware);
    EXPECT_EQ(firmware, reported);
    std::vector<SDeviceTemperature> temperatures;
    m_device->GetTemperatureInfo(temperatures);
    ASSERT_EQ(temperatures.size(), 1u);
    EXPECT_DOUBLE_EQ(temperatures[0].dTemperature, 39.9);
}

// The inputs, output ports and fibres are those of the reported chassis:
// an HDMI input board (type 17) in slot 1, its first port with a 1920 x
// 1080 60 Hz signal, and a net-port output board (type 131) in slot 7 with
// eight ports, the first two linked; each with the table's values.
TEST_F(DefaultInfoTest, FillsInputsPortsFibresAndCards)
{
    shippedchassis::applyShippedReport();
    m_helper->SetDefaultInfo();

    std::vector<SInputSignal> signals;
    m_device->GetInputSignalInfos(signals);
    ASSERT_EQ(signals.size(), 2u);
    for (size_t i = 0; i < signals.size(); ++i) {
        const SInputSignal& s = signals[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(s.mask, (SSignalMask{1, 17, 0, static_cast<int>(i), 1}));
        EXPECT_EQ(s.bConnected, i == 0);
        EXPECT_EQ(s.status.iWidth, i == 0 ? 1920 : 0);
        EXPECT_EQ(s.status.iHeight, i == 0 ? 1080 : 0);
        EXPECT_NEAR(s.status.dFrameRate, i == 0 ? 60.0 : 0.0, 1e-4);
        EXPECT_EQ(s.edidSupport, (SEDIDSupport{4096, 4096, 16777216}));
        EXPECT_EQ(s.edid, (SSignalEDID{1920, 1080, 60.0, 2, 0}));
        EXPECT_EQ(s.colorAdjust, (SColorAdjust{100, 100, 0, 100}));
        EXPECT_DOUBLE_EQ(s.colorSpace.greenTargetX, 0.170);
        // The board reports no target primaries: the table's stay.
        EXPECT_DOUBLE_EQ(s.status.hdrStatus.blueY, 0.051);
        EXPECT_DOUBLE_EQ(s.status.hdrStatus.whiteX, 0.3127);
        EXPECT_DOUBLE_EQ(s.colorSpace.colorTemperature, 6500.0);
        EXPECT_EQ(s.balance, (SBalance{8, 3, 3}));
        EXPECT_EQ(s.viewportRect, (SDRect{0, 0, 1920, 1080}));
        EXPECT_EQ(s.eViewportType, 3);
    }

    std::map<SOutputMask, SOutputPort> ports;
    m_device->GetAllPortInfo(ports);
    ASSERT_EQ(ports.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        SOutputPort port;
        ASSERT_TRUE(m_device->GetOutputPortInfo(SOutputMask{7, 131, 0, i}, port)) << i;
        EXPECT_EQ(port.bConnected, i < 2) << i;
        EXPECT_DOUBLE_EQ(port.dSpeed, 5.0);  // as the 5G board reports it
        EXPECT_EQ(port.color, (SColor{193, 203, 206, 255}));
        EXPECT_FALSE(port.bBackup);
        EXPECT_EQ(port.primaryMask, (SOutputMask{0, 0, 0, -1}));
        EXPECT_FALSE(port.bHasFixedBackup);
        EXPECT_EQ(port.fixedBackup.mask, (SOutputMask{0, 0, 0, -1}));
        EXPECT_DOUBLE_EQ(port.fixedBackup.dSpeed, 1.0);
    }

    std::map<SOutputMask, SOutputFiber> fibres;
    m_device->GetAllFiberInfo(fibres);
    EXPECT_TRUE(fibres.empty());

    // The cards are those of the default wall: twelve cabinets on each of
    // the two linked ports, one card each, as the simulated cards report
    // them.
    std::map<SOutputMask, std::map<int, SReceiverStatus>> byPort;
    m_device->GetAllReceiversInfo(byPort);
    size_t total = 0;
    for (const auto& [mask, cards] : byPort) {
        total += cards.size();
        EXPECT_EQ(cards.size(), mask.global_port_index < 2 ? 12u : 0u) << mask.global_port_index;
    }
    EXPECT_EQ(total, 24u);
    SReceiverStatus card;
    ASSERT_TRUE(m_device->GetReceiverInfo(SOutputMask{7, 131, 0, 1}, 11, card));
    EXPECT_EQ(card.rcv_index, 11);
    EXPECT_EQ(card.serial_number, "S07P01C000B");
    EXPECT_EQ(card.rcv_type, 0x23);
    EXPECT_EQ(card.manufacture_id, 27629);
    EXPECT_EQ(card.product_family, 2);
    EXPECT_EQ(card.max_brightness, 4000);
    EXPECT_EQ(card.fan_infos.at(0).speed, 4000);
    EXPECT_FLOAT_EQ(card.after_gamut.wb, 883.0f);
    EXPECT_EQ(card.module_infos.size(), 2u);
    EXPECT_FALSE(m_device->GetReceiverInfo(SOutputMask{7, 131, 0, 1}, 12, card));
}

// The shipped pack, read by the cabinet library, holds the simulator's two
// cabinet types with their receiving-card files; the default project a wall
// of them, whose chains the simulated hardware holds.
TEST_F(DefaultInfoTest, ThePackHoldsTwoCabinetTypesAndTheProjectAWallOfThem)
{
    shippedchassis::applyShippedReport();
    m_helper->SetDefaultInfo();
    struct SType {
        uint32_t id;
        int width, height, millimetresHigh, modulesDown;
        const char* name;
    };
    const std::map<uint32_t, SType> types = {{0x6BED0201, {0x6BED0201, 128, 128, 500, 2, "VT500 128x128"}},
                                             {0x6BED0202, {0x6BED0202, 128, 256, 1000, 4, "VT500T 128x256"}}};
    for (const auto& [id, type] : types) {
        SCOPED_TRACE(type.name);
        const SCabinetParam p = m_device->GetCabinetParamById(id);
        EXPECT_EQ(p.param_id, id);
        EXPECT_EQ(p.pack_id, SUUID(kPackId));
        EXPECT_EQ(p.param_name, type.name);
        EXPECT_EQ(p.company_name, "Vantrel");
        EXPECT_EQ(p.status, "Public");
        EXPECT_EQ(p.width, type.width);
        EXPECT_EQ(p.height, type.height);
        EXPECT_EQ(p.physical_width, 500);
        EXPECT_EQ(p.physical_height, type.millimetresHigh);
        EXPECT_EQ(p.module_cols, 2);
        EXPECT_EQ(p.module_rows, type.modulesDown);
        EXPECT_EQ(p.max_luminance, 1500);
        EXPECT_DOUBLE_EQ(p.brightness_efficiency, 85.0);
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%08x", id);
        const std::string file = CMiravoAuxiliary().GetCabParamFilePath(m_device->GetProcessorID().ToString(),
                                                                        kPackId, digits);
        EXPECT_EQ(fs::file_size(file), 64u) << file;
    }

    std::vector<SCanvasLayerInfo> layers;
    m_device->GetAllLayersInfo(layers);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].name, "Wall");
    std::vector<SGroupInfo> groups;
    m_device->GetAllGroupInfo(groups);
    EXPECT_EQ(groups.size(), 2u);
    EXPECT_EQ(m_device->GetCanvasSize(), (SSize{1024, 512}));
    std::vector<SCabinetInfo> cabinets;
    m_device->GetAllCabinetInfo(cabinets);
    ASSERT_EQ(cabinets.size(), 24u);
    std::map<int, std::set<int>> places;
    for (const SCabinetInfo& c : cabinets) {
        ASSERT_EQ(types.count(c.uParamType), 1u) << c.uParamType;
        EXPECT_EQ(c.size, (SSize{types.at(c.uParamType).width, types.at(c.uParamType).height}));
        EXPECT_EQ(c.layerId, layers[0].id);
        places[c.iPortIndex].insert(c.iStringIndex);
    }
    std::set<int> twelve;
    for (int i = 0; i < 12; ++i) {
        twelve.insert(i);
    }
    EXPECT_EQ(places, (std::map<int, std::set<int>>{{0, twelve}, {1, twelve}}));
    EXPECT_EQ(CSimulatedHardware::instance().chain(7, 0), 12);
    EXPECT_EQ(CSimulatedHardware::instance().chain(7, 1), 12);
}

TEST_F(DefaultInfoTest, InstallsTheShippedProjectAndPack)
{
    ASSERT_TRUE(fs::exists(kShipped / "123456.dodo"));
    m_helper->SetDefaultInfo();
    ASSERT_TRUE(fs::exists(projectArchive()));
    EXPECT_EQ(readAll(projectArchive()), readAll(kShipped / "123456.dodo"));
    ASSERT_TRUE(fs::exists(packArchive()));
    EXPECT_EQ(readAll(packArchive()), readAll(kShipped / "Miravo_Public.cbp"));
    ASSERT_TRUE(fs::exists(subPack()));
    const fs::path unpacked = fs::path(m_run) / "ParamPacks" / kPackId / "CabinetPackage";
    EXPECT_TRUE(fs::exists(unpacked / "manifest.xml"));

    if (!haveTool("unzip")) {
        GTEST_SKIP() << "unzip is not installed";
    }
    for (const fs::path& archive : {kShipped / "123456.dodo", kShipped / "Miravo_Public.cbp", subPack()}) {
        EXPECT_EQ(run("unzip -t '" + archive.string() + "'"), 0) << archive;
    }
    const fs::path listing = fs::path(g_defaultInfoHome) / "sub-listing.txt";
    ASSERT_EQ(std::system(("unzip -Z1 '" + subPack().string() + "' > '" + listing.string() + "'").c_str()), 0);
    std::istringstream names(readAll(listing));
    std::vector<std::string> entries;
    for (std::string name; std::getline(names, name);) {
        entries.push_back(name);
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"VT500-128.xml", "VT500T-128x256.xml", "manifest.xml",
                                                 "manufacturers.xml"}));
}

TEST_F(DefaultInfoTest, ShippedMembersAreWellFormed)
{
    if (!haveTool("unzip") || !haveTool("xmllint")) {
        GTEST_SKIP() << "unzip or xmllint is not installed";
    }
    const fs::path work = fs::path(g_defaultInfoHome) / "members";
    ASSERT_EQ(run("unzip -o '" + (kShipped / "123456.dodo").string() + "' -d '" + work.string() + "'"), 0);
    ASSERT_EQ(run("unzip -o '" + (kShipped / "Miravo_Public.cbp").string() + "' -d '" + work.string() + "'"), 0);
    // The project members are XML documents of several top-level elements,
    // so each is checked as the content of a wrapper element.
    for (const char* member : {"BasicInformation", "Functions", "CabinetLayout"}) {
        const fs::path wrapper = work / (std::string(member) + ".check.xml");
        std::ofstream(wrapper) << "<!DOCTYPE w [<!ENTITY m SYSTEM \"" << member << "\">]>\n<w>&m;</w>\n";
        EXPECT_EQ(run("xmllint --noout --noent '" + wrapper.string() + "'"), 0) << member;
    }
    const std::string basic = readAll(work / "BasicInformation");
    EXPECT_NE(basic.find(std::string("<ProjectID>") + kProjectId + "</ProjectID>"), std::string::npos);
    EXPECT_NE(basic.find("<ProcessorType>12</ProcessorType>"), std::string::npos);
    EXPECT_NE(basic.find("<ProjectName>123456</ProjectName>"), std::string::npos);
    EXPECT_EQ(run("xmllint --noout '" + (work / "CabinetPackage/manifest.xml").string() + "'"), 0);
    EXPECT_EQ(run("xmllint --noout '" + (work / "CabinetPackage/manufacturers.xml").string() + "'"), 0);
    const std::string manifest = readAll(work / "CabinetPackage/manifest.xml");
    EXPECT_NE(manifest.find(std::string("SourceUUID=\"{") + kPackId + "\""), std::string::npos);
    EXPECT_NE(manifest.find("FormatVersion=\"0\""), std::string::npos);
    EXPECT_NE(manifest.find("<FileList>"), std::string::npos);
}

TEST_F(DefaultInfoTest, CheckRunsOnceAndAgainWhenTheFolderIsGone)
{
    LogCapture log;
    m_helper->CheckSimulatorFolder();
    EXPECT_EQ(log.count(kInstalling), 1u);
    EXPECT_TRUE(fs::is_directory(m_run));

    // With the folder in place nothing is installed again.
    m_device->SetProcessorName("renamed");
    m_helper->CheckSimulatorFolder();
    EXPECT_EQ(log.count(kInstalling), 1u);
    EXPECT_EQ(m_device->GetProcessorName(), "renamed");

    fs::remove_all(m_run);
    m_device->SetProjectBasicInfos({});
    m_helper->CheckSimulatorFolder();
    EXPECT_EQ(log.count(kInstalling), 2u);
    EXPECT_EQ(m_device->GetProcessorName(), "Simulator");
    EXPECT_EQ(m_helper->GetCurrentProjectID(), kProjectId);
    std::map<SUUID, SProjectBasicInfo> projects;
    m_device->GetProjectBasicInfos(projects);
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects.begin()->second.project_name, "123456");
    EXPECT_EQ(readAll(projectArchive()), readAll(kShipped / "123456.dodo"));
    EXPECT_TRUE(fs::exists(packArchive()));
    EXPECT_TRUE(fs::exists(subPack()));
}

TEST_F(DefaultInfoTest, MissingShippedDataLeavesTheModelDefaults)
{
    g_appPathDir = (fs::path(g_defaultInfoHome) / "no-data").string() + "/";
    m_helper->SetDefaultInfo();
    EXPECT_EQ(m_device->GetProcessorName(), "Simulator");
    EXPECT_EQ(m_helper->GetCurrentProjectID(), kProjectId);
    EXPECT_FALSE(m_helper->IsProjectLoaded());
    EXPECT_FALSE(fs::exists(projectArchive()));
    EXPECT_FALSE(fs::exists(subPack()));
}

// A detection request of one pack, as the dispatcher's two paths take it.
std::vector<char> detectionPack(uint8_t sub)
{
    requestframes::SPack pack{1, sub, 0, 7};
    const std::vector<uint8_t> frame = requestframes::bytes(pack);
    return std::vector<char>(frame.begin() + 16, frame.end() - 1);
}

TEST(DefaultInfoDispatch, TwoDetectionsAtOnceInstallOnce)
{
    (void)g_defaultInfoHome;
    const std::string oldAppPath = g_appPathDir;
    g_appPathDir = std::string(BEXON_BINARY_DIR) + "/";
    CMiravoBase* base = CMiravoBase::getInstance();
    const std::string run = base->getHelper()->GetSimulatorPath();
    for (int round = 0; round < 3; ++round) {
        fs::remove_all(run);
        LogCapture log;
        std::vector<char> queued = detectionPack(1);
        std::vector<char> fast = detectionPack(2);
        std::thread worker([&] {
            SPackData data{queued.data(), static_cast<int>(queued.size())};
            EXPECT_FALSE(base->bufferReceived({&data}, nullptr).empty());
        });
        SPackData data{fast.data(), static_cast<int>(fast.size())};
        EXPECT_FALSE(base->preBufferReceived(&data, nullptr).empty());
        worker.join();
        EXPECT_EQ(log.count(kInstalling), 1u) << round;
        EXPECT_TRUE(fs::is_directory(run));
        EXPECT_EQ(base->getHelper()->getDeviceBase()->GetProcessorName(), "Simulator");
    }
    // Requests of other main frames leave the folder alone.
    fs::remove_all(run);
    const std::vector<uint8_t> frame = requestframes::bytes(requestframes::SPack{2, 1, 0, 8});
    std::vector<char> other(frame.begin() + 16, frame.end() - 1);
    LogCapture log;
    SPackData data{other.data(), static_cast<int>(other.size())};
    base->bufferReceived({&data}, nullptr);
    EXPECT_EQ(log.count(kInstalling), 0u);
    EXPECT_FALSE(fs::exists(run));
    g_appPathDir = oldAppPath;
}

}  // namespace

}  // namespace default_info_test
