#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// The two alternating parameter files of one kind: each holds a JSON object
// with a "count"; the valid file with the larger count is the current one.
class CAlternatingParamFile {
public:
    // Reads both files; returns false when neither is valid.
    static bool ReadNewest(const std::string& first, const std::string& second, nlohmann::json& out);
};

// Store of the basic parameters (network setting, device name).
class CSaveParam {
public:
    static CSaveParam* getInstance();

    // Loads the newest valid basic-parameter file into the hardware model.
    bool LoadParam();

    // Saving the basic parameters: the current project id, network setting,
    // device name and function flags of the hardware model, as JSON in the
    // format LoadParam reads, to the older of the two files (written to a
    // temporary name, then renamed). False, with an error line, when the
    // file could not be written.
    bool SaveParam();

private:
    CSaveParam() = default;
    std::mutex m_mutex;
};

// Store of the colour-space conversion coefficients and PQ gains.
class CSaveColorSpaceConversionCoeff {
public:
    static CSaveColorSpaceConversionCoeff* getInstance();

    bool LoadParam();
    std::vector<double> GetCoeffs() const;
    std::vector<double> GetPqGains() const;

private:
    CSaveColorSpaceConversionCoeff() = default;
    mutable std::mutex m_mutex;
    std::vector<double> m_coeffs;
    std::vector<double> m_pqGains;
};
