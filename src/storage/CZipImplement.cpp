#include "storage/CZipImplement.h"

#include <QFileInfo>
#include <QString>

bool CZipImplement::FileExist(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    return info.exists() && info.isFile();
}
