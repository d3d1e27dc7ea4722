#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// A store kept as one JSON document in two files written in turn. Each file
// carries a save counter ("countfile"."count_num", 0: unusable); a save
// replaces the file with the older counter, a load takes the valid file with
// the larger one. Saves and loads of one store must not overlap.
class CSaveBase {
public:
    virtual std::string getParamPath() = 0;
    virtual std::string getParamPathBackup() = 0;

    // Counts the save and stores the counter as countfile's "count_num".
    void SaveCountFile(nlohmann::json& countfile);
    // The document's counter; 0 when it has none.
    static uint32_t LoadCountFile(const nlohmann::json& doc);
    // Writes the document compactly over the file with the older counter
    // (replaced whole, so a failed save leaves it as it was); the next save
    // goes to the other file whatever happened. True when written.
    bool SelectFileToSave(const nlohmann::json& doc);
    // Repairs an empty or missing file from the other, then gives the valid
    // document with the larger counter; null when there is none.
    void SelectFileToLoad(nlohmann::json& doc);

    // The compact text a document is saved as; invalid UTF-8 in its strings
    // is written as U+FFFD.
    static std::string Serialise(const nlohmann::json& doc);

protected:
    CSaveBase() = default;
    ~CSaveBase() = default;

    uint32_t m_saveCount1 = 0;
    uint32_t m_saveCount2 = 0;
    uint32_t m_saveCount = 0;
};

// The basic parameters of the hardware model's device-wide data: current
// project id, network setting, processor name, function flags.
class CSaveParam : public CSaveBase {
public:
    static CSaveParam* getInstance();

    std::string getParamPath() override;
    std::string getParamPathBackup() override;

    // Saves the current values; true when the file was written (a failure is
    // logged and changes nothing stored).
    bool SaveParam();
    // Loads the newer valid file into the hardware model; true when a
    // document with parameters was found.
    bool LoadParam();

private:
    CSaveParam() = default;
};

// The receiving-card model's colour-space conversion coefficients and PQ
// gains.
class CSaveColorSpaceConversionCoeff : public CSaveBase {
public:
    static CSaveColorSpaceConversionCoeff* getInstance();

    std::string getParamPath() override;
    std::string getParamPathBackup() override;

    // Saves the current values; true when the file was written.
    bool SaveParam();
    // Loads the newer valid file into the receiving-card model; true when a
    // document was found.
    bool LoadParam();

private:
    CSaveColorSpaceConversionCoeff() = default;
};
