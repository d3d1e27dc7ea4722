#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

// A store kept as one JSON document in two files written in turn. Each file
// carries a save counter ("countfile"."count_num", 0: unusable); a save
// replaces the file with the older counter, a load takes the valid file with
// the larger one. Saves and loads of one store are serialised: a subclass
// saves through Save and loads through Load.
class CSaveBase {
public:
    virtual std::string getParamPath() = 0;
    virtual std::string getParamPathBackup() = 0;

    // The document's counter; 0 when it has none.
    static uint32_t LoadCountFile(const nlohmann::json& doc);

    // The compact text a document is saved as; invalid UTF-8 in its strings
    // is written as U+FFFD.
    static std::string Serialise(const nlohmann::json& doc);

protected:
    CSaveBase() = default;
    ~CSaveBase() = default;

    // One save while no other save or load of the store runs: build fills
    // a fresh document, which is counted and written. True when written.
    bool Save(const std::function<void(nlohmann::json& doc)>& build);
    // One load while no save of the store runs: the document of the newer
    // valid file, null when there is none.
    nlohmann::json Load();

    // The steps of Save and Load, run under the store's lock.
    // Counts the save and stores the counter as countfile's "count_num".
    void SaveCountFile(nlohmann::json& countfile);
    // Writes the document compactly over the file with the older counter
    // (replaced whole, so a failed save leaves it as it was); the next save
    // goes to the other file whatever happened. True when written.
    bool SelectFileToSave(const nlohmann::json& doc);
    // Repairs an empty or missing file from the other, then gives the valid
    // document with the larger counter; null when there is none.
    void SelectFileToLoad(nlohmann::json& doc);

    uint32_t m_saveCount1 = 0;
    uint32_t m_saveCount2 = 0;
    uint32_t m_saveCount = 0;

private:
    std::mutex m_storeMutex;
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
