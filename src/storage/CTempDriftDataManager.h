#pragma once

#include <string>
#include <vector>

#include "hardware/RcvCardRecords.h"

// Reads and writes a cabinet parameter's temperature-drift table (".ctda"):
// root "TemperatureDriftDataConfig", one "TemperatureDriftData" per entry.
class CTempDriftDataManager {
public:
    CTempDriftDataManager() = default;
    ~CTempDriftDataManager() = default;

    // Appends the file's entries to the list; false, the list unchanged,
    // when the file cannot be parsed or has another root.
    bool LoadDataFromFile(std::string path, std::vector<STemperatureDriftData>& entries);
    // Writes the list to path (replaced whole); false when the document
    // cannot be made or written.
    bool ExportDataToFile(std::string path, const std::vector<STemperatureDriftData>& entries);
};
