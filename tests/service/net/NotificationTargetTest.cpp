// Which connection hears the notifications: of the valid connections of
// source 255, the one accepted first, whatever order their buffered
// connections lie in memory.
#include <gtest/gtest.h>

#include <event2/bufferevent.h>
#include <event2/event.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "service/libevent.h"

namespace notification_target_test {
namespace {

constexpr tagEInterfaceSource kDesktop = 255;

// Connections added to the loop's table in the reverse order of their
// buffered connections' addresses: the table's key order is the reverse of
// the accepts'.
class NotificationTarget : public ::testing::Test {
public:
    static constexpr size_t kConnections = 4;

    void SetUp() override
    {
        base = event_base_new();
        ASSERT_NE(base, nullptr);
        std::vector<bufferevent*> bevs;
        for (size_t i = 0; i <= kConnections; ++i) {
            bevs.push_back(bufferevent_socket_new(base, -1, 0));
            ASSERT_NE(bevs.back(), nullptr);
        }
        std::sort(bevs.begin(), bevs.end(), std::greater<>());
        // The lowest address is kept for a later accept.
        spare = bevs.back();
        bevs.pop_back();
        for (bufferevent* bev : bevs) {
            accept(bev);
        }
    }
    void TearDown() override
    {
        // Frees the contexts and their buffered connections.
        CLibevent::getInstance()->clearTcpClientContext();
        if (spare != nullptr) {
            bufferevent_free(spare);
        }
        if (base != nullptr) {
            event_base_free(base);
        }
    }
    void accept(bufferevent* bev)
    {
        auto* context = new tagSTcpClientContext;
        context->bev = bev;
        context->bValid = true;
        accepted.push_back(context);
        CLibevent::getInstance()->addTcpClientContext(context);
    }
    // The accept number (0 the first) of the connection, -1 for none.
    int acceptOf(bufferevent* bev) const
    {
        for (size_t i = 0; i < accepted.size(); ++i) {
            if (accepted[i]->bev == bev) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    event_base* base = nullptr;
    bufferevent* spare = nullptr;
    std::vector<tagSTcpClientContext*> accepted;
};

TEST_F(NotificationTarget, TheOldestValidDesktopConnectionHearsThemWhereverItLies)
{
    CLibevent* loop = CLibevent::getInstance();
    // The table's own order is the reverse of the accepts'.
    ASSERT_GT(accepted.front()->bev, accepted.back()->bev);
    ASSERT_EQ(acceptOf(loop->getTcpClientContextBev(kDesktop)), 0);

    // What happens to the connections, in turn, and which then hears.
    struct SCase {
        std::string what;
        std::function<void(NotificationTarget&)> change;
        int hears;
    };
    const std::vector<SCase> cases{
        {"the first turns to another source",
         [](NotificationTarget& t) { CLibevent::getInstance()->setTcpClientSource(t.accepted[0]->bev, 0); }, 1},
        {"the second turns invalid", [](NotificationTarget& t) { t.accepted[1]->bValid = false; }, 2},
        {"a newer one, first in memory, is accepted",
         [](NotificationTarget& t) {
             t.accept(t.spare);
             t.spare = nullptr;
         },
         2},
        {"the third leaves the table",
         [](NotificationTarget& t) { CLibevent::getInstance()->removeTcpClientContext(t.accepted[2]->bev); }, 3},
        {"the first is a desktop again",
         [](NotificationTarget& t) { CLibevent::getInstance()->setTcpClientSource(t.accepted[0]->bev, kDesktop); },
         0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.change(*this));
        EXPECT_EQ(acceptOf(loop->getTcpClientContextBev(kDesktop)), c.hears);
    }
    // Every connection of the source is still listed.
    EXPECT_EQ(loop->getAllTcpClientContextBev(kDesktop).size(), 3u);
}

TEST_F(NotificationTarget, NoValidConnectionOfTheSourceHearsNothing)
{
    for (tagSTcpClientContext* context : accepted) {
        context->bValid = false;
    }
    EXPECT_EQ(CLibevent::getInstance()->getTcpClientContextBev(kDesktop), nullptr);
}

}  // namespace
}  // namespace notification_target_test
