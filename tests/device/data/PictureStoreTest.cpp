// The three picture stores: frame-multiplexing pictures, the custom test
// pattern picture and the background picture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "device/CNetwork.h"
#include "device/CTestPattern.h"
#include "device/CViewParam.h"

namespace {

// Digests taken with md5sum of the same bytes.
const char kMd5Empty[] = "d41d8cd98f00b204e9800998ecf8427e";
const char kMd5Abc[] = "900150983cd24fb0d6963f7d28e17f72";
const char kMd5AbNulCd[] = "5d622b3d4d8cc07754fd386e7f29326e";
const char kMd5AbNulCe[] = "c9d8e511795ec3cc6f630bd754181130";
const char kMd5Pattern7FFFFF[] = "3b2565941248f0c00a1c6be71beb97a5";

std::string Pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    return s;
}

// One picture store behind a common face.
struct Store {
    std::function<bool(const std::string&)> set;
    std::function<std::string()> md5;
    std::function<std::string()> bytes;  // the stored picture
    std::function<const char*()> pointer;
    std::function<void()> reset;
};

struct StoreCase {
    const char* name;
    std::function<Store()> make;
};

Store NetworkStore(int index)
{
    auto net = std::make_shared<CNetwork>();
    return Store{
        [net, index](const std::string& s) { return net->SetFrameMultiplexingImage(index, s.data(), s.size()); },
        [net, index] { return net->GetFrameImageMd5().at(static_cast<size_t>(index)); },
        [net, index] { return net->GetFrameImageBuff(index); },
        [net, index] { return net->GetFrameImage(index); },
        [net] { net->SetDefault(); },
    };
}

Store TestPatternStore()
{
    auto tp = std::make_shared<CTestPattern>();
    return Store{
        [tp](const std::string& s) { return tp->SetTestPatternPicture(s.data(), s.size()); },
        [tp] { return tp->GetTestPatternPictureMd5(); },
        [tp] { return tp->GetCustomPicture(); },
        [tp] { return tp->GetTestPatternPicture(); },
        [tp] { tp->SetDefault(false); },
    };
}

Store ViewStore()
{
    auto view = std::make_shared<CViewParam>();
    return Store{
        [view](const std::string& s) { return view->SetBackgroundPicInfo(s.data(), s.size()); },
        [view] { return view->GetBackgroundMd5(); },
        [view] {
            const char* p = view->GetBackgroundPictrue();
            return p ? std::string(p, view->GetBackgroundPicLength()) : std::string();
        },
        [view] { return view->GetBackgroundPictrue(); },
        [view] { view->SetDefault(); },
    };
}

class PictureStoreTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(PictureStoreTest, DigestsMatchMd5sumOfExactlyTheStoredBytes)
{
    Store store = GetParam().make();
    EXPECT_EQ(store.md5(), "");  // never set
    struct Step {
        std::string bytes;
        bool changed;
        const char* md5;
    };
    const Step steps[] = {
        {"abc", true, kMd5Abc},
        {"abc", false, kMd5Abc},
        {std::string("ab\0cd", 5), true, kMd5AbNulCd},
        {std::string("ab\0ce", 5), true, kMd5AbNulCe},  // differs only after the NUL
        {"abc", true, kMd5Abc},                         // shorter: stale bytes take no part
        {"", true, kMd5Empty},                          // zero bytes over a picture
        {"", false, kMd5Empty},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.bytes.size());
        EXPECT_EQ(store.set(step.bytes), step.changed);
        EXPECT_EQ(store.md5(), step.md5);
        EXPECT_EQ(store.bytes(), step.bytes);
    }
    store.reset();
    EXPECT_EQ(store.md5(), "");
    EXPECT_EQ(store.bytes(), "");
}

TEST_P(PictureStoreTest, SizeLimitHoldsAtTheBoundary)
{
    Store store = GetParam().make();
    const std::string largest = Pattern(0x7FFFFF);
    EXPECT_EQ(largest.size(), 8388607u);
    EXPECT_TRUE(store.set(largest));
    EXPECT_EQ(store.md5(), kMd5Pattern7FFFFF);
    EXPECT_EQ(store.bytes(), largest);

    const std::string tooLarge = Pattern(0x800000);
    EXPECT_EQ(tooLarge.size(), 8388608u);
    EXPECT_FALSE(store.set(tooLarge));
    EXPECT_EQ(store.md5(), kMd5Pattern7FFFFF);
    EXPECT_EQ(store.bytes(), largest);
}

TEST_P(PictureStoreTest, PointerStaysValidAfterReset)
{
    Store store = GetParam().make();
    ASSERT_TRUE(store.set("abc"));
    const char* p = store.pointer();
    ASSERT_NE(p, nullptr);
    store.reset();
    // The memory is still the object's; reading it must be safe (ASan).
    volatile char c = p[0];
    (void)c;
    ASSERT_TRUE(store.set("xyz"));
    EXPECT_EQ(store.pointer(), p);
}

INSTANTIATE_TEST_SUITE_P(Stores, PictureStoreTest,
                         ::testing::Values(StoreCase{"FrameImage0", [] { return NetworkStore(0); }},
                                           StoreCase{"FrameImage9", [] { return NetworkStore(9); }},
                                           StoreCase{"TestPattern", TestPatternStore},
                                           StoreCase{"Background", ViewStore}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameImageTest, IndexOutsideTheTenEntriesIsRefused)
{
    CNetwork net;
    for (int index : {-1, 10, 100}) {
        EXPECT_FALSE(net.SetFrameMultiplexingImage(index, "abc", 3)) << index;
    }
    const auto md5 = net.GetFrameImageMd5();
    ASSERT_EQ(md5.size(), 10u);
    for (const auto& m : md5)
        EXPECT_EQ(m, "");
    ASSERT_TRUE(net.SetFrameMultiplexingImage(3, "abc", 3));
    EXPECT_EQ(net.GetFrameImageMd5()[3], kMd5Abc);
    EXPECT_EQ(net.GetFrameImageLength(3), 3u);
    EXPECT_EQ(net.GetFrameImageLength(2), 0u);
}

TEST(TestPatternPictureTest, NoPictureUntilFirstStoredAndNoneAfterRelease)
{
    CTestPattern tp;
    EXPECT_EQ(tp.GetTestPatternPicture(), nullptr);
    EXPECT_FALSE(tp.SetTestPatternPicture(nullptr, 0x800000));
    EXPECT_EQ(tp.GetTestPatternPicture(), nullptr);
    // An empty picture over none reports no change but makes the buffer.
    EXPECT_FALSE(tp.SetTestPatternPicture("", 0));
    EXPECT_NE(tp.GetTestPatternPicture(), nullptr);
    EXPECT_EQ(tp.GetTestPatternPictureMd5(), "");
    ASSERT_TRUE(tp.SetTestPatternPicture("abc", 3));
    tp.Release();
    EXPECT_EQ(tp.GetTestPatternPicture(), nullptr);
    EXPECT_EQ(tp.GetTestPatternPictureLength(), 0u);
    EXPECT_EQ(tp.GetTestPatternPictureMd5(), "");
}

}  // namespace
