// Several readers and a writer on one object at a time; run under TSan or
// ASan. Each reader checks that it only ever sees whole states.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "core/MD5.h"
#include "core/ReadersAndWriter.h"
#include "device/CNetwork.h"
#include "device/CRcvStatusData.h"

namespace {

constexpr int kReaders = 4;
constexpr int kWrites = 300;

std::string Md5Of(const std::string& s) { return MD5(s).toStr(); }

TEST(HammerTest, NetworkPicturesUnderReadersAndAWriter)
{
    CNetwork net;
    const std::string a(1000, 'a'), b(3000, 'b');
    const std::string md5A = Md5Of(a), md5B = Md5Of(b);
    std::atomic<int> torn{0};
    const int overlapped = readersandwriter::run(
        kReaders,
        [&] {
            const std::string pic = net.GetFrameImageBuff(0);
            if (!(pic.empty() || pic == a || pic == b))
                ++torn;
            const std::string md5 = net.GetFrameImageMd5()[0];
            if (!(md5.empty() || md5 == md5A || md5 == md5B))
                ++torn;
            (void)net.GetShuttersync();
            (void)net.GetFrameImageLength(0);
            return static_cast<int>(pic.size());
        },
        [&](int i) {
            const std::string& pic = (i % 2) ? b : a;
            net.SetFrameMultiplexingImage(0, pic.data(), pic.size());
            SShuttersync s;
            s.eMode = i;
            net.SetShuttersync(s);
            if (i % 50 == 49)
                net.SetDefault();
        },
        kWrites);
    EXPECT_EQ(overlapped, kReaders) << "reads that never fell between writes prove nothing";
    EXPECT_EQ(torn.load(), 0);
}

TEST(HammerTest, ReceiverStoreUnderReadersAndAWriter)
{
    CRcvStatusData store;
    const SOutputMask port{1, 1, 0, 0};
    auto cards = [&](int count, int tag) {
        CRcvStatusData::RcvMap m;
        for (int i = 0; i < count; ++i) {
            SReceiverStatus r;
            r.mask = port;
            r.rcv_index = i;
            r.work_time = tag;
            m[i] = r;
        }
        return m;
    };
    std::atomic<int> torn{0};
    const int overlapped = readersandwriter::run(
        kReaders,
        [&] {
            CRcvStatusData::PortRcvMap all;
            store.GetAllReceiversInfo(all);
            int state = -1;
            for (const auto& [mask, m] : all) {
                if (!(m.empty() || m.size() == 3 || m.size() == 5))
                    ++torn;
                for (const auto& [index, card] : m) {
                    if (card.work_time != m.begin()->second.work_time || !(card.mask == mask))
                        ++torn;
                }
                if (mask == port)
                    state = m.empty() ? -1 : m.begin()->second.work_time;
            }
            SReceiverStatus one;
            store.GetReceiverInfo(0, 0, one);
            (void)store.GetSeamEnable();
            (void)store.IsParamIDExist(0);
            return state;
        },
        [&](int i) {
            auto m = cards((i % 2) ? 5 : 3, i);
            store.SetPortReceiversInfo(port, m);
            store.SetReceiverBeacon(port, 0, i % 2);
            store.SetSeamEnable(i % 3 == 0);
            if (i % 100 == 99)
                store.CreateSimulateData(port);
        },
        kWrites);
    EXPECT_EQ(overlapped, kReaders) << "reads that never fell between writes prove nothing";
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
