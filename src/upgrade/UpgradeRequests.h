#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/frameWrapper.h"
#include "upgrade/CKestinFwUnpack.h"

// What the upgrade requests of the desktop application ask of the running
// upgrade manager (published with currentinstance).
class IUpgradeRequests {
public:
    virtual ~IUpgradeRequests() = default;
    // The kind of the next upgrade: 0 firmware programs, 1 front-panel font,
    // 2 logo, 3 system image.
    virtual void setUpgradeType(int type) = 0;
    // Upgrades by the stored type from the file at path.
    virtual void upgrade(const std::string& path, const std::vector<SRkUpgradeProcessor>& targets,
                         std::shared_ptr<_stFrameWrapper> request) = 0;
    // True while a running upgrade job writes to the front panel.
    virtual bool isFontPanelUpgrading() const = 0;
};
