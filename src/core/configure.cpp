#include "core/configure.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QUuid>

#include <spdlog/spdlog.h>

#include "platform/Platform.h"

std::string g_appPathDir;
std::string prcUUID;

namespace {
std::mutex g_uuidMutex;

QString simulatorsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Vantrel/Miravo/SimulatorsPrcs/";
}
} // namespace

CConfigure::CConfigure() : m_className("CConfigure") {}

std::string CConfigure::getPreviewHost() { return previewHostSetting(std::getenv("BEXON_PREVIEW_HOST")); }

std::string CConfigure::previewHostSetting(const char* text)
{
    static const std::string kDefault = "127.0.0.1";
    if (text == nullptr || *text == '\0') {
        return kDefault;
    }
    const std::string host(text);
    // A host name or dotted address: letters, digits, '-' and '.', no empty label.
    bool valid = host.size() <= 253 && host.front() != '.' && host.back() != '.' && host.front() != '-' &&
                 host.find("..") == std::string::npos;
    for (char c : host) {
        valid = valid && (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.');
    }
    if (!valid) {
        spdlog::warn("CConfigure/previewHostSetting BEXON_PREVIEW_HOST is not a host name, {} taken", kDefault);
        return kDefault;
    }
    return host;
}

uint64_t CConfigure::byteCountSetting(const char* name, const char* text, uint64_t fallback, uint64_t least,
                                      uint64_t most)
{
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || value < least || value > most) {
        spdlog::error("{} \"{}\" is not a byte count from {} to {}, {} used", name, text, least, most, fallback);
        return fallback;
    }
    return value;
}

std::string CConfigure::getProcessorUuid()
{
    std::string id;
    {
        std::lock_guard<std::mutex> lock(g_uuidMutex);
        const char* fixed = std::getenv("BEXON_PROCESSOR_ID");
        if (prcUUID.empty() && fixed != nullptr && *fixed != '\0' && processorIdSetting(fixed)) {
            prcUUID = fixed;
        }
        if (prcUUID.empty()) {
            std::string text = QUuid::createUuid().toString().toUtf8().toStdString();
            text = text.substr(1, text.size() - 2);
            for (auto& c : text) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            prcUUID = text;
        }
        id = prcUUID;
    }
    spdlog::info("ProcessorUuid {}", id);
    return id;
}

bool CConfigure::processorIdSetting(const char* text)
{
    if (text == nullptr || *text == '\0') {
        return true;
    }
    const std::string id(text);
    if (id.size() != 35 || id == "00000000-0000-0000-0000000000000000") {
        return false;
    }
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        const bool hyphen = i == 8 || i == 13 || i == 18;
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

void CConfigure::ClearLocalData()
{
    std::string id;
    {
        std::lock_guard<std::mutex> lock(g_uuidMutex);
        id = prcUUID;
    }
    if (id.empty()) {
        return;
    }
    QDir dir(simulatorsFolder() + QString::fromStdString(id));
    if (dir.exists()) {
        dir.removeRecursively();
    }
}

std::error_code CConfigure::CreateDirectorys(std::string path)
{
    // Board folders live below the platform's board root.
    return platform::CreateBoardFolder(path);
}

std::string CConfigure::dataFolder(const char* sub)
{
    QString folder = simulatorsFolder() + QString::fromStdString(getProcessorUuid()) + sub;
    QDir dir(folder);
    if (!dir.exists()) {
        dir.mkpath(folder);
    }
    return folder.toUtf8().toStdString();
}

std::string CConfigure::getRunDataDir() { return dataFolder(""); }

std::string CConfigure::getLogDir() { return dataFolder("/logs"); }

std::string CConfigure::getProjectParamDirPath() { return dataFolder("/Projects"); }

std::string CConfigure::getProjectParamPath(const std::string& name, bool temp)
{
    return dataFolder("/Projects") + "/" + name + (temp ? "_temp.prjz" : ".prjz");
}

std::vector<std::string> CConfigure::getBakProjectParamPath(const std::string& name)
{
    std::string base = dataFolder("/Projects") + "/" + name;
    return {base + ".prjBak1_", base + ".prjBak2_"};
}

std::string CConfigure::GetAllBakProjectDirPath() { return dataFolder("/Projects") + "/"; }

std::string CConfigure::GetParamPacksDirPath() { return dataFolder("/ParamPacks"); }

std::string CConfigure::GetParamPacksPath(const std::string& name)
{
    return dataFolder("/ParamPacks") + "/" + name + ".cbp";
}

std::string CConfigure::GetParamPacksSubPath(const std::string& name)
{
    return dataFolder("/ParamPacks") + "/" + name + "_sub.scbp";
}

std::string CConfigure::GetCabParamFilePath(const std::string& pack, const std::string& name)
{
    return dataFolder("/ParamPacks") + "/" + pack + "/CabinetPackage/" + name + ".rcvbp";
}

std::string CConfigure::GetCabinetUpgradeFilePath(const std::string& pack, const std::string& name)
{
    std::string path = dataFolder("/ParamPacks") + "/" + pack + "/CabinetPackage/" + name;
    if (name.find(".hex") == std::string::npos) {
        path += ".hex";
    }
    return path;
}

std::string CConfigure::GetCabParamFirstPackFilePath()
{
    return dataFolder("/ParamPacks") + "/CabinetParamFirstPack.xml";
}

std::string CConfigure::GetCabLxyListPath(const std::string& pack, const std::string& name)
{
    return dataFolder("/ParamPacks") + "/" + pack + "/CabinetPackage/" + name + ".ctda";
}

std::string CConfigure::GetCabinetGamutFilePath() { return dataFolder("/ParamGamuts") + "/gamut"; }

std::string CConfigure::getSaveParamPath() { return dataFolder("/SaveParams") + "/param1"; }

std::string CConfigure::getSaveParamPathBackup() { return dataFolder("/SaveParams") + "/param2"; }

std::string CConfigure::getSaveCoeffParamPath() { return dataFolder("/SaveParams") + "/coeffParam1"; }

std::string CConfigure::getSaveCoeffParamPathBackup() { return dataFolder("/SaveParams") + "/coeffParam2"; }

std::string CConfigure::GetProjectParamDirPathTmpfs() { return dataFolder("/tmp/Projects"); }

std::string CConfigure::GetUpgradeDIR()
{
    std::string path = "/data/local/videoProcessor/update";
    CreateDirectorys(path);
    return path;
}

std::string CConfigure::getTestModeImagePath()
{
    std::string path = "/data/local/videoProcess/logo/testMode/";
    CreateDirectorys(path);
    return path;
}

std::string CConfigure::getFramePictureDir()
{
    std::string path = "/data/local/videoProcess/logo/framePicture/";
    CreateDirectorys(path);
    return path;
}
