#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Commands of the debug console.
class CRDCParam {
public:
    enum RDC_CMD_MODE {
        RDC_CMD_TEST = 0,
        RDC_CMD_HELP = 2,
        RDC_CMD_RSIM = 3,
        RDC_CMD_INFO = 4,
        RDC_CMD_DETECT = 5,
        RDC_CMD_UPGRADE = 6,
        RDC_CMD_FP = 7,
    };

    std::string process(int argc, char** argv);
    void rSim(const std::string& name);
    void upgrade(const std::string& item);
    void fpControl(const std::string& cmd);
    static int64_t loadBin(const std::string& path, uint8_t*& buffer);

    bool infoOutput() const { return m_infoOutput; }
    static std::string helpText();

private:
    bool m_infoOutput = false;
};

// Debug console: splits a line into words and runs it.
class CRDCManager {
public:
    static CRDCManager* getInstance();

    std::string process(char* line);
    void outputMessage(const std::string&) {}
    CRDCParam* param() { return m_param.get(); }

private:
    CRDCManager() : m_param(std::make_unique<CRDCParam>()) {}
    std::unique_ptr<CRDCParam> m_param;
};
