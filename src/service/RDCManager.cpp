#include "service/RDCManager.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include "frames/output/DetectRcvThread.h"
#include "service/CenterManager.h"
#include "service/DataManager.h"
#include "service/libevent.h"
#include "service/UpgradeManager.h"
#include "frames/fpga/ArmToFrontFrame.h"
#include "storage/CMiravoAuxiliary.h"

CRDCManager* CRDCManager::getInstance()
{
    static CRDCManager instance;
    return &instance;
}

std::string CRDCManager::process(char* line)
{
    std::string copy = line != nullptr ? line : "";
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < copy.size()) {
        size_t end = copy.find(' ', pos);
        if (end == std::string::npos) {
            end = copy.size();
        }
        if (end > pos) {
            words.push_back(copy.substr(pos, end - pos));
        }
        pos = end + 1;
    }
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return m_param->process(static_cast<int>(words.size()), argv.data());
}

std::string CRDCParam::helpText()
{
    return "SYNOPSIS\n"
           "        rdc test <pattern> [-v]\n"
           "        rdc help [-v]\n"
           "        rdc rsim <rbin> [-v]\n"
           "        rdc info <info> [-v]\n"
           "        rdc detect <mode> [-v]\n"
           "        rdc upgrade <item> [-v]\n"
           "        rdc fp <cmd> [-v]\n"
           "\n"
           "OPTIONS\n"
           "        <pattern>   test pattern\n"
           "        <rbin>      receive card simulate\n"
           "        <info>      statics info on off\n"
           "        <mode>      detect mode\n"
           "        <item>      upgrade board\n"
           "        <cmd>       front panel control\n"
           "        -v, --version\n"
           "                    show version";
}

std::string CRDCParam::process(int argc, char** argv)
{
    int mode = RDC_CMD_HELP;
    int info = 0;
    std::string pattern, rbin, detectMode, item, cmd;

    CLI::App app{"", "rdc"};
    app.set_help_flag();
    app.require_subcommand(1, 1);
    struct Command {
        const char* word;
        int value;
        const char* label;
        std::string* text;
        const char* help;
    };
    const Command commands[] = {
        {"test", RDC_CMD_TEST, "pattern", &pattern, "test pattern"},
        {"rsim", RDC_CMD_RSIM, "rbin", &rbin, "receive card simulate"},
        {"detect", RDC_CMD_DETECT, "mode", &detectMode, "detect mode"},
        {"upgrade", RDC_CMD_UPGRADE, "item", &item, "upgrade board"},
        {"fp", RDC_CMD_FP, "cmd", &cmd, "front panel control"},
    };
    for (const auto& c : commands) {
        CLI::App* sub = app.add_subcommand(c.word);
        sub->set_help_flag();
        sub->add_option(c.label, *c.text, c.help)->required();
        int value = c.value;
        sub->parse_complete_callback([&mode, value] { mode = value; });
    }
    CLI::App* infoCmd = app.add_subcommand("info");
    infoCmd->set_help_flag();
    infoCmd->add_option("info", info, "statics info on off")->required();
    infoCmd->parse_complete_callback([&mode] { mode = RDC_CMD_INFO; });
    CLI::App* helpCmd = app.add_subcommand("help");
    helpCmd->set_help_flag();
    helpCmd->parse_complete_callback([&mode] { mode = RDC_CMD_HELP; });
    app.add_flag_callback("-v,--version", [] {
        std::fputs("version 1.0\n\n", stdout);
        std::fflush(stdout);
    }, "show version");

    std::string help = helpText();
    try {
        std::vector<std::string> args;
        for (int i = argc - 1; i >= 1; --i) {
            args.emplace_back(argv[i] != nullptr ? argv[i] : "");
        }
        app.parse(args);
    } catch (const CLI::ParseError&) {
        spdlog::info("rdc: param not valid");
        return help;
    }
    switch (mode) {
    case RDC_CMD_TEST:
        spdlog::info("rdc: test pattern{}", pattern);
        return {};
    case RDC_CMD_HELP:
        return help;
    case RDC_CMD_RSIM:
        rSim(rbin);
        return {};
    case RDC_CMD_INFO:
        m_infoOutput = info == 1;
        return "rdc info output changed";
    case RDC_CMD_DETECT:
    {
        CDetectRcvcardTest test;
        test.detect();
        return {};
    }
    case RDC_CMD_UPGRADE:
        upgrade(item);
        return {};
    case RDC_CMD_FP:
        fpControl(cmd);
        return {};
    default:
        return {};
    }
}

int64_t CRDCParam::loadBin(const std::string& path, uint8_t*& buffer)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        return 0;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0) {
        return 0;
    }
    auto* bytes = new uint8_t[static_cast<size_t>(size)]();
    buffer = bytes;
    in.read(reinterpret_cast<char*>(bytes), size);
    if (in.gcount() == size) {
        return static_cast<int64_t>(size);
    }
    return 0;
}

void CRDCParam::rSim(const std::string& name)
{
    spdlog::info("rdc: simmulator receive card binary data file {}", name);
    if (!CMiravoAuxiliary::IsSafePathPart(name)) {
        spdlog::info("rdc: file name must be one plain name inside ./test/, refused: \"{}\"", name);
        return;
    }
    uint8_t* buffer = nullptr;
    int64_t size = loadBin("./test/" + name, buffer);
    std::unique_ptr<uint8_t[]> owned(buffer);
    for (int64_t row = 0; row * 16 < size; ++row) {
        std::string text;
        char item[4];
        for (int64_t i = row * 16; i < size && i < row * 16 + 16; ++i) {
            std::snprintf(item, sizeof(item), " %02x", owned[static_cast<size_t>(i)]);
            text += item;
        }
        spdlog::debug(" 0x{:02x}: {}", row, text);
    }
    taSRawContextMac mac;
    CLibevent::getInstance()->getRawSocketRkMac(mac);
    if (size > 32 && std::memcmp(owned.get(), mac.bytes + 6, 6) == 0) {
        auto wrapper = std::make_shared<_stFrameWrapper>();
        uint16_t len = static_cast<uint16_t>((size - 32) % 65536);
        wrapper->setData(owned.get() + 32, len);
        wrapper->channelType = FrameChannelType_FTA_LAN;
        CCenterManager::getInstance()->getDataManager()->setInputFrame(wrapper);
    }
}

void CRDCParam::upgrade(const std::string& item)
{
    spdlog::info("rdc: upgrade {}", item);
    CUpgradeManager* manager = CCenterManager::getInstance()->getUpgradeManager();
    if (manager == nullptr) {
        return;
    }
    struct SBoardItem {
        const char* item;
        SRkUpgradeProcessor target;
    };
    static const SBoardItem boards[] = {
        {"main", {0, 0xF0, 0, 3, 0}},     {"front", {0xF8, 0xF8, 0, 2, 0}}, {"back", {0xF1, 0xF1, 0, 1, 0}},
        {"dp", {0xFFFF, 0x17, 0, 1, 0}}, {"5g", {0x19, 0x83, 0, 1, 0}},
    };
    if (item == "font") {
        manager->upgradeFont("./test/arial.bin", nullptr);
        return;
    }
    if (item == "logo") {
        manager->upgradeLogo("./test/Kestin3.bmp", nullptr);
        return;
    }
    for (const SBoardItem& board : boards) {
        if (item == board.item) {
            manager->upgradeFw("./test/Kestin.fw", {board.target}, nullptr);
            return;
        }
    }
}

void CRDCParam::fpControl(const std::string& cmd)
{
    static bool lock = true;
    spdlog::info("rdc: front panel control {}", cmd);
    if (cmd == "lock") {
        CArmToFrontFrame0040::lockFrontPanel(lock);
        lock = !lock;
    }
}
