// The colour-space matrices of the input ports, command 0x4a.
#include <gtest/gtest.h>

#include <filesystem>

#include "calc/ColorSpaceMatrix.h"
#include "calc/InputColorSpace.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "device/CProcessorKestin.h"
#include "frames/fpga/InputPictureSupport.h"

namespace {

// Reads two 0x4a payloads (kind 0, then kind 1, as hex) and checks the
// matrices: argv[3] names the gamut whose luma row kind 1 must carry.
const char* const kReader = R"PY(
import sys
def words(hexed):
    b = bytes.fromhex(hexed)
    assert len(b) == 76 and b[16] == 0x4a, 'not a 0x4a payload'
    w = [int.from_bytes(b[28 + 4 * i:32 + 4 * i], 'little') for i in range(12)]
    s = [v - (1 << 32) if v & 0x80000000 else v for v in w]
    m = [[s[3 * r + c] / 65536.0 for c in range(3)] for r in range(3)]
    a = [s[9 + i] / 4096.0 for i in range(3)]
    return b[19], b[27], m, a
k0, t0, m0, a0 = words(sys.argv[1])
k1, t1, m1, a1 = words(sys.argv[2])
assert (k0, k1) == (0, 1), ('kinds', k0, k1)
assert t0 == t1, ('target codes', t0, t1)
luma = {'709': [0.2126, 0.7152, 0.0722], '2020': [0.2627, 0.6780, 0.0593]}[sys.argv[3]]
for got, want in zip(m1[0], luma):
    assert abs(got - want) < 1e-3, ('luma', m1[0], luma)
if sys.argv[3] == '709':
    for got, want in zip([m0[0][2], m0[1][1], m0[1][2], m0[2][1]], [1.5748, -0.1873, -0.4681, 1.8556]):
        assert abs(got - want) < 1e-3, ('inverse', m0)
for r in range(3):
    for c in range(3):
        p = sum(m0[r][k] * m1[k][c] for k in range(3))
        assert abs(p - (1.0 if r == c else 0.0)) < 3e-4, ('product', r, c, p)
    # The inverse undoes the forward offsets (12-bit codes) to within a
    # twentieth of a code.
    back = sum(m0[r][k] * a1[k] for k in range(3)) + a0[r]
    assert abs(back) < 0.05, ('offsets', r, back, a0, a1)
print(t0)
)PY";

std::string hex(const Bytes& b)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t v : b) {
        out += digits[v >> 4];
        out += digits[v & 15];
    }
    return out;
}

TEST(ColourSpaceWords, FixedPointOfCoefficientsAndOffsets)
{
    CColorSpaceMatrix matrix;
    float values[12] = {-0.5f, 1.0f, -0.000005f, -0.000012f, 0.25f, 0, 0, 0, 0, 0.5f, -0.00005f, -0.75f};
    tagSCSMComplement words;
    matrix.TransFormCSCCoefComplementForFpga(&words, values);
    EXPECT_EQ(words.M11, 0xFFFF8000u);
    EXPECT_EQ(words.M12, 0x00010000u);
    EXPECT_EQ(words.M13, 0u);
    EXPECT_EQ(words.M21, 0u);  // kept at 0, not the most negative word
    EXPECT_EQ(words.M22, 0x00004000u);
    EXPECT_EQ(words.A1, 0x00000800u);
    EXPECT_EQ(words.A2, 0u);
    EXPECT_EQ(words.A3, 0xFFFFF400u);
}

class InputColourSpace : public InputPicture {
protected:
    void SetUp() override
    {
        InputPicture::SetUp();
        device().SetDynaColorSpace(SInputColorSpace{});
    }
    void setHdrColourSpace(uint8_t code)
    {
        tagSVibVideoHDRInfo hdr;
        hdr.colorSpace = code;
        for (uint8_t slot : kSlots) {
            for (uint8_t p = 0; p < 6; ++p) {
                source(slot, p).SetHdrInfo(hdr);
                source(slot, p).setVideoGrayRangeExtend(0);
            }
        }
    }
};

TEST_F(InputColourSpace, EveryPortGetsBothKindsInOrder)
{
    setHdrColourSpace(3);
    CArmToFpgaFrame::setColorSpaceConversionCoefficient(0xFFFF, 0, 0);
    const std::vector<Bytes> frames = payloads();
    ASSERT_EQ(frames.size(), 24u);
    for (size_t n = 0; n < frames.size(); ++n) {
        const Bytes& p = frames[n];
        ASSERT_EQ(p.size(), 76u);
        EXPECT_EQ(u16At(p, 14), 60);
        EXPECT_EQ(p[16], 0x4a);
        EXPECT_EQ(p[17], 1);
        EXPECT_EQ(u16At(p, 1), kSlots[n / 12]);
        EXPECT_EQ(p[18], (n / 2) % 6);
        EXPECT_EQ(p[19], n % 2);
        EXPECT_EQ(p[8], ((n / 2) % 6) / 3);
        EXPECT_EQ(p[27], 5);
    }
    EXPECT_EQ(python3("csc.py", kReader, hex(frames[0]) + " " + hex(frames[1]) + " 709"), "5\n");

    // HDR colour-space code 9 falls to BT.2020.
    setHdrColourSpace(9);
    clearSent();
    CArmToFpgaFrame::setColorSpaceConversionCoefficient(kSlots[1], kType, 2);
    const std::vector<Bytes> one = payloads();
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0][18], 2);
    EXPECT_EQ(python3("csc.py", kReader, hex(one[0]) + " " + hex(one[1]) + " 2020"), "3\n");
}

// The shipped default project stores the device model's dynamic colour
// space, and it gives every input a real matrix: from the InfoFrame as
// stored, and from its own primaries with the InfoFrame flag off.
TEST_F(InputColourSpace, TheDefaultProjectGivesEveryInputARealMatrix)
{
    namespace fs = std::filesystem;
    const fs::path archive = TestHome::path() / "default-project" / "123456.dodo";
    fs::create_directories(archive.parent_path());
    fs::copy_file(fs::path(BEXON_SHIPPED_SIMULATOR_DATA) / "123456.dodo", archive,
                  fs::copy_options::overwrite_existing);
    CProcessorKestin shipped(SUUID(CConfigure::getProcessorUuid()), true);
    ASSERT_TRUE(shipped.LoadProjectFromFile(archive.string(), SProjectContainInfo(), true));
    const SInputColorSpace stored = shipped.GetDynaColorSpace();
    const SInputColorSpace model;
    EXPECT_TRUE(stored == model) << "red " << stored.redTargetX << "," << stored.redTargetY << " green "
                                 << stored.greenTargetX << "," << stored.greenTargetY << " blue "
                                 << stored.blueTargetX << "," << stored.blueTargetY << " white "
                                 << stored.whiteTargetX << "," << stored.whiteTargetY << " "
                                 << stored.colorTemperature << " K, InfoFrame " << stored.bHDMInfoframe;

    // The stored primaries are BT.2020's: code 0xFF, the dynamic colour space.
    const struct {
        bool infoFrame;
        const char* luma;
        const char* code;
    } sources[] = {{true, "709", "5\n"}, {false, "2020", "255\n"}};
    setHdrColourSpace(3);
    for (const auto& from : sources) {
        SInputColorSpace space = stored;
        space.bHDMInfoframe = from.infoFrame;
        device().SetDynaColorSpace(space);
        clearSent();
        LogCapture log;
        CArmToFpgaFrame::setColorSpaceConversionCoefficient(0xFFFF, 0, 0);
        const std::vector<Bytes> frames = payloads();
        ASSERT_EQ(frames.size(), 24u) << from.infoFrame;
        EXPECT_EQ(log.count("nan"), 0u) << from.infoFrame;
        EXPECT_EQ(log.count("out of range"), 0u) << from.infoFrame;
        EXPECT_EQ(log.count("gives no matrix"), 0u) << from.infoFrame;
        for (size_t n = 0; n < frames.size(); n += 2) {
            EXPECT_EQ(python3("csc.py", kReader, hex(frames[n]) + " " + hex(frames[n + 1]) + " " + from.luma),
                      from.code)
                << from.infoFrame << " " << n;
        }
    }
}

// A project that stores zero primaries, as an empty input-signal block
// reads: every input gets the identity words, one warning a matrix.
TEST_F(InputColourSpace, ZeroPrimariesGiveTheIdentityWords)
{
    SInputColorSpace zero;
    zero.redTargetX = zero.redTargetY = zero.greenTargetX = zero.greenTargetY = 0.0;
    zero.blueTargetX = zero.blueTargetY = zero.whiteTargetX = zero.whiteTargetY = 0.0;
    zero.bHDMInfoframe = false;
    device().SetDynaColorSpace(zero);

    setHdrColourSpace(3);
    LogCapture log;
    CArmToFpgaFrame::setColorSpaceConversionCoefficient(0xFFFF, 0, 0);
    const std::vector<Bytes> frames = payloads();
    ASSERT_EQ(frames.size(), 24u);
    const uint32_t identity[12] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x10000, 0, 0, 0};
    for (size_t n = 0; n < frames.size(); ++n) {
        EXPECT_EQ(frames[n][27], 0xFF) << n;
        for (int i = 0; i < 12; ++i) {
            const size_t at = 28 + 4 * i;
            const uint32_t word = frames[n][at] | frames[n][at + 1] << 8 | frames[n][at + 2] << 16 |
                                  static_cast<uint32_t>(frames[n][at + 3]) << 24;
            EXPECT_EQ(word, identity[i]) << n << " word " << i;
        }
    }
    EXPECT_EQ(log.count("gives no matrix"), frames.size());
    EXPECT_EQ(log.count("out of range"), 0u);
    EXPECT_EQ(log.count("nan"), 0u);
}

TEST_F(InputColourSpace, SdiPortsConvertAsLimitedRange)
{
    setHdrColourSpace(3);
    makeInputBoard(0x32, kType, {{0x10, 0, 17}, {0x10, 0, 18}, {0x10, 0, 34}});
    source(0x32, 0).setVideoGrayRangeExtend(1);
    for (uint8_t p : {1, 2}) {
        source(0x32, p).setVideoGrayRangeExtend(0);
    }
    CArmToFpgaFrame::setColorSpaceConversionCoefficient(0x32, kType, 0);
    const Bytes limited = payloads().at(0);
    for (uint8_t p : {1, 2}) {
        clearSent();
        CArmToFpgaFrame::setColorSpaceConversionCoefficient(0x32, kType, p);
        Bytes sdi = payloads().at(0);
        EXPECT_EQ(sdi[18], p);
        sdi[18] = 0;
        EXPECT_EQ(sdi, limited) << int(p);
    }
    // Full range differs.
    clearSent();
    CArmToFpgaFrame::setColorSpaceConversionCoefficient(kSlots[0], kType, 0);
    Bytes full = payloads().at(0);
    full[1] = limited[1];
    EXPECT_NE(full, limited);
}

TEST_F(InputColourSpace, RefusedAddressesSendNothingAndTheBatchedFormOnlyReturns)
{
    CArmToFpgaFrame::setColorSpaceConversionCoefficient(5, 0, 0);
    CArmToFpgaFrame::setColorSpaceConversionCoefficient(kSlots[0], 0, 0);
    CArmToFpgaFrame::setColorSpaceConversionCoefficient(kSlots[0], kType, 6);
    CArmToFpgaFrame::setColorSpaceConversionCoefficient(0x40, kType, 0);
    EXPECT_TRUE(sent().empty());
    const Wrappers batch = CArmToFpgaFrame::setColorSpaceConversionCoefficient_ex(0xFFFF, 0, 0);
    EXPECT_TRUE(sent().empty());
    CArmToFpgaFrame::setColorSpaceConversionCoefficient(0xFFFF, 0, 0);
    const Wrappers direct = sent();
    ASSERT_EQ(batch.size(), direct.size());
    for (size_t n = 0; n < batch.size(); ++n) {
        EXPECT_EQ(payloadOf(batch[n]), payloadOf(direct[n]));
        EXPECT_EQ(batch[n]->debug, "setColorSpaceConversionCoefficient_ex");
        EXPECT_EQ(direct[n]->debug, "setColorSpaceConversionCoefficient");
    }
}

}  // namespace
