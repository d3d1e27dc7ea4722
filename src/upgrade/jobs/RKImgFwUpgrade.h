#pragma once

#include <string>

#include "upgrade/FwUpgradeBase.h"

// Hands a system image to the board's update service: the uploaded file is
// copied to "/mnt/sdcard/update.zip" (a temporary name, then a rename), made
// readable (0644), then "sync", "pm enable ..." and "am start ..." go to the
// board's shell through the platform layer. Result 0 once they have been
// sent, 2 without an upload or when the copy fails. It reports nothing.
class CRKImgFwUpgrade : public CFwUpgradeBase {
public:
    static constexpr const char* kImagePath = "/mnt/sdcard/update.zip";

    // Event type 2; path is the uploaded file.
    CRKImgFwUpgrade(std::string path, const tagSInterface& iface, CEventCreator* creator);
    ~CRKImgFwUpgrade() override = default;

    void upgrade() override;
    // Only logs.
    void lockIO(bool lock) override;

private:
    // Copies the upload to the image path; false when there is none or the
    // copy fails.
    bool stageImage() const;

    std::string m_name = "CRKImgFwUpgrade";
    std::string m_uploadPath;
};
