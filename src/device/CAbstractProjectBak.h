#pragma once

#include <cstdint>

#include "core/ValueTypes.h"

// Kind of project backup operation; 1 follows an autosave.
enum EArm_BakPrjOptType : int32_t {
    EArm_BakPrjOptType_AutoSave = 1,
};

// Strategy for backing up project files.
class CAbstractProjectBak {
public:
    virtual ~CAbstractProjectBak() = default;
    virtual bool UpdateProjectBakFile(const SUUID& projectId, const EArm_BakPrjOptType& type) = 0;
};
