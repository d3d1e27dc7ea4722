#include "device/CProjectBakOptMethod1.h"

CProjectBakOptMethod1::CProjectBakOptMethod1(CDeviceBase*)
{
}

bool CProjectBakOptMethod1::UpdateProjectBakFile(const SUUID&, const EArm_BakPrjOptType&)
{
    return false;
}
