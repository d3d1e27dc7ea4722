#pragma once

#include <string>

// Path builder of the simulator folder tree. Every part that names a file
// or folder must be a single path component; a path built from an empty
// part, "." or "..", or a part holding "/", "\\" or NUL is the empty text.
class CMiravoAuxiliary {
public:
    CMiravoAuxiliary();
    ~CMiravoAuxiliary();

    // Documents folder + "/Vantrel/Miravo/Simulators/Processor/".
    std::string GetSimulatorRootPath();
    // Root + processor id + "/Projects/ProjectCabParams" (no trailing "/").
    std::string GetRunParamTempPath(std::string processorId);
    // Root + processor id + "/ParamPacks/" + pack + "/CabinetPackage/" + name + ".rcvbp".
    std::string GetCabParamFilePath(std::string processorId, std::string packId, std::string name);

    // True when the text can stand as one path component.
    static bool IsSafePathPart(const std::string& part);
};
