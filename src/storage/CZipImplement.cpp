#include "storage/CZipImplement.h"

#include <QFile>
#include <QString>

CZipImplement::CZipImplement() = default;

CZipImplement::~CZipImplement()
{
    // Every operation closes what it opened; this only guards a throw.
    if (IsZipHandleZ(m_hz))
        CloseZipZ(m_hz);
    else if (IsZipHandleU(m_hz))
        CloseZipU(m_hz);
}

bool CZipImplement::FileExist(const std::string& path)
{
    return !path.empty() && QFile::exists(QString::fromStdString(path));
}
