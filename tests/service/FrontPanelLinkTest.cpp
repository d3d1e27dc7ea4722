// The front-panel thread's status frame and the key lock, as they reach the
// desktop link, over a fixture chassis.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "frames/fpga/ArmToFrontFrame.h"
#include "frames/fpga/CFpgaBoardInfoProcessor.h"
#include "frames/fpga/SeedReport.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/RecordBuilder.h"
#include "platform/FpgaLink.h"
#include "platform/Platform.h"
#include "service/ArmToFrontPanelOnTimeThread.h"
#include "service/CenterManager.h"
#include "service/ThreadManager.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
const std::string kAccount = "panel-operator";
const std::string kPassword = "Qx7-pane1-Secret";  // 16 bytes: fills its field

std::string hex(const uint8_t* data, size_t size)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0x0F];
    }
    return out;
}

std::vector<Bytes> frontPanelFrames(uint8_t first)
{
    std::vector<Bytes> frames;
    for (const auto& f : platform::desktop::FpgaLinkFrames()) {
        if (f.link == platform::EFpgaLink::FrontPanel && !f.bytes.empty() && f.bytes[0] == first) {
            frames.push_back(f.bytes);
        }
    }
    return frames;
}

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void removeBoards()
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    for (const auto& board : model->getSubBoardSimulators(0)) {
        if (board->GetSlot() != 0xF0 && board->GetSlot() != 0xF8) {
            model->DeleteSubBoardSimulator(static_cast<uint8_t>(board->GetSlot()), 0);
        }
    }
}

// The seed chassis (a back board with input slots 1 to 6 and output slots 7
// and 8, input board 17 in slot 1, fibre boards in slots 7 and 8) and a
// second input board in slot 2.
void buildChassis()
{
    removeBoards();
    tagSBoardHotPlug plug;
    CFpgaBoardInfoProcessor::parseFrame(seedReport("back_board_chassis"), plug);
    RecordBuilder input(440, 2, 17);
    input.u8(32, 1).port(0, 17, 0, 0x01 | (1 << 1)).u32(40 + 3, 2083333).u16(40 + 11, 1080).u16(40 + 13, 1920);
    tagSBoardInfo info = input.view();
    CDeviceSimulator::getInstance()->updateSubBoardSimulator(&info, plug);
}

}  // namespace

TEST(FrontPanelLink, StatusFrameOfAFixtureChassisAndTheKeyLock)
{
    const fs::path home = TestHome::path();
    const fs::path capture = home / "front-panel.pcapng";
    setenv("BEXON_FPGA_CAPTURE", capture.c_str(), 1);
    platform::desktop::ReopenFpgaCapture();
    {
        std::ofstream(home / "thermal") << "48125\n";
    }
    platform::desktop::SetThermalZoneFile((home / "thermal").string());

    LogCapture log;
    CCenterManager* center = CCenterManager::getInstance();
    ASSERT_NE(center->getThreadManager(), nullptr);
    center->getThreadManager()->init();
    CArmToFrontPanelOnTimeThread* thread = center->getThreadManager()->getrmToFrontPanelOnTimeThread();
    ASSERT_NE(thread, nullptr);

    buildChassis();
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    const auto savedGroups = helper.m_outputGroups;
    const uint8_t savedCurrent = helper.m_curOutputGroupIdx;
    helper.m_outputGroups = {std::make_shared<COutputGroup>(), std::make_shared<COutputGroup>()};
    helper.m_curOutputGroupIdx = 1;
    helper.m_outputGroups[0]->createNewLayerInfoToLayerVector(0);
    for (uint8_t layer = 0; layer < 3; ++layer) {
        helper.m_outputGroups[1]->createNewLayerInfoToLayerVector(layer);
    }

    // Backups: fibre 3 of the board in slot 8 and the second net port behind it.
    auto fibreBoard = CDeviceSimulator::getInstance()->getOutputBoardSimulator(8, 135, 1);
    ASSERT_NE(fibreBoard, nullptr);
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        for (COutputPortSimulator* port : board->getOutputPortSimulators()) {
            port->SetOutputPortBackup({0});
            for (COutputPortSimulator* net : port->getOutputPortSimulators()) {
                net->SetOutputPortBackup({0});
            }
        }
    }
    COutputPortSimulator* fibre3 = fibreBoard->getOutputPortSimulator(3);
    ASSERT_TRUE(fibre3 != nullptr && fibre3->getOutputPortSimulators().size() > 1);
    fibre3->SetOutputPortBackup({1});
    COutputPortSimulator* backupNet = fibre3->getOutputPortSimulators()[1];
    backupNet->SetOutputPortBackup({1});

    CSecurityData* security = helper.getSecurityData();
    security->SetDeviceLoginFlag(1);
    security->SetDeviceUserAccountPassword(reinterpret_cast<const uint8_t*>(kAccount.data()),
                                           static_cast<uint8_t>(kAccount.size()),
                                           reinterpret_cast<const uint8_t*>(kPassword.data()),
                                           static_cast<uint8_t>(kPassword.size()));
    const tagSDeviceUserAccountPassword login = security->GetDeviceUserAccountPassword();
    ASSERT_EQ(std::memcmp(login.password, kPassword.data(), kPassword.size()), 0);
    tagSDeviceName name;
    std::memcpy(name.name, "Hall B processor", 16);
    name.name[63] = 0x21;
    helper.getBasicData()->SetDeviceName(name);
    const int soc = helper.getRkChipTemperature();
    ASSERT_EQ(soc, 4812);

    // One frame of the running thread, as the front panel's link got it.
    platform::desktop::ClearFpgaLinkFrames();
    thread->Start();
    ASSERT_TRUE(eventwait::until([] { return !frontPanelFrames(0xF1).empty(); }));
    thread->Stop();
    const Bytes frame = frontPanelFrames(0xF1).front();
    const fs::path frameFile = home / "front-panel-frame";
    const fs::path walked = home / "front-panel-frame.json";
    std::ofstream(frameFile, std::ios::binary).write(reinterpret_cast<const char*>(frame.data()),
                                                     static_cast<std::streamsize>(frame.size()));
    const std::string command = "python3 " + std::string(BEXON_SOURCE_DIR) + "/tests/service/front_panel_walk.py '" +
                                frameFile.string() + "' '" + walked.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const nlohmann::json out = nlohmann::json::parse(fileText(walked));

    EXPECT_EQ(out["length"], frame.size());
    std::vector<int> codes;
    for (const auto& block : out["blocks"]) {
        codes.push_back(block[0]);
    }
    EXPECT_EQ(codes, (std::vector<int>{0x62, 0x63, 0x4A, 0x60, 0x67, 0x61, 0x66, 0x4B, 0x58, 0x59, 0x02, 0x46, 0x07,
                                       0x3D, 0xF0, 0x3F, 0xA0, 0xA1}));

    // The three fixed positions, then input slots 1 to 6 and output slots 7 and 8.
    using Position = std::vector<int>;  // board set, present, slot, board type
    const std::vector<Position> positions = out["positions"].get<std::vector<Position>>();
    const std::vector<Position> expected = {{1, 1, 0xF0, 0xF0}, {3, 0, 0xF8, 0xF8}, {2, 1, 0xF1, 0xF1},
                                            {4, 1, 1, 17},      {4, 1, 2, 17},      {4, 0, 3, 0},
                                            {4, 0, 4, 0},       {4, 0, 5, 0},       {4, 0, 6, 0},
                                            {5, 1, 7, 128},     {5, 1, 8, 135}};
    EXPECT_EQ(positions, expected);

    EXPECT_EQ(out["login"], hex(reinterpret_cast<const uint8_t*>(&login), sizeof(login)));
    EXPECT_EQ(out["name"], hex(name.name, sizeof(name.name)));
    EXPECT_EQ(out["soc"], soc);
    // Two fibre boards of four fibre ports with ten net ports each; three
    // layers in the group in use.
    const nlohmann::json& processor = out["processor"];
    EXPECT_EQ(processor["flags"].get<int>() & 0x1001, 0x1000 | (helper.GetOutputType() & 1));
    EXPECT_EQ(processor["max_layers"], helper.getMaxLayerCnt());
    EXPECT_EQ(processor["ports"], 80);
    EXPECT_EQ(processor["ports_again"], 80);
    EXPECT_EQ(processor["fibres"], 8);
    EXPECT_EQ(processor["ports_per_board"], 40);
    EXPECT_EQ(processor["groups"], 2);
    EXPECT_EQ(processor["group_layers"], 3);

    // Bit 1 of byte 10 is the backup flag, on exactly the two ports set.
    int fibreBackups = 0;
    for (const auto& record : out["fibres"]) {
        const bool backup = (record[3].get<int>() & 0x02) != 0;
        fibreBackups += backup ? 1 : 0;
        EXPECT_EQ(backup, record[0] == 8 && record[2] == 3) << record.dump();
    }
    EXPECT_EQ(fibreBackups, 1);
    EXPECT_EQ(out["fibres"].size(), 8u);  // four fibre ports on each board
    int netBackups = 0;
    for (const auto& record : out["netports"]) {
        const bool backup = (record[4].get<int>() & 0x02) != 0;
        netBackups += backup ? 1 : 0;
        EXPECT_EQ(backup, record[0] == 8 && record[3] == backupNet->GetPortIdx()) << record.dump();
        if (record[0] == 8 && record[3] == backupNet->GetPortIdx()) {
            EXPECT_EQ(record[2], 3);  // the fibre port above it
        }
    }
    EXPECT_EQ(netBackups, 1);

    // The key lock, both ways.
    CArmToFrontFrame0040::lockFrontPanel(true);
    CArmToFrontFrame0040::lockFrontPanel(false);
    ASSERT_TRUE(eventwait::until([] { return frontPanelFrames(0x40).size() >= 2; }));
    const auto locks = frontPanelFrames(0x40);
    EXPECT_EQ(locks[0], (Bytes{0x40, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(locks[1], (Bytes{0x40, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00}));

    // The password went to the panel only: no log line, and the capture,
    // which an FPGA frame opens, holds none of the panel's frames.
    platform::SFpgaLinkFrame fpga;
    fpga.link = platform::EFpgaLink::Lan;
    fpga.bytes.assign(64, 0x3C);
    platform::SendFpgaLinkFrame(fpga);
    EXPECT_EQ(log.count(kPassword), 0u);
    ASSERT_TRUE(fs::exists(capture));
    const std::string captured = fileText(capture);
    EXPECT_NE(captured.find(std::string(64, '\x3C')), std::string::npos);
    EXPECT_EQ(captured.find(kPassword), std::string::npos);

    helper.m_outputGroups = savedGroups;
    helper.m_curOutputGroupIdx = savedCurrent;
    security->SecurityDataInit();
    platform::desktop::SetThermalZoneFile("");
    unsetenv("BEXON_FPGA_CAPTURE");
    platform::desktop::ReopenFpgaCapture();
    removeBoards();
}
