#include "device/C3DLUT.h"

#include <cstring>

#include "device/StoreIfChanged.h"

S3DLUTPoint* C3DLUT::Table()
{
    std::call_once(m_tableOnce, [this] { m_table = std::make_unique<S3DLUTPoint[]>(kPointCount); });
    return m_table.get();
}

void C3DLUT::SetDefault()
{
    CWriteLocker settings(&m_settingsLock);
    CWriteLocker table(&m_tableLock);
    m_bOnOff = false;
    m_dStrength = 100.0;
    m_strFileName.clear();
    m_strTitle.clear();
    std::memset(static_cast<void*>(Table()), 0, sizeof(S3DLUTPoint) * kPointCount);
}

bool C3DLUT::Set3DLUTOnOff(bool on)
{
    CWriteLocker locker(&m_settingsLock);
    return StoreIfChanged(m_bOnOff, on);
}

bool C3DLUT::Get3DLUTOnOff()
{
    CReadLocker locker(&m_settingsLock);
    return m_bOnOff;
}

bool C3DLUT::SetStrength(double strength)
{
    CWriteLocker locker(&m_settingsLock);
    return StoreIfChanged(m_dStrength, strength);
}

double C3DLUT::GetStrength()
{
    CReadLocker locker(&m_settingsLock);
    return m_dStrength;
}

bool C3DLUT::Set3DLUTFileName(std::string name)
{
    CWriteLocker locker(&m_settingsLock);
    return StoreIfChanged(m_strFileName, name);
}

std::string C3DLUT::Get3DLUTFileName()
{
    CReadLocker locker(&m_settingsLock);
    return m_strFileName;
}

bool C3DLUT::Set3DLUTTitle(std::string title)
{
    CWriteLocker locker(&m_settingsLock);
    return StoreIfChanged(m_strTitle, title);
}

std::string C3DLUT::Get3DLUTTitle()
{
    CReadLocker locker(&m_settingsLock);
    return m_strTitle;
}

bool C3DLUT::Set3DLUTData(const S3DLUTPoint* points)
{
    if (points == nullptr)
        return false;
    CWriteLocker locker(&m_tableLock);
    S3DLUTPoint* table = Table();
    const size_t bytes = sizeof(S3DLUTPoint) * kPointCount;
    if (std::memcmp(table, points, bytes) == 0)
        return false;
    std::memcpy(static_cast<void*>(table), points, bytes);
    return true;
}

std::vector<S3DLUTPoint> C3DLUT::Get3DLUTData()
{
    CReadLocker settings(&m_settingsLock);
    CReadLocker table(&m_tableLock);
    const S3DLUTPoint* points = Table();
    return std::vector<S3DLUTPoint>(points, points + kPointCount);
}
