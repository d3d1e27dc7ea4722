#include "upgrade/UpgradeLinks.h"

#include <atomic>

namespace upgradelinks {

namespace {
std::atomic<IUpgradeLinks*> g_links{nullptr};
}

void install(IUpgradeLinks* links) { g_links = links; }

IUpgradeLinks* installed() { return g_links.load(); }

std::vector<std::shared_ptr<IFwBoard>> presentBoards()
{
    IUpgradeLinks* links = g_links.load();
    return links != nullptr ? links->presentBoards() : std::vector<std::shared_ptr<IFwBoard>>{};
}

std::shared_ptr<IFwBoard> presentBoard(uint16_t slot, uint8_t boardType)
{
    IUpgradeLinks* links = g_links.load();
    return links != nullptr ? links->presentBoard(slot, boardType) : nullptr;
}

void pushTaskProgress(const SFwTaskProgress& progress)
{
    if (IUpgradeLinks* links = g_links.load()) {
        links->pushTaskProgress(progress);
    }
}

void setUpgradeStatus(int slot, const SFwUpgradeRecord& record)
{
    if (IUpgradeLinks* links = g_links.load()) {
        links->setUpgradeStatus(slot, record);
    }
}

std::vector<uint8_t> upgradeProgressFrame(const std::string& payload)
{
    IUpgradeLinks* links = g_links.load();
    return links != nullptr ? links->upgradeProgressFrame(payload) : std::vector<uint8_t>{};
}

}  // namespace upgradelinks
