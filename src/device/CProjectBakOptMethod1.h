#pragma once

#include "device/CAbstractProjectBak.h"

class CDeviceBase;

// The backup strategy in use: it backs nothing up.
class CProjectBakOptMethod1 final : public CAbstractProjectBak {
public:
    explicit CProjectBakOptMethod1(CDeviceBase* device);
    bool UpdateProjectBakFile(const SUUID& projectId, const EArm_BakPrjOptType& type) override;
};
