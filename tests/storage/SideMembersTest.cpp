// The side members of a project archive: pictures, the 3D LUT table, the
// preset snapshots, the cabinet parameter files and the gamut state after a
// load.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/MD5.h"
#include "core/TestHome.h"
#include "device/CCabinetLayout.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/MemberTestSupport.h"

using namespace member_test;
using storage_test::CScratch;
using storage_test::fs::exists;
using storage_test::writeFile;

namespace {

std::string Pattern(size_t length, unsigned seed)
{
    std::string bytes(length, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

std::string Md5Sum(const std::string& path)
{
    std::string out;
    storage_test::runCommand("md5sum " + storage_test::quoted(path), &out);
    return out.substr(0, out.find(' '));
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

void FillLut(CMemberDevice& d, const std::string& name)
{
    std::vector<S3DLUTPoint> table(C3DLUT::kPointCount);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = S3DLUTPoint{static_cast<float>(i) / 4913.0f, 0.5f, 1.0f - static_cast<float>(i) / 9826.0f};
    d.lut()->Set3DLUTData(table.data());
    d.lut()->Set3DLUTFileName(name);
    d.lut()->Set3DLUTTitle("Warm \"look\"");
}

std::string RunParamFolder()
{
    CMiravoAuxiliary auxiliary;
    return auxiliary.GetRunParamTempPath(kProcessor.ToString());
}

}  // namespace

TEST(SideMembers, BackgroundJustUnderTheLimitRoundTripsWithItsDigest)
{
    CScratch dir;
    const std::string path = dir.str("BackgroundPic");
    const std::string picture = Pattern(8388607, 1);
    CMemberDevice a;
    ASSERT_TRUE(a.view()->SetBackgroundPicInfo(picture.data(), picture.size()));
    ASSERT_TRUE(a.WriteBackgroundFile(path));
    EXPECT_EQ(Md5Sum(path), a.view()->GetBackgroundMd5());

    CMemberDevice b;
    ASSERT_TRUE(b.ReadBackgroundFile(path));
    EXPECT_EQ(b.view()->GetBackgroundPicLength(), 8388607u);
    EXPECT_EQ(b.view()->GetBackgroundMd5(), a.view()->GetBackgroundMd5());
    EXPECT_EQ(std::string(b.view()->GetBackgroundPictrue(), 8388607), picture);
    EXPECT_FALSE(exists(path));
}

TEST(SideMembers, PicturesAtTheLimitAreRefusedAndRemoved)
{
    CScratch dir;
    const std::string path = dir.str("Picture");
    const std::string kept = Pattern(1000, 2);
    CMemberDevice d;
    d.view()->SetBackgroundPicInfo(kept.data(), kept.size());
    d.testPattern()->SetTestPatternPicture(kept.data(), kept.size());
    d.network()->SetFrameMultiplexingImage(4, kept.data(), kept.size());

    writeFile(path, Pattern(8388608, 3));
    EXPECT_FALSE(d.ReadBackgroundFile(path));
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(d.view()->GetBackgroundPicLength(), 0u);

    writeFile(path, Pattern(8388608, 3));
    EXPECT_FALSE(d.ReadTestPatternPicture(path));
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(d.testPattern()->GetCustomPicture(), kept);

    writeFile(path, Pattern(8388608, 3));
    EXPECT_FALSE(d.ReadFramePicture(4, path));
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(d.network()->GetFrameImageBuff(4), kept);
}

TEST(SideMembers, MissingOrEmptyPicturesWriteNothingAndReadAsTheirKindSays)
{
    CScratch dir;
    CMemberDevice empty;
    EXPECT_TRUE(empty.WriteBackgroundFile(dir.str("BackgroundPic")));
    EXPECT_TRUE(empty.WriteTestPatternPicture(dir.str("TestPatternPicture")));
    EXPECT_TRUE(empty.WriteFramePicture(0, dir.str("FramePicture0")));
    EXPECT_TRUE(empty.WriteFramePicture(12, dir.str("FramePicture12")));
    EXPECT_TRUE(storage_test::fs::is_empty(dir.path()));

    // Absent members: the background is cleared, the others keep theirs.
    const std::string kept = Pattern(64, 4);
    CMemberDevice d;
    d.view()->SetBackgroundPicInfo(kept.data(), kept.size());
    d.testPattern()->SetTestPatternPicture(kept.data(), kept.size());
    d.network()->SetFrameMultiplexingImage(3, kept.data(), kept.size());
    EXPECT_TRUE(d.ReadBackgroundFile(dir.str("BackgroundPic")));
    EXPECT_TRUE(d.ReadTestPatternPicture(dir.str("TestPatternPicture")));
    EXPECT_TRUE(d.ReadFramePicture(3, dir.str("FramePicture3")));
    EXPECT_EQ(d.view()->GetBackgroundPicLength(), 0u);
    EXPECT_EQ(d.testPattern()->GetCustomPicture(), kept);
    EXPECT_EQ(d.network()->GetFrameImageBuff(3), kept);

    // Frames 0 and 3 go to their own members and come back to their index.
    const std::string other = Pattern(77, 5);
    d.network()->SetFrameMultiplexingImage(0, other.data(), other.size());
    ASSERT_TRUE(d.WriteFramePicture(0, dir.str("FramePicture0")));
    ASSERT_TRUE(d.WriteFramePicture(3, dir.str("FramePicture3")));
    EXPECT_EQ(storage_test::readAll(dir.path() / "FramePicture3"), kept);
    CMemberDevice e;
    EXPECT_TRUE(e.ReadFramePicture(0, dir.str("FramePicture0")));
    EXPECT_TRUE(e.ReadFramePicture(3, dir.str("FramePicture3")));
    EXPECT_EQ(e.network()->GetFrameImageBuff(0), other);
    EXPECT_EQ(e.network()->GetFrameImageBuff(3), kept);
    EXPECT_EQ(e.network()->GetFrameImageLength(1), 0u);
}

TEST(SideMembers, PictureThatCannotBeWrittenFailsTheMember)
{
    CScratch dir;
    storage_test::fs::create_directories(dir.path() / "BackgroundPic");
    const std::string picture = Pattern(10, 6);
    CMemberDevice d;
    d.view()->SetBackgroundPicInfo(picture.data(), picture.size());
    d.testPattern()->SetTestPatternPicture(picture.data(), picture.size());
    EXPECT_FALSE(d.WriteBackgroundFile(dir.str("BackgroundPic")));
    EXPECT_FALSE(d.WriteTestPatternPicture(dir.str("missing/TestPatternPicture")));
}

TEST(SideMembers, LutRoundTripsAndAnLfOnlyCopyReadsTheSame)
{
    CScratch dir;
    const std::string path = dir.str("3DLUT");
    CMemberDevice a;
    FillLut(a, "grade.cube");
    ASSERT_TRUE(a.Write3DLUTFile(path));
    const std::string text = storage_test::readAll(path);
    EXPECT_EQ(CountOf(text, "\r\n"), 4916u);
    EXPECT_EQ(CountOf(text, "\n"), 4916u);
    EXPECT_EQ(text.rfind("FILENAME \"grade.cube\"\r\nTITLE \"Warm \"look\"\"\r\nLUT_3D_SIZE 17\r\n0.000000 0.500000 1.000000\r\n", 0),
              0u);
    std::string lfOnly;
    for (char c : text) {
        if (c != '\r')
            lfOnly += c;
    }
    const std::string lfPath = dir.str("3DLUT-lf");
    writeFile(lfPath, lfOnly);

    CMemberDevice b;
    CMemberDevice c;
    ASSERT_TRUE(b.Read3DLUTFile(path));
    ASSERT_TRUE(c.Read3DLUTFile(lfPath));
    EXPECT_FALSE(exists(path));
    EXPECT_FALSE(exists(lfPath));
    for (CMemberDevice* d : {&b, &c}) {
        EXPECT_EQ(d->lut()->Get3DLUTFileName(), "grade.cube");
        EXPECT_EQ(d->lut()->Get3DLUTTitle(), "Warm \"look\"");
        const std::vector<S3DLUTPoint> want = a.lut()->Get3DLUTData();
        const std::vector<S3DLUTPoint> got = d->lut()->Get3DLUTData();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); i += 97) {
            EXPECT_NEAR(got[i].red, want[i].red, 5e-7);
            EXPECT_NEAR(got[i].green, want[i].green, 5e-7);
            EXPECT_NEAR(got[i].blue, want[i].blue, 5e-7);
        }
        EXPECT_FALSE(d->IsProjectModify(false));
    }
    // Written again, the copies give the same member.
    ASSERT_TRUE(c.Write3DLUTFile(lfPath));
    EXPECT_EQ(storage_test::readAll(lfPath), text);
}

TEST(SideMembers, LutDataLinesBeyondOrShortOfTheTable)
{
    CScratch dir;
    const std::string path = dir.str("3DLUT");
    struct SCase {
        const char* name;
        int lines;
        size_t changedUpTo;  // entries below this take the file's values
    };
    const SCase cases[] = {{"5000 data lines", 5000, 4913}, {"100 data lines", 100, 100}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "TITLE \"t\"\r\nLUT_3D_SIZE 17\r\n";
        for (int i = 0; i < c.lines; ++i)
            text += "0.25 0.5  0.75\r\n\r\n";
        writeFile(path, text);
        CMemberDevice d;
        FillLut(d, "before");
        const std::vector<S3DLUTPoint> before = d.lut()->Get3DLUTData();
        ASSERT_TRUE(d.Read3DLUTFile(path));
        const std::vector<S3DLUTPoint> after = d.lut()->Get3DLUTData();
        for (size_t i = 0; i < after.size(); ++i) {
            const S3DLUTPoint want = i < c.changedUpTo ? S3DLUTPoint{0.25f, 0.5f, 0.75f} : before[i];
            ASSERT_EQ(after[i].red, want.red) << i;
            ASSERT_EQ(after[i].green, want.green) << i;
            ASSERT_EQ(after[i].blue, want.blue) << i;
        }
        // No FILENAME line: the name stays.
        EXPECT_EQ(d.lut()->Get3DLUTFileName(), "before");
        EXPECT_EQ(d.lut()->Get3DLUTTitle(), "t");
    }
}

TEST(SideMembers, LutLinesOfOddShapes)
{
    CScratch dir;
    const std::string path = dir.str("3DLUT");
    std::string text = "FILENAME no quotes\n";                 // ignored, the name stays
    text += "1.5\n";                                           // one value, no space
    text += "x 2\n";                                           // no number, then one value
    text += std::string(5000, '7') + " 1 2\n";                 // cut at 1023 bytes: one huge number
    text += "0.1 0.2 0.3";                                     // last line without a line end
    writeFile(path, text);
    CMemberDevice d;
    FillLut(d, "kept");
    ASSERT_TRUE(d.Read3DLUTFile(path));
    const std::vector<S3DLUTPoint> t = d.lut()->Get3DLUTData();
    EXPECT_EQ(d.lut()->Get3DLUTFileName(), "kept");
    EXPECT_EQ(t[0].red, 1.5f);
    EXPECT_EQ(t[0].green, 0.0f);
    EXPECT_EQ(t[0].blue, 0.0f);
    EXPECT_EQ(t[1].red, 0.0f);
    EXPECT_EQ(t[1].blue, 2.0f);
    EXPECT_TRUE(std::isinf(t[2].red));
    EXPECT_EQ(t[3].red, 0.1f);
    EXPECT_EQ(t[3].blue, 0.3f);
}

TEST(SideMembers, LutWithoutNameWritesNothingAndAbsentMemberKeepsTheTable)
{
    CScratch dir;
    const std::string path = dir.str("3DLUT");
    CMemberDevice d;
    FillLut(d, "");
    const std::vector<S3DLUTPoint> before = d.lut()->Get3DLUTData();
    EXPECT_TRUE(d.Write3DLUTFile(path));
    EXPECT_FALSE(exists(path));
    EXPECT_TRUE(d.Read3DLUTFile(path));
    EXPECT_EQ(d.lut()->Get3DLUTData()[100].red, before[100].red);
}

TEST(SideMembers, PresetSnapshotsRoundTripAndABrokenOneOnlyCostsItsSlot)
{
    CScratch dir;
    const std::string folder = dir.str("work") + "/Preset/";
    CMemberDevice a;
    auto snapshot = [](const std::string& text) { return std::make_shared<const std::string>(text); };
    const std::string first = "<?xml version=\"1.0\"?>\n<ColorMask><Enable>true</Enable></ColorMask>\n"
                              "<VideoMask><Enable>true</Enable></VideoMask>";
    const std::string third = "<Valid><LockOnOff>false</LockOnOff></Valid><PositionMask><Enable>true</Enable>"
                              "</PositionMask><DynaColorMask><Enable>true</Enable></DynaColorMask>";
    a.presets()->SetPresetConfig(0, SPresetConfig{true, false, false, false, false, snapshot(first), first.size(), "A"});
    a.presets()->SetPresetConfig(2, SPresetConfig{true, false, false, false, false, nullptr, 0, "empty"});
    a.presets()->SetPresetConfig(5, SPresetConfig{true, false, false, false, false, snapshot(third), third.size(), "C"});
    a.presets()->SetPresetConfig(7, SPresetConfig{false, true, false, false, false, snapshot(first), first.size(), "off"});
    ASSERT_TRUE(a.WritePresetInfo(folder));
    EXPECT_EQ(storage_test::readAll(folder + "Preset0"), first);
    EXPECT_TRUE(exists(folder + "Preset2"));
    EXPECT_EQ(storage_test::readAll(folder + "Preset2"), "");
    EXPECT_FALSE(exists(folder + "Preset7"));

    // The Functions member has marked slots 2 and 9 valid with names.
    CMemberDevice b;
    b.presets()->SetPresetConfig(2, SPresetConfig{true, true, false, false, false, nullptr, 0, "two"});
    b.presets()->SetPresetConfig(9, SPresetConfig{true, false, false, false, false, nullptr, 0, "nine"});
    b.presets()->SetPresetConfig(5, SPresetConfig{false, false, false, false, false, nullptr, 0, "five"});
    EXPECT_FALSE(b.ReadPresetInfo(folder));

    const SPresetConfig p0 = b.presets()->GetPresetConfig(0);
    EXPECT_TRUE(p0.bValid);
    EXPECT_TRUE(p0.bColorMask);
    EXPECT_TRUE(p0.bVideoMask);
    EXPECT_FALSE(p0.bPositionMask);
    ASSERT_TRUE(p0.data);
    EXPECT_EQ(*p0.data, first);
    EXPECT_EQ(p0.length, first.size());
    // The empty snapshot does not parse: its slot keeps what it had.
    const SPresetConfig p2 = b.presets()->GetPresetConfig(2);
    EXPECT_TRUE(p2.bValid);
    EXPECT_EQ(p2.sName, "two");
    EXPECT_TRUE(p2.bColorMask);
    // Slots after it are still read, keeping their names.
    const SPresetConfig p5 = b.presets()->GetPresetConfig(5);
    EXPECT_FALSE(p5.bValid);
    EXPECT_TRUE(p5.bPositionMask);
    EXPECT_TRUE(p5.bDynamicColorMask);
    EXPECT_EQ(p5.sName, "five");
    ASSERT_TRUE(p5.data);
    EXPECT_EQ(*p5.data, third);
    // A slot without a file is emptied.
    EXPECT_FALSE(b.presets()->GetPresetValid(9));
    EXPECT_EQ(b.presets()->GetPresetConfig(9).sName, "");
    EXPECT_FALSE(exists(folder));
}

TEST(SideMembers, PresetThatCannotBeWrittenFailsTheMember)
{
    CScratch dir;
    const std::string folder = dir.str("Preset") + "/";
    storage_test::fs::create_directories(folder + "Preset1");
    const std::string text = "<a/>";
    CMemberDevice d;
    d.presets()->SetPresetConfig(
        1, SPresetConfig{true, false, false, false, false, std::make_shared<const std::string>(text), text.size(), ""});
    d.presets()->SetPresetConfig(
        3, SPresetConfig{true, false, false, false, false, std::make_shared<const std::string>(text), text.size(), ""});
    EXPECT_FALSE(d.WritePresetInfo(folder));
    EXPECT_EQ(storage_test::readAll(folder + "Preset3"), text);
}

TEST(SideMembers, CabinetFilesAreCopiedAndMovedOnlyWhenAsked)
{
    (void)TestHome::path();
    CScratch dir;
    const std::string running = RunParamFolder();
    ASSERT_FALSE(running.empty());
    storage_test::fs::remove_all(running);
    writeFile(running + "/00010203.rcvbp", "card params");
    writeFile(running + "/notes.txt", "not a card file");
    storage_test::fs::create_directories(running + "/sub.rcvbp");

    CMemberDevice d;
    const std::string keep = dir.str("keep") + "/CabinetFiles/";
    ASSERT_TRUE(d.WriteCabinetParamFile(keep, false));
    EXPECT_EQ(storage_test::readAll(keep + "00010203.rcvbp"), "card params");
    EXPECT_FALSE(exists(keep + "notes.txt"));
    EXPECT_FALSE(exists(keep + "sub.rcvbp"));
    EXPECT_TRUE(exists(running + "/notes.txt"));

    // A target that cannot take the file: the running files stay.
    const std::string blocked = dir.str("blocked") + "/CabinetFiles/";
    storage_test::fs::create_directories(blocked + "00010203.rcvbp");
    EXPECT_FALSE(d.WriteCabinetParamFile(blocked, true));
    EXPECT_TRUE(exists(running + "/00010203.rcvbp"));

    const std::string moved = dir.str("moved") + "/CabinetFiles/";
    ASSERT_TRUE(d.WriteCabinetParamFile(moved, true));
    EXPECT_FALSE(exists(running));
    EXPECT_TRUE(exists(moved + "00010203.rcvbp"));
    // Nothing to copy: true, nothing written.
    EXPECT_TRUE(d.WriteCabinetParamFile(dir.str("none") + "/CabinetFiles/", true));
    EXPECT_FALSE(exists(dir.str("none")));

    // Reading puts them back beside files the archive does not carry.
    writeFile(running + "/aaaaaaaa.rcvbp", "local");
    writeFile(running + "/00010203.rcvbp", "old");
    ASSERT_TRUE(d.ReadCabinetParamFile(moved));
    EXPECT_EQ(storage_test::readAll(running + "/00010203.rcvbp"), "card params");
    EXPECT_EQ(storage_test::readAll(running + "/aaaaaaaa.rcvbp"), "local");
    EXPECT_FALSE(exists(moved));
    EXPECT_FALSE(d.ReadCabinetParamFile(moved));
    storage_test::fs::remove_all(running);
}

TEST(SideMembers, ReceiverGamutsAgainstTheLoadedParameters)
{
    struct SCase {
        const char* name;
        float secondShift;
        bool different;
    };
    const SCase cases[] = {{"equal gamuts", 0.0f, false}, {"one value differs by 1e-3", 1e-3f, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMemberDevice d;
        SCabinetParam param;
        param.param_id = MakeCabinetParamId(1, 2, 3);
        param.pack_id = Id(1, 9);
        d.layout()->AddNullUsedParam(param);
        d.layout()->SetHasDiffColorGamut(param.param_id, !c.different);
        std::vector<SReceiverStatus> cards(2);
        for (int i = 0; i < 2; ++i) {
            cards[i].mask = TestPortMask(0);
            cards[i].rcv_index = i;
            cards[i].manufacture_id = 1;
            cards[i].product_family = 2;
            cards[i].quenda_tv_sid = 3;
            cards[i].after_gamut.rx = 0.6f;
        }
        cards[1].after_gamut.gy += c.secondShift;
        std::map<int, SReceiverStatus> port{{0, cards[0]}, {1, cards[1]}};
        d.receivers()->SetPortReceiversInfo(TestPortMask(0), port);
        d.dynaGamut()->SetUseCustomColorGamut(param.param_id, true);
        d.dynaGamut()->SetUseCustomColorGamut(99, true);

        d.UpdateReceiverColorGamut();
        EXPECT_EQ(d.layout()->IsHasDiffColorGamut(param.param_id), c.different);
        SCabinetColorSpace space;
        d.layout()->GetUsedParamColorspace(param.param_id, space);
        EXPECT_NEAR(space.red_x, 0.6, 1e-6);
        // Every custom-gamut flag is cleared, then the parameter's set off.
        EXPECT_FALSE(d.dynaGamut()->IsExistUsedParam(99));
        EXPECT_TRUE(d.dynaGamut()->IsExistUsedParam(param.param_id));
    }
}
