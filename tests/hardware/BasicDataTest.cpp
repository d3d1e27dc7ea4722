/*
 * Exercises the setters and getters of CBasicData on objects created inside each test, covering
 * defaults, scaling, limits, factory reset and copying. Many setters return 1 for a change and 0
 * for an unchanged or refused value, with exceptions that the tests pin down. Group settings are
 * passed as raw bytes, which textEntries() and brightEntries() assemble and groups() reads back.
 * Network data comes from a simulated eth0 that a Lan object sets up, so it has to exist before
 * the constructor or BasicDataInit() reads the address.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "hardware/CBasicData.h"
#include "platform/Platform.h"

namespace {

// Lays the entries end to end, as the setters read them: a count and a pointer to packed structs.
// Text longer than the field is cut to fit, and shorter text leaves the rest of the field as the
// struct was constructed.
std::vector<uint8_t> textEntries(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& entries)
{
    std::vector<uint8_t> bytes;
    for (const auto& [group, text] : entries) {
        tagSNetportGroupText e;
        e.group = group;
        std::memcpy(e.text, text.data(), std::min(text.size(), sizeof(e.text)));
        const auto* p = reinterpret_cast<const uint8_t*>(&e);
        bytes.insert(bytes.end(), p, p + sizeof(e));
    }
    return bytes;
}

// The same layout for brightness entries. The caller must keep the vector alive while a setter
// uses its data().
std::vector<uint8_t> brightEntries(const std::vector<std::pair<uint16_t, uint16_t>>& entries)
{
    std::vector<uint8_t> bytes;
    for (const auto& [group, bright] : entries) {
        tagSNetportGroupBright e{group, bright};
        const auto* p = reinterpret_cast<const uint8_t*>(&e);
        bytes.insert(bytes.end(), p, p + sizeof(e));
    }
    return bytes;
}

// Returns a snapshot; after a setter call it has to be fetched again to see the change.
tagSNetportGroups groups(const CBasicData& basic)
{
    tagSNetportGroups g;
    basic.GetNetPortGroups(g);
    return g;
}

// The LAN interface for the life of the object: up with this address, or unreadable.
class Lan {
public:
    explicit Lan(std::array<uint8_t, 4> ip, bool readable = true)
    {
        if (readable) {
            platform::SInterfaceQuery q;
            q.flags = platform::kIfUp | platform::kIfRunning;
            q.ipv4 = ip;
            platform::desktop::SetInterface("eth0", q);
        } else {
            // With no eth0 to query, reading the address fails, which differs from an interface
            // that is up with a zero address.
            platform::desktop::RemoveInterface("eth0");
        }
    }
    // Runs even when a failed ASSERT leaves the test early, so the simulated interface doesn't
    // leak into the next test.
    ~Lan() { platform::desktop::Reset(); }
};

TEST(BasicData, FactoryDefaults)
{
    CBasicData basic;
    EXPECT_STREQ(reinterpret_cast<const char*>(basic.GetDeviceName().name), "Processor");
    tagSNetworkSetting net = basic.GetDeviceNetWork();
    EXPECT_EQ(+net.tcpPort, 1234);
    EXPECT_EQ(+net.dhcp, 0);
    tagSVsyncInfo vsync = basic.GetVsyncInfo();
    EXPECT_EQ(+vsync.mode, 2);
    // The default is 6000 as stored, with no scaling applied; only SetFrameInterval() divides by
    // the chosen factor.
    EXPECT_FLOAT_EQ(vsync.frameInterval, 6000.0f);
    EXPECT_EQ(+vsync.phase, 0u);
    EXPECT_EQ(basic.GetVpMiscellaneous(), 0x0001);
    EXPECT_EQ(basic.GetVpSupportFlag(), 0x085F5FA5u);
    EXPECT_EQ(basic.GetSupportFunction1Flag(), 0x10000080u);
    EXPECT_EQ(basic.GetVpBasicRealTimeChangeFlag(), 0x0010);
    tagSNetportGroups g = groups(basic);
    EXPECT_EQ(+g.enable, 0);
    for (const tagSNetportGroup& group : g.groups) {
        EXPECT_EQ(+group.brightness, 10000);
    }
    EXPECT_FLOAT_EQ(basic.GetGammaBirght(), 1.0f);
    const uint32_t ulb[12] = {4, 128, 33554432, 16384, 16384, 250, 1, 1, 1, 1, 1, 1};
    // Compares all twelve words at once, so a wrong default in any of them fails.
    EXPECT_EQ(std::memcmp(basic.getULbSupportFlag().words, ulb, sizeof(ulb)), 0);
    EXPECT_EQ(basic.getVirtualPixel(), 0u);
    EXPECT_TRUE(basic.GetCurrentProjectUUID().isEmpty());
    EXPECT_TRUE(basic.getUpgrade().empty());
}

TEST(BasicData, FrameIntervalGammaAndPendingInterval)
{
    CBasicData basic;
    // The way names the scale of the integer: 6000 / 100 is stored as 60.0, and reading multiplies
    // again, so the same field gives 6000, 60000 or 60.
    EXPECT_EQ(basic.SetFrameInterval(6000, ECalWay_100), 1);
    EXPECT_FLOAT_EQ(basic.GetVsyncInfo().frameInterval, 60.0f);
    EXPECT_EQ(basic.GetVsyncSrcFrameInterval(ECalWay_100), 6000);
    EXPECT_EQ(basic.GetVsyncSrcFrameInterval(ECalWay_1000), 60000);
    EXPECT_EQ(basic.GetVsyncSrcFrameInterval(ECalWay_None), 60);
    EXPECT_FLOAT_EQ(CBasicData::SetParamCalWay(5994, ECalWay_100), 59.94f);
    EXPECT_EQ(CBasicData::GetParamCalWay(59.94, ECalWay_1000), 59940);
    EXPECT_FLOAT_EQ(basic.GetVsyncInfo().frameInterval, 60.0f);  // conversions touch no field

    // A difference of 0.00005 counts as no change and leaves the old value, while 0.0002 is
    // stored. Small steps are measured against the stored value.
    EXPECT_EQ(basic.SetGammaBirght(1.00005f), 0);
    EXPECT_FLOAT_EQ(basic.GetGammaBirght(), 1.0f);
    EXPECT_EQ(basic.SetGammaBirght(1.0002f), 1);
    EXPECT_FLOAT_EQ(basic.GetGammaBirght(), 1.0002f);

    EXPECT_EQ(basic.SetSendToFpgaFrameInterval(1667), 1);
    EXPECT_EQ(basic.GetSendToFpgaFrameInterval(), 1667);
    // Reading the pending interval clears it, so the first reader gets 1667 and a second one gets
    // 0. A caller has to keep the value it fetched.
    EXPECT_EQ(basic.GetSendToFpgaFrameInterval(), 0);
    EXPECT_EQ(basic.SetVsyncPhase(7), 1);
    EXPECT_EQ(basic.SetVsyncPhase(7), 0);
}

// Intervals and values that fit no 64-bit count saturate it; NaN gives 0.
TEST(BasicData, FrameIntervalsOutOfRangeSaturate)
{
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // Each value takes two routes: straight through the static conversion, and through the object,
    // where it is held as a float. 1e16 * 1000 = 1e19 exceeds the 64-bit maximum of about 9.2e18
    // and saturates, while -60 * 1000 fits and must come out exact on both routes.
    const struct {
        double value;
        tagECalWay way;
        int64_t calculated;  // GetParamCalWay
        int64_t stored;      // the value stored unscaled, read back scaled
    } cases[] = {
        {kNan, ECalWay_1000, 0, 0},
        {kInf, ECalWay_100, kMax, kMax},
        {-kInf, ECalWay_100, kMin, kMin},
        {-60.0, ECalWay_1000, -60000, -60000},
        {1e16, ECalWay_1000, kMax, kMax},
        {-1e16, ECalWay_1000, kMin, kMin},
        {1e300, ECalWay_None, kMax, kMax},  // past the float range when stored
        {-1e300, ECalWay_None, kMin, kMin},
    };
    for (const auto& c : cases) {
        // Names the failing value, which the loop's line number alone would not reveal.
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CBasicData::GetParamCalWay(c.value, c.way), c.calculated);
        // A new object per case, so that a refused value can't be hidden by one stored earlier.
        CBasicData basic;
        basic.SetFrameInterval(c.value, ECalWay_None);
        EXPECT_EQ(basic.GetVsyncSrcFrameInterval(c.way), c.stored);
    }
}

TEST(BasicData, FrequencyMultiplicationFrames)
{
    CBasicData basic;
    // Frame indexes run from 0 to 9. Index 10 is refused by all three setters, and the byte
    // comparison with a default struct shows that nothing was written elsewhere either.
    EXPECT_EQ(basic.SetFreqMultContent(10, 3), 0);
    EXPECT_EQ(basic.SetFreqMultRGB(10, {1, 2, 3}), 0);
    EXPECT_EQ(basic.SetFreqMultCoordinate(10, {4, 5}), 0);
    const tagSFreqMultInfo zero;
    tagSFreqMultInfo info = basic.GetFreqMultInfo();
    EXPECT_EQ(std::memcmp(&info, &zero, sizeof(info)), 0);
    EXPECT_EQ(basic.SetFreqMultContent(9, 3), 1);
    EXPECT_EQ(basic.SetFreqMultContent(9, 3), 0);
    EXPECT_EQ(basic.SetFreqMultRGB(9, {1, 2, 3}), 1);
    EXPECT_EQ(basic.SetFreqMultCoordinate(9, {4, 5}), 1);
    EXPECT_EQ(basic.Enable3DFrameRemapping(1), 1);
    info = basic.GetFreqMultInfo();
    EXPECT_EQ(+info.content[9], 3);
    EXPECT_EQ(+info.rgb[9].b, 3);
    EXPECT_EQ(+info.coordinate[9].y, 5u);
    EXPECT_EQ(+info.frameRemapping3DEnable, 1);
}

TEST(BasicData, NetportGroups)
{
    CBasicData basic;
    // Entries are applied in order until the first bad index. Group 2 is stored, 16 ends the loop
    // and 4 is not reached, yet the call returns 1 because something changed.
    std::vector<uint8_t> bright = brightEntries({{2, 500}, {16, 600}, {4, 700}});
    EXPECT_EQ(basic.SetNetportGroupBright(3, bright.data()), 1);
    tagSNetportGroups g = groups(basic);
    EXPECT_EQ(+g.groups[2].brightness, 500);
    EXPECT_EQ(+g.groups[4].brightness, 10000);  // after the index past 15
    EXPECT_EQ(basic.SetNetportGroupBright(0, bright.data()), 0);
    // The count must be 1 to 16. The buffer holds only three entries, so 17 has to be refused
    // before they are read.
    EXPECT_EQ(basic.SetNetportGroupBright(17, bright.data()), 0);
    EXPECT_EQ(basic.SetNetportGroupBright(1, nullptr), 0);
    EXPECT_EQ(basic.SetNetportGroupBright(1, bright.data()), 0);  // unchanged

    // A name ends at its first zero byte: the three bytes after it are dropped and the stored
    // field is zero-filled. The change test compares the raw incoming 32 bytes, so setting the
    // same name again still reports 1.
    std::vector<uint8_t> name = textEntries({{1, {'A', 'B', 0, 0x55, 0x66, 0x77}}});
    EXPECT_EQ(basic.SetNetportGroupName(1, name.data()), 1);
    g = groups(basic);
    uint8_t expected[32] = {'A', 'B'};
    EXPECT_EQ(std::memcmp(g.groups[1].name, expected, 32), 0);
    EXPECT_EQ(basic.SetNetportGroupName(1, name.data()), 1);  // the 32 bytes still differ

    // Content is binary, unlike a name: the zero in the middle doesn't end it and the byte behind
    // it is kept. The stored bytes therefore equal the input, and a repeat returns 0.
    std::vector<uint8_t> content = textEntries({{3, {0xFF, 0, 0x01}}});
    EXPECT_EQ(basic.SetNetportGroupContent(1, content.data()), 1);
    EXPECT_EQ(basic.SetNetportGroupContent(1, content.data()), 0);
    EXPECT_EQ(+groups(basic).groups[3].content[2], 0x01);
    EXPECT_EQ(basic.EnableNetportGroup(1), 1);
    EXPECT_EQ(basic.EnableNetportGroup(1), 0);
}

TEST(BasicData, VideoFiles)
{
    CBasicData basic;
    uint32_t length = 99;
    uint8_t* buffer = nullptr;
    // A length of 0 for an unknown file reports success but creates no entry. The lookup then
    // fails and leaves the caller's variable at 99.
    EXPECT_EQ(basic.SetVideoFileLen(1, 0, 0), 1);
    EXPECT_EQ(basic.GetVideoFileLen(1, 0, length), 0);  // not created
    EXPECT_EQ(length, 99u);
    EXPECT_EQ(basic.SetVideoFileLen(1, 0, 100), 1);
    EXPECT_EQ(basic.GetVideoFileLen(1, 0, length), 1);
    EXPECT_EQ(length, 100u);
    EXPECT_EQ(basic.GetVideoFilePointer(1, 0, buffer), 1);
    ASSERT_NE(buffer, nullptr);
    // Writes the last of the 100 bytes, so a buffer allocated too small shows up under a memory
    // checker.
    buffer[99] = 1;
    // On an existing file a length of 0 keeps the entry with a null buffer, so lookups still
    // succeed. The pointer has to be fetched again after a length change.
    EXPECT_EQ(basic.SetVideoFileLen(1, 0, 0), 1);
    EXPECT_EQ(basic.GetVideoFileLen(1, 0, length), 1);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(basic.GetVideoFilePointer(1, 0, buffer), 1);
    EXPECT_EQ(buffer, nullptr);
    // Clearing removes the entries themselves, so the same lookup that succeeded with length 0 now
    // fails.
    basic.ClearVideoFileMap();
    EXPECT_EQ(basic.GetVideoFileLen(1, 0, length), 0);
}

TEST(BasicData, VirtualPixels)
{
    CBasicData basic;
    EXPECT_EQ(basic.SetVirtualPixelStatusAndMode(0, 0), 0);
    // Mode and status are checked separately: mode 9 is refused while status 1 is stored at bit
    // 16. The next call does the reverse, and both return 1.
    EXPECT_EQ(basic.SetVirtualPixelStatusAndMode(9, 1), 1);  // only the status is stored
    EXPECT_EQ(basic.getVirtualPixel(), 0x00010000u);
    EXPECT_EQ(basic.SetVirtualPixelStatusAndMode(2, 5), 1);  // only the mode
    EXPECT_EQ(basic.getVirtualPixel(), 0x00010002u);
    EXPECT_EQ(basic.SetVirtualPixelOffset(1, 0), 1);
    EXPECT_EQ(basic.SetVirtualPixelOffset(1, 0), 0);
    EXPECT_EQ(basic.SetVirtualPixelOffset(0, 1), 1);
    // The second pair replaces the first: the new offset shows as bit 20, nothing remains of the
    // earlier one, and mode and status are untouched.
    EXPECT_EQ(basic.getVirtualPixel(), 0x00110002u);
}

TEST(BasicData, FactoryResetKeepsWhatItMust)
{
    // Declared before the object because the constructor already reads the address, as the next
    // check shows.
    Lan lan({10, 1, 2, 3});
    CBasicData basic;
    EXPECT_EQ(+basic.GetDeviceNetWork().ip[3], 3);
    basic.SetBoundTcpPort(10001);
    basic.Set0DelayAndLowDealyFlag(1, 1);
    basic.setUDlSupport(0x55);
    basic.SetOutputFrameInterval(59.94f);
    tagSDeviceName name;
    std::memcpy(name.name, "Wall", 4);
    EXPECT_EQ(basic.SetDeviceName(name), 1);
    EXPECT_EQ(basic.SetDeviceName(name), 0);
    basic.SetVsync(0);
    basic.setMaxLayerCnt(9);
    basic.setUpgradeStatus(3, {1, 2, 3, 4, 50, 0});
    // The same key again replaces the entry, so progress reads 100 and not 50.
    basic.setUpgradeStatus(3, {1, 2, 3, 4, 100, 1});
    EXPECT_EQ(+basic.getUpgrade().at(3).progress, 100);
    basic.setGenLockFrameMulti(2);
    basic.SetGammaBirght(2.0f);
    // Host-supplied network values that the reset has to discard in favour of the LAN address and
    // the bound port.
    tagSNetworkSetting host = basic.GetDeviceNetWork();
    host.dhcp = 1;
    host.ip[0] = 192;
    host.tcpPort = 4321;
    basic.SetDeviceNetwork(host);

    basic.BasicDataInit(0);
    tagSNetworkSetting net = basic.GetDeviceNetWork();
    EXPECT_EQ(+net.tcpPort, 10001);  // the bound port, not 1234 nor the host's value
    EXPECT_EQ(+net.dhcp, 0);
    EXPECT_EQ(+net.ip[0], 10);
    const uint64_t support = basic.GetVpSupportFlag();
    // The two delay flags are bits 31 and 32. The second lies outside 32 bits, hence the ull
    // constants and the 64-bit variable.
    EXPECT_EQ(support, 0x085F5FA5u | (1ull << 31) | (1ull << 32));
    EXPECT_EQ(basic.getUDlSupporttFlag(), 0x55u);
    EXPECT_FLOAT_EQ(basic.GetVsyncInfo().outputFrameInterval, 59.94f);
    EXPECT_EQ(basic.GetDeviceName(), name);
    // From here on the values set above must be gone: vsync mode 0 is back to 2, the upgrade list
    // is empty, and the genlock multiplier and gamma have their defaults.
    EXPECT_EQ(+basic.GetVsyncInfo().mode, 2);
    EXPECT_EQ(+basic.getULbSupportFlag().words[0], 4u);
    EXPECT_TRUE(basic.getUpgrade().empty());
    EXPECT_EQ(basic.getGenLockFrameMulti(), 0);
    EXPECT_FLOAT_EQ(basic.GetGammaBirght(), 1.0f);
}

TEST(BasicData, UnreadableLanGivesZeroAddresses)
{
    CBasicData basic;
    {
        Lan lan({10, 1, 2, 3});
        basic.BasicDataInit(0);
        EXPECT_EQ(+basic.GetDeviceNetWork().ip[0], 10);
    }
    // The first Lan is confined to its block so that its destructor runs before this one removes
    // eth0; the other way round, its reset would undo the removal.
    Lan lan({}, false);
    basic.BasicDataInit(0);
    tagSNetworkSetting net = basic.GetDeviceNetWork();
    const uint8_t zero[4] = {};
    EXPECT_EQ(std::memcmp(net.ip, zero, 4), 0);
    EXPECT_EQ(std::memcmp(net.mask, zero, 4), 0);
    EXPECT_EQ(std::memcmp(net.gateway, zero, 4), 0);
    // No bound port was set here, so the reset falls back to the default port even though the
    // addresses are unreadable.
    EXPECT_EQ(+net.tcpPort, 1234);
}

TEST(BasicData, CopyLeavesFilesProjectDelayAndGamma)
{
    CBasicData a;
    a.SetVideoFileLen(1, 1, 10);
    SUUID project("01234567-89AB-CDEF-0123456789ABCDEF");
    a.SetCurrentProjectUUID(project);
    a.setAddtionVideoDelay(3);
    a.SetGammaBirght(2.0f);
    a.SetVsync(1);
    a.setUpgradeStatus(1, {});
    CBasicData b;
    // Assigns to an existing object, so fields the copy leaves out keep b's own values, here the
    // defaults.
    b = a;
    uint32_t length = 0;
    EXPECT_EQ(b.GetVideoFileLen(1, 1, length), 0);
    EXPECT_TRUE(b.GetCurrentProjectUUID().isEmpty());
    EXPECT_EQ(b.GetAdditonDelay(), 0);
    EXPECT_FLOAT_EQ(b.GetGammaBirght(), 1.0f);
    // 1 differs from the default mode 2, which proves that the vsync data was copied; the upgrade
    // entry below does the same for the list.
    EXPECT_EQ(+b.GetVsyncInfo().mode, 1);
    EXPECT_EQ(b.getUpgrade().size(), 1u);
}

} // namespace
