#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

// Folder of the executable with a trailing "/", empty when started by bare name.
extern std::string g_appPathDir;

// Where the service keeps its files.
class CConfigure {
public:
    CConfigure();

    // The processor id: BEXON_PROCESSOR_ID when it is set (checked at start
    // by processorIdSetting), else one made for this run.
    static std::string getProcessorUuid();
    // Whether a BEXON_PROCESSOR_ID text is an id in its text form: 35
    // characters, upper-case hexadecimal digits in groups of 8, 4, 4 and 16
    // joined by hyphens, not the null id. Null or empty text: unset (true).
    static bool processorIdSetting(const char* text);
    // Host of the simulated processor's preview stream: BEXON_PREVIEW_HOST
    // when it holds an IPv4 address or a host name, else "127.0.0.1".
    static std::string getPreviewHost();
    // The host a setting text names, or the default when it names none.
    static std::string previewHostSetting(const char* text);
    // A byte-count setting: the whole decimal number in text, from least to
    // most; null or empty text gives the fallback, any other text logs an
    // error naming the setting and gives the fallback too.
    static uint64_t byteCountSetting(const char* name, const char* text, uint64_t fallback, uint64_t least,
                                     uint64_t most);
    static void ClearLocalData();
    static std::error_code CreateDirectorys(std::string path);

    // This run's data folder (removed at exit), made when missing.
    static std::string getRunDataDir();
    std::string getLogDir();
    std::string getProjectParamDirPath();
    std::string getProjectParamPath(const std::string& name, bool temp);
    std::vector<std::string> getBakProjectParamPath(const std::string& name);
    std::string GetAllBakProjectDirPath();
    std::string GetParamPacksDirPath();
    std::string GetParamPacksPath(const std::string& name);
    std::string GetParamPacksSubPath(const std::string& name);
    std::string GetCabParamFilePath(const std::string& pack, const std::string& name);
    std::string GetCabinetUpgradeFilePath(const std::string& pack, const std::string& name);
    std::string GetCabParamFirstPackFilePath();
    std::string GetCabLxyListPath(const std::string& pack, const std::string& name);
    std::string GetCabinetGamutFilePath();
    std::string getSaveParamPath();
    std::string getSaveParamPathBackup();
    std::string getSaveCoeffParamPath();
    std::string getSaveCoeffParamPathBackup();
    std::string GetProjectParamDirPathTmpfs();

    static std::string GetUpgradeDIR();
    static std::string getTestModeImagePath();
    static std::string getFramePictureDir();

private:
    // Documents folder + maker folders + processor id + sub, made when missing.
    static std::string dataFolder(const char* sub);

    std::string m_className;
};
