#pragma once

#include <cstdint>
#include <string>

// Path builder of the simulator folder tree. Every part that names a file
// or folder must be a single path component; a path built from an empty
// part, "." or "..", or a part holding "/", "\\" or NUL is the empty text.
class CMiravoAuxiliary {
public:
    CMiravoAuxiliary();
    ~CMiravoAuxiliary();

    // The user's documents folder (no trailing "/"), created when missing.
    std::string GetDocumentDirPath();
    // Whether the user's documents folder is there; creates nothing.
    static bool HasDocumentDir();
    // Documents folder + "/Vantrel/Miravo/Simulators/Processor/".
    std::string GetSimulatorRootPath();
    // Root + processor id + "/Projects/ProjectCabParams" (no trailing "/").
    std::string GetRunParamTempPath(std::string processorId);
    // Root + processor id + "/ParamPacks/" + pack + "/CabinetPackage/" + name + ".rcvbp".
    std::string GetCabParamFilePath(std::string processorId, std::string packId, std::string name);

    // Root + processor id + "/Projects/" + project + ".prjz" ("_temp.prjz"
    // when temp is set).
    std::string GetProjectDirPath(std::string processorId, std::string projectId, bool temp);
    // Root + processor id + "/ParamPacks/" + pack + ".cbp".
    std::string GetParamPacksPath(std::string processorId, std::string packId);
    // Root + processor id + "/ParamPacks/" + pack + "_sub.scbp".
    std::string GetParamPacksSubPath(std::string processorId, std::string packId);
    // The folder of the running executable, ending in "/" ("./" when the
    // service was started by bare name).
    std::string GetCurrentRunDirPath();
    // Root + processor id + "/ParamPacks/" + pack + "/CabinetPackage/" + name,
    // with ".hex" added when the name does not hold ".hex".
    std::string GetCabUpgradeFilePath(std::string processorId, std::string packId, std::string name);
    // Root + processor id + the uploaded upgrade file of a kind: 0 firmware
    // package, 1 front-panel font, 2 logo, 3 system image; -1 the kind last
    // asked for; any other kind the empty text (and is still remembered).
    std::string GetUpgradeFilePath(std::string processorId, int kind);
    // The platform's temporary folder.
    std::string GetTempDirPath();
    // Makes the sub-pack of a pack archive: its "CabinetPackage" files whose
    // path holds ".rcvcfg" or ".xml", at the top level of subPath. The
    // unpacked pack and the "_sub" folder beside it stay on disk.
    void CreateSubData(std::string packPath, std::string subPath);

private:
    // The kind of the last upgrade file named by a kind other than -1.
    int32_t m_upgradeFileType = 0;

public:

    // True when the text can stand as one path component.
    static bool IsSafePathPart(const std::string& part);

    // ---- project and pack ids ----
    // True for the id text form the service writes: 35 characters,
    // upper-case hex digits in groups 8-4-4-16 joined by "-".
    static bool IsIdText(const std::string& text);
    // Root + processor id + "/ParamPacks/" + pack + "/": the unpacked pack.
    std::string GetParamPacksRootPath(std::string processorId, std::string packId);
    // ---- end of project and pack ids ----
};
