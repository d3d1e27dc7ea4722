#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ReadWriteLock.h"

// One output colour of the table, each channel 0.0 to 1.0.
struct S3DLUTPoint {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

// 3D LUT of the colour stage: settings and a 17 x 17 x 17 point table.
// Locks are taken settings first, table second.
class C3DLUT {
public:
    static constexpr int kPointCount = 17 * 17 * 17;

    C3DLUT() = default;

    // Clears the table in place.
    void SetDefault();
    bool Set3DLUTOnOff(bool on);
    bool Get3DLUTOnOff();
    // Exact comparison.
    bool SetStrength(double strength);
    double GetStrength();
    bool Set3DLUTFileName(std::string name);
    std::string Get3DLUTFileName();
    bool Set3DLUTTitle(std::string title);
    std::string Get3DLUTTitle();
    // points holds kPointCount entries.
    bool Set3DLUTData(const S3DLUTPoint* points);
    // A copy of the kPointCount points, taken under the locks: a writer
    // may change the table right after.
    std::vector<S3DLUTPoint> Get3DLUTData();

private:
    // Allocates the zero-filled table once.
    S3DLUTPoint* Table();

    CReadWriteLock m_tableLock;
    CReadWriteLock m_settingsLock;
    bool m_bOnOff = false;
    double m_dStrength = 100.0;
    std::string m_strFileName;
    std::string m_strTitle;
    std::once_flag m_tableOnce;
    std::unique_ptr<S3DLUTPoint[]> m_table;
};
