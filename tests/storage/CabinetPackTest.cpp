// Cabinet parameter packs, their manufacturer and cabinet XML, and the
// gamut, first-use and temperature-drift files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "device/CProcessorKestin.h"
#include "storage/CTempDriftDataManager.h"
#include "storage/StorageTestSupport.h"

namespace cabinet_pack_test {

using namespace storage_test;

namespace {

// The id text has three dashes and ends in a run of 16 digits, not the usual four dashes. ToString
// gives pack ids back in this same form, which the tests compare as text.
const SUUID kProcessor("01020304-0506-0708-090A0B0C0D0E0F10");
const std::string kPackId = "0447F96E-6278-4F3B-909DDB9F345C0E8D";
const std::string kOtherPackId = "11111111-2222-3333-4444555566667777";
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The SourceUUID value opens with a brace and gets no closing one here; the details test passes
// the id with a brace added to cover the closed form. version goes in as raw attribute text, so it
// has to bring its own leading space.
std::string manifest(const std::string& packId, const std::string& files, const std::string& version = "",
                     const std::string& builtIn = "true")
{
    return kDecl + "<CabinetPackage" + version + ">\n<BasicData>\n<PackId SourceUUID=\"{" + packId +
           "\" FirmwareVersion=\"1.2\">x</PackId>\n<Name>Acme Pack</Name>\n<Issue>3</Issue>\n<Type>Public</Type>\n"
           "<BuiltIn>" +
           builtIn + "</BuiltIn>\n<Organisation>Org</Organisation>\n<CreationDate>2024-01-02</CreationDate>\n"
                     "</BasicData>\n<FileList>\n" +
           files + "</FileList>\n</CabinetPackage>\n";
}

// The three ids are hexadecimal text and combine to the parameter id: manufacturer 0x1A, family 3C
// and product 4D give 0x001A3C4D. basicExtra lands inside BasicData. caps stands for the whole
// Capabilities element, so an empty text leaves it out, and rest follows it.
std::string cabinetXml(const std::string& manufacturer, const std::string& family, const std::string& product,
                       const std::string& basicExtra = "", const std::string& caps = "<Capabilities/>\n",
                       const std::string& rest = "")
{
    return kDecl + "<Cabinet>\n<BasicData>\n<Identity ManufacturerId=\"" + manufacturer + "\" FamilyId=\"" + family +
           "\" ProductId=\"" + product + "\"/>\n" + basicExtra + "</BasicData>\n<PhysicalProperties/>\n" + caps + rest +
           "</Cabinet>\n";
}

// Built at program start, when the strings of this file are made in the order of their
// definitions, so kDecl has to stay above it. Id 0x1A is the manufacturer that acmeMembers gives
// its cabinet.
const std::string kManufacturers =
    kDecl + "<Manufacturers>\n<Manufacturer Id=\"0x1A\"><Name>Acme</Name></Manufacturer>\n</Manufacturers>\n";

// The pack the desktop application would upload, made with python3's zipfile.
void pythonPack(const fs::path& archive, const std::map<std::string, std::string>& members)
{
    // Member names hold slashes, so the staged files get plain numbers instead, and the script
    // pairs each number with its name in the archive.
    CScratch staging;
    std::string script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n";
    int n = 0;
    for (const auto& [name, data] : members) {
        const fs::path source = staging.path() / std::to_string(n++);
        writeFile(source, data);
        // Text from quoted() ends up in the Python script here and on the shell command line
        // below, so it has to be valid in both.
        script += "z.write(" + quoted(source.string()) + ", " + quoted(name) + ")\n";
    }
    // Closing writes the archive's list of members at its end, which a reader needs to find them.
    script += "z.close()\n";
    writeFile(staging.path() / "make.py", script);
    // The archive path may name a folder that does not exist yet, such as packs.
    fs::create_directories(archive.parent_path());
    // A failure here returns from this helper alone, and the calling test goes on without its
    // archive. The ASSERT_ form also requires the function to return void.
    ASSERT_EQ(runCommand("python3 " + quoted((staging.path() / "make.py").string()) + " " + quoted(archive.string())),
              0);
}

// The archive holds more than kOneConfig lists: c.xml and p.png are named there, the .rcvbp and
// .hex files are not. The element BrighetnessEfficiency has to keep this spelling, under which the
// reader finds the value; its 0.85 arrives in the record as 85.0.
std::map<std::string, std::string> acmeMembers(const std::string& manifestText)
{
    return {{"CabinetPackage/manifest.xml", manifestText},
            {"CabinetPackage/manufacturers.xml", kManufacturers},
            {"CabinetPackage/c.xml", cabinetXml("0x1A", "3C", "4D", "<BrighetnessEfficiency>0.85</BrighetnessEfficiency>\n")},
            {"CabinetPackage/0a0b0c0d.rcvbp", "card"},
            {"CabinetPackage/x.hex", "firmware"},
            {"CabinetPackage/p.png", "picture"}};
}

const std::string kOneConfig = "<File FileType=\"Cabinet Config\">c.xml</File>\n<File FileType=\"Picture\">p.png</File>\n";

// Flattens the nested map, so the result is ordered by pack id and then by parameter id.
std::vector<SCabinetParam> allParams(CDeviceBase& d)
{
    std::map<SUUID, std::map<unsigned int, SCabinetParam>> params;
    d.GetAllCabinetParam(params);
    std::vector<SCabinetParam> out;
    for (const auto& [pack, byId] : params)
        for (const auto& [id, p] : byId)
            out.push_back(p);
    return out;
}

// An XPath value of the file, without the line end xmllint adds.
std::string xpath(const std::string& expression, const std::string& path)
{
    // When xmllint fails, the result is a text that says so, not a value; the caller's comparison
    // then fails and shows the reason.
    std::string out;
    if (runCommand("xmllint --xpath " + quoted(expression) + " " + quoted(path), &out) != 0)
        return "xmllint failed: " + out;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

}  // namespace

// Follows one pack from archive to device: the folder load unpacks it, reads its manifest,
// manufacturers and cabinet file, and leaves a smaller sub-pack beside it.
TEST(CabinetPack, UploadedPackLoadsWithItsSubPack)
{
    CScratch dir;
    const fs::path archive = dir.path() / "packs" / "acme.cbp";
    pythonPack(archive, acmeMembers(manifest(kPackId, kOneConfig)));
    CProcessorKestin d(kProcessor, true);
    ASSERT_TRUE(d.LoadCabinetPackBasicInfos((dir.path() / "packs").string()));

    ASSERT_EQ(d.GetCabinetLibPackCount(), 1);
    const SCabinetLibPackInfo info = d.GetCabinetLibPackInfo(SUUID(kPackId));
    EXPECT_EQ(info.packId.ToString(), kPackId);
    EXPECT_EQ(info.iZOrder, 0);
    EXPECT_TRUE(info.bBuiltIn);
    EXPECT_EQ(info.strName, "Acme Pack");
    EXPECT_EQ(info.strFirmwareVersion, "1.2");
    EXPECT_EQ(info.strIssue, "3");
    EXPECT_EQ(info.strType, "Public");
    EXPECT_EQ(info.strOrganisation, "Org");
    EXPECT_EQ(info.strCreationDate, "2024-01-02");

    const std::vector<SCabinetParam> params = allParams(d);
    ASSERT_EQ(params.size(), 1u);
    // 0x1A shifted left by 16, 0x3C by 8 and 0x4D added make 0x001A3C4D. The company name comes
    // from looking up 0x1A in manufacturers.xml.
    EXPECT_EQ(params[0].param_id, 0x001A3C4Du);
    EXPECT_EQ(params[0].company_name, "Acme");
    // The file holds a fraction and the record a percentage: 0.85 times 100.
    EXPECT_DOUBLE_EQ(params[0].brightness_efficiency, 85.0);
    // The cabinet file gives no status; the value matches the pack's Type in the manifest.
    EXPECT_EQ(params[0].status, "Public");
    EXPECT_EQ(params[0].pack_id.ToString(), kPackId);
    // The cabinet file says nothing about these two flags or the calibration source, so the
    // defaults true, true and -1 apply.
    EXPECT_TRUE(params[0].support_shutter_lock);
    EXPECT_TRUE(params[0].support_grayscale_optimize);
    EXPECT_EQ(params[0].calibration_source, -1);

    // The unpacked folder stays for the card files; the sub-pack holds the
    // descriptions and pictures only.
    EXPECT_TRUE(fs::exists(dir.path() / "packs" / "acme" / "CabinetPackage" / "0a0b0c0d.rcvbp"));
    // No folder of this name may be left beside the finished acme_sub.scbp.
    EXPECT_FALSE(fs::exists(dir.path() / "packs" / "acme_sub"));
    std::string listing;
    // Sorted because the order of members in the archive is not part of the check. The names stand
    // at the top level, without the CabinetPackage folder they have in the full pack, and the
    // .rcvbp and .hex files are absent.
    ASSERT_EQ(runCommand("unzip -Z1 " + quoted((dir.path() / "packs" / "acme_sub.scbp").string()) + " | sort", &listing),
              0);
    EXPECT_EQ(listing, "c.xml\nmanifest.xml\nmanufacturers.xml\np.png\n");
}

// The return value, the pack count and the parameter count are checked apart because they can
// disagree: without a file list the call returns false, yet the pack has been added. A caller
// cannot take false to mean that the library is unchanged.
TEST(CabinetPack, ManifestCasesDecideWhatIsAdded)
{
    struct Case {
        const char* what;
        std::string manifest;
        bool result;
        int packs;
        size_t params;
    };
    // Format version 1 is refused, while 0 and a missing attribute are accepted. Entries that lead
    // outside the package, or whose type differs in case, are skipped without failing the pack. A
    // listed cabinet file that is not in the archive still counts as one parameter.
    const std::vector<Case> cases = {
        {"format version 1", manifest(kPackId, kOneConfig, " FormatVersion=\"1\""), false, 0, 0},
        {"format version 0", manifest(kPackId, kOneConfig, " FormatVersion=\"0\""), true, 1, 1},
        {"file outside the package", manifest(kPackId, "<File FileType=\"Cabinet Config\">../x.xml</File>\n"), true, 1,
         0},
        {"absolute file", manifest(kPackId, "<File FileType=\"Cabinet Config\">/etc/passwd</File>\n"), true, 1, 0},
        {"file type case differs", manifest(kPackId, "<File FileType=\"cabinet config\">c.xml</File>\n"), true, 1, 0},
        {"missing file still adds a parameter", manifest(kPackId, "<File FileType=\"Cabinet Config\">no.xml</File>\n"),
         true, 1, 1},
        {"no file list", kDecl + "<CabinetPackage><BasicData><PackId SourceUUID=\"{" + kPackId +
                             "\"/></BasicData></CabinetPackage>",
         false, 1, 0},
        {"no pack id", kDecl + "<CabinetPackage><BasicData/><FileList/></CabinetPackage>", false, 0, 0},
        {"other root", kDecl + "<Package/>", false, 0, 0},
        {"not xml", "<<<", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScratch dir;
        const fs::path archive = dir.path() / "p.cbp";
        // c.xml is in the archive in each case, so a count of 0 parameters comes from what the
        // manifest says and not from a file left out.
        pythonPack(archive, acmeMembers(c.manifest));
        // A new device for each case keeps the counts of one case out of the next.
        CProcessorKestin d(kProcessor, true);
        EXPECT_EQ(d.ReadCabinetPackXml(archive.string()), c.result);
        EXPECT_EQ(d.GetCabinetLibPackCount(), c.packs);
        EXPECT_EQ(allParams(d).size(), c.params);
    }
}

TEST(CabinetPack, PackDetailsFromTheManifest)
{
    CScratch dir;
    const fs::path archive = dir.path() / "p.cbp";
    // A closing brace after the id is ignored; "True" is not the built-in text.
    pythonPack(archive, acmeMembers(manifest(kPackId + "}", kOneConfig, "", "True")));
    CProcessorKestin d(kProcessor, true);
    ASSERT_TRUE(d.ReadCabinetPackXml(archive.string()));
    EXPECT_EQ(d.GetCabinetLibPackInfo(0).packId.ToString(), kPackId);
    EXPECT_FALSE(d.GetCabinetLibPackInfo(0).bBuiltIn);

    // Read again with another parameter: z-order kept, parameters replaced.
    auto members = acmeMembers(manifest(kPackId, kOneConfig));
    // Product 4E in place of 4D changes the id to 0x001A3C4E, so the old and the new parameter can
    // be told apart.
    members["CabinetPackage/c.xml"] = cabinetXml("0x1A", "3C", "4E");
    // The other pack has to be read between the two reads of the first one. It takes z-order 1,
    // and only with it present does a z-order of 0 after the second read show that the old
    // position was kept and not handed out anew.
    pythonPack(dir.path() / "q.cbp", acmeMembers(manifest(kOtherPackId, kOneConfig)));
    ASSERT_TRUE(d.ReadCabinetPackXml((dir.path() / "q.cbp").string()));
    pythonPack(archive, members);
    ASSERT_TRUE(d.ReadCabinetPackXml(archive.string()));
    EXPECT_EQ(d.GetCabinetPackZOrder(SUUID(kPackId)), 0);
    EXPECT_EQ(d.GetCabinetPackZOrder(SUUID(kOtherPackId)), 1);
    EXPECT_EQ(d.GetCabinetParamCount(SUUID(kPackId)), 1);
    EXPECT_EQ(d.GetCabinetParamById(SUUID(kPackId), 0x001A3C4E).param_id, 0x001A3C4Eu);
    // An id that is no longer in the pack gives a record with param_id 0.
    EXPECT_EQ(d.GetCabinetParamById(SUUID(kPackId), 0x001A3C4D).param_id, 0u);
}

TEST(CabinetPack, FolderLoadsEveryPackAndSkipsSubPacks)
{
    CScratch dir;
    pythonPack(dir.path() / "a.cbp", acmeMembers(manifest(kPackId, kOneConfig)));
    pythonPack(dir.path() / "b.cbp", acmeMembers(manifest(kOtherPackId, kOneConfig)));
    CProcessorKestin d(kProcessor, true);
    ASSERT_TRUE(d.LoadCabinetPackBasicInfos(dir.str()));
    ASSERT_TRUE(fs::exists(dir.path() / "a_sub.scbp"));
    // Again, with the sub-packs beside the packs: they are not read as packs.
    fs::remove(dir.path() / "b_sub.scbp");
    // The folder is accepted with a trailing slash as well as without.
    ASSERT_TRUE(d.LoadCabinetPackBasicInfos(dir.str() + "/"));
    // Still two: loading the same folder again does not add its packs a second time.
    EXPECT_EQ(d.GetCabinetLibPackCount(), 2);
    // The order in which a folder lists its files is not fixed, so the two z-orders are compared
    // as a sorted pair.
    std::vector<int> zOrders = {d.GetCabinetPackZOrder(SUUID(kPackId)), d.GetCabinetPackZOrder(SUUID(kOtherPackId))};
    std::sort(zOrders.begin(), zOrders.end());
    EXPECT_EQ(zOrders, (std::vector<int>{0, 1}));
    EXPECT_TRUE(fs::exists(dir.path() / "a_sub.scbp"));
    EXPECT_TRUE(fs::exists(dir.path() / "b_sub.scbp"));

    // An empty folder empties the library; an empty text changes nothing.
    CScratch empty;
    // This call and the one on the empty folder both return false, but their effects differ: the
    // empty text keeps the two packs, the empty folder brings the count to zero.
    EXPECT_FALSE(d.LoadCabinetPackBasicInfos(""));
    EXPECT_EQ(d.GetCabinetLibPackCount(), 2);
    EXPECT_FALSE(d.LoadCabinetPackBasicInfos(empty.str()));
    EXPECT_EQ(d.GetCabinetLibPackCount(), 0);
}

// The last dot of the path lies in the folder name a.b, not in the file name. Cutting the path
// there would give the folder a as the place to unpack, so that folder and pack_sub each hold a
// file that has to survive. The archive itself is valid, which leaves its name as the reason for
// the refusal.
TEST(CabinetPack, NameWithoutExtensionIsRefusedAndRemovesNothing)
{
    CScratch dir;
    const fs::path archive = dir.path() / "a.b" / "pack";
    pythonPack(archive, acmeMembers(manifest(kPackId, kOneConfig)));
    writeFile(dir.path() / "a" / "keep", "data");
    writeFile(dir.path() / "a.b" / "pack_sub" / "keep", "data");
    CProcessorKestin d(kProcessor, true);
    EXPECT_FALSE(d.ReadCabinetPackXml(archive.string()));
    EXPECT_FALSE(d.LoadCabinetPackBasicInfo(archive.string()));
    EXPECT_EQ(readAll(dir.path() / "a" / "keep"), "data");
    EXPECT_EQ(readAll(dir.path() / "a.b" / "pack_sub" / "keep"), "data");
    EXPECT_EQ(d.GetCabinetLibPackCount(), 0);
    // A broken archive adds nothing and leaves no unpacked folder content.
    writeFile(dir.path() / "bad.cbp", "not a zip");
    // The name has its extension here, so the failure comes from the content.
    EXPECT_FALSE(d.ReadCabinetPackXml((dir.path() / "bad.cbp").string()));
    EXPECT_EQ(d.GetCabinetLibPackCount(), 0);
}

TEST(CabinetParamXml, ReaderCases)
{
    struct Case {
        const char* what;
        std::string xml;
        bool result;
        uint32_t id;
        std::string company;
    };
    const std::map<unsigned short, std::string> makers = {{0x1A, "Acme"}, {0x0001, "One"}};
    // Family 0x13C keeps 0x3C, and manufacturer 0x10001 keeps 0x0001, which makers knows as One.
    // Without a lower-case 0x the manufacturer number is 0, so the id becomes 0x00003C4D and no
    // name is found. The family, in contrast, is read as hexadecimal with or without the prefix.
    const std::vector<Case> cases = {
        {"identity", cabinetXml("0x1A", "3C", "4D"), true, 0x001A3C4D, "Acme"},
        {"family keeps its low byte", cabinetXml("0x1A", "0x13C", "4D"), true, 0x001A3C4D, "Acme"},
        {"manufacturer keeps its low 16 bits", cabinetXml("0x10001", "3C", "4D"), true, 0x00013C4D, "One"},
        {"manufacturer without 0x", cabinetXml("1A", "3C", "4D"), true, 0x00003C4D, ""},
        {"upper-case X is not the manufacturer form", cabinetXml("0X1A", "3C", "4D"), true, 0x00003C4D, ""},
        {"no capabilities", cabinetXml("0x1A", "3C", "4D", "", ""), false, 7, "kept"},
        {"no identity",
         kDecl + "<Cabinet><BasicData/><PhysicalProperties/><Capabilities/></Cabinet>", false, 7, "kept"},
        {"other root", kDecl + "<Cab/>", false, 7, "kept"},
    };
    CScratch dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir.path() / "c.xml", c.xml);
        SCabinetParam param;
        // The failing cases start from 7 and kept and expect the same afterwards, so a refused
        // file must leave both fields untouched. The others start from 0 and an empty name, so
        // what they show comes from the read.
        param.param_id = c.result ? 0 : 7;
        param.company_name = c.result ? "" : "kept";
        EXPECT_EQ(CDeviceBase::ReadCabinetParamXml(dir.str("c.xml"), makers, &param), c.result);
        EXPECT_EQ(param.param_id, c.id);
        EXPECT_EQ(param.company_name, c.company);
    }
}

TEST(CabinetParamXml, ValuesDefaultsAndFirmwareOptions)
{
    CScratch dir;
    const std::string basic =
        "<Revision>r2</Revision><ShortName>S</ShortName><MaxFrameRate>59.94</MaxFrameRate><IcType>5</IcType>"
        "<DecodeIC>D</DecodeIC><ScanMode>16</ScanMode><DCLK>12.5</DCLK>";
    const std::string caps =
        "<Capabilities><Capability>c</Capability><VirtualPixels>true</VirtualPixels>"
        "<TemperatureDrift>true</TemperatureDrift><GammaSupport>2</GammaSupport></Capabilities>";
    const std::string firmware =
        "<Firmware><FPGA><Option CardType=\"3\" File=\"a.hex\"/><Option CardType=\"3\" File=\"b.hex\"/>"
        "<Option CardType=\"4\"/></FPGA></Firmware>";
    std::string xml = cabinetXml("0x1A", "3C", "4D", basic, caps, firmware);
    const std::string physical =
        "<PhysicalProperties><Luminance>900</Luminance><HorizontalPixels>64</HorizontalPixels>"
        "<VerticalPixels>32</VerticalPixels><HorizontalLDMs>2</HorizontalLDMs><VerticalLDMs>1</VerticalLDMs>"
        "<Width>500</Width><Height>250</Height><PowerCount>2</PowerCount><ImageName>p.png</ImageName>"
        "</PhysicalProperties>";
    // The helper writes a fixed empty element, 21 characters long, which is swapped here for a
    // filled one.
    xml.replace(xml.find("<PhysicalProperties/>"), 21, physical);
    // The byte-order mark in front of the declaration must not stop the reader.
    writeFile(dir.path() / "c.xml", "\xEF\xBB\xBF" + xml);
    SCabinetParam p;
    // No manufacturers are passed in; the read has to succeed without finding a name.
    ASSERT_TRUE(CDeviceBase::ReadCabinetParamXml(dir.str("c.xml"), {}, &p));
    EXPECT_EQ(p.version, "r2");
    EXPECT_EQ(p.param_name, "S");
    EXPECT_DOUBLE_EQ(p.max_frame_rate, 59.94);
    EXPECT_EQ(p.chip_type, 5);
    EXPECT_EQ(p.decode_ic, "D");
    EXPECT_EQ(p.scan_mode, 16);
    // The document gives no split mode, refresh rate, brightness efficiency or calibration source.
    // The first three read 0, the last one -1.
    EXPECT_EQ(p.split_mode, 0);
    EXPECT_EQ(p.refresh_rate, 0);
    EXPECT_DOUBLE_EQ(p.dclk, 12.5);
    EXPECT_DOUBLE_EQ(p.brightness_efficiency, 0.0);
    EXPECT_EQ(p.calibration_source, -1);
    EXPECT_EQ(p.max_luminance, 900);
    // width and height count pixels and come from HorizontalPixels and VerticalPixels. The
    // elements Width and Height go to physical_width and physical_height instead, so swapping the
    // two pairs would show as 500 by 250 here.
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, 32);
    // The two LDM counts become the module columns and rows.
    EXPECT_EQ(p.module_cols, 2);
    EXPECT_EQ(p.module_rows, 1);
    EXPECT_EQ(p.physical_width, 500);
    EXPECT_EQ(p.physical_height, 250);
    EXPECT_EQ(p.power_count, 2);
    EXPECT_EQ(p.image_name, "p.png");
    EXPECT_EQ(p.capability, "c");
    EXPECT_TRUE(p.support_virtual_pixel);
    EXPECT_TRUE(p.support_temperature_drift);
    // The Capabilities element names neither of these two flags; both default to true, unlike an
    // option that is given as text.
    EXPECT_TRUE(p.support_shutter_lock);
    EXPECT_TRUE(p.support_grayscale_optimize);
    EXPECT_EQ(p.gamma_support, 2);
    // Card type 3 occurs twice and the later file, b.hex, wins. Card type 4 has no File attribute
    // and still gets an entry, with an empty text.
    EXPECT_EQ(p.fpga_firmwares, (std::map<uint8_t, std::string>{{3, "b.hex"}, {4, ""}}));
}

TEST(ManufacturerXml, ReaderCases)
{
    struct Case {
        const char* what;
        std::string xml;
        bool result;
        std::map<unsigned short, std::string> map;
    };
    // 0x10001 and 0x1 both come down to key 1, so the second name replaces the first. The text 12
    // lacks the 0x prefix and is read as 0, not as twelve.
    const std::vector<Case> cases = {
        {"low 16 bits, later wins",
         kDecl + "<Manufacturers><Manufacturer Id=\"0x10001\"><Name>A</Name></Manufacturer>"
                 "<Manufacturer Id=\"0x1\"><Name>B</Name></Manufacturer></Manufacturers>",
         true, {{1, "B"}}},
        {"id without 0x is 0, missing name empty",
         kDecl + "<Manufacturers><Manufacturer Id=\"12\"/></Manufacturers>", true, {{0, ""}}},
        {"no manufacturer", kDecl + "<Manufacturers/>", true, {}},
        {"other root", kDecl + "<Makers/>", false, {}},
        {"not xml", "<<", false, {}},
    };
    CScratch dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir.path() / "manufacturers.xml", c.xml);
        // The stale entry has to be gone after each call, the failing ones included, so a failed
        // read does not preserve what the map held before.
        std::map<unsigned short, std::string> map = {{9, "stale"}};
        // The function takes the folder, here with a trailing slash, and adds the name
        // manufacturers.xml itself.
        EXPECT_EQ(CDeviceBase::ReadManufacturerXml(dir.str() + "/", map), c.result);
        EXPECT_EQ(map, c.map);
    }
}

TEST(CustomGamutFile, WrittenWithMarkAndReadBack)
{
    CScratch dir;
    // The test does not make the ParamGamuts folder itself, so the save has to cope with a missing
    // parent, unlike the write of the layout member.
    const std::string path = dir.str("ParamGamuts/gamut");
    CProcessorKestin d(kProcessor, true);
    SDColorGamutInfo gamut;
    gamut.rx = 0.64f;
    gamut.wy = 0.329f;
    gamut.gb = 123.5f;
    d.SetCustomColorGamut(gamut);
    ASSERT_TRUE(d.SaveCustomColorGamutXml(path));
    EXPECT_EQ(readAll(path).substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(runCommand("xmllint --noout " + quoted(path)), 0);
    // The float nearest to 0.64 is about 0.639999986, and eight significant digits give this text.
    // That is close enough to read back as the same float, since neighbouring floats here lie
    // about 0.00000006 apart.
    EXPECT_EQ(xpath("string(/ColorGamut/rx)", path), "0.63999999");

    CProcessorKestin other(kProcessor, true);
    ASSERT_TRUE(other.ReadCustomColorGamutXml(path));
    const SDColorGamutInfo back = other.GetCustomColorGamut();
    EXPECT_EQ(back.rx, 0.64f);
    EXPECT_EQ(back.wy, 0.329f);
    EXPECT_EQ(back.gb, 123.5f);
    // Taking a gamut from a file does not mark the project as changed.
    EXPECT_FALSE(other.IsProjectModify(false));

    // Missing values read 0; a wrong root or a broken file changes nothing.
    writeFile(path, kDecl + "<ColorGamut><rx>0.5</rx></ColorGamut>");
    ASSERT_TRUE(other.ReadCustomColorGamutXml(path));
    EXPECT_EQ(other.GetCustomColorGamut().rx, 0.5f);
    EXPECT_EQ(other.GetCustomColorGamut().wy, 0.0f);
    // One text has the wrong root, the other is cut off. The 0.1 in the first would show up if
    // values were taken over before the root is checked; the 0.5 from the read above has to stay.
    for (const std::string& bad : {kDecl + "<Gamut><rx>0.1</rx></Gamut>", std::string("<ColorGamut>")}) {
        writeFile(path, bad);
        EXPECT_FALSE(other.ReadCustomColorGamutXml(path));
        EXPECT_EQ(other.GetCustomColorGamut().rx, 0.5f);
    }
}

TEST(FirstUsePackFile, WrittenAndApplied)
{
    CScratch dir;
    const std::string path = dir.str("CabinetParamFirstPack.xml");
    CProcessorKestin d(kProcessor, true);
    // With no parameters the file is still written, as a ParamList without entries.
    ASSERT_TRUE(d.SaveCabinetParamFirstPackXml(path));
    EXPECT_EQ(runCommand("xmllint --noout " + quoted(path)), 0);
    EXPECT_EQ(xpath("count(/ParamList/Param)", path), "0");

    // Both packs get ids 5 and 9 with first_use set, so the same id is flagged in two packs at
    // once and the write has to settle on one of them.
    for (const std::string& pack : {kPackId, kOtherPackId}) {
        SCabinetLibPackInfo info;
        info.packId = SUUID(pack);
        d.AddCabinetLibPackInfo(info);
        for (unsigned id : {5u, 9u}) {
            SCabinetParam p;
            p.param_id = id;
            p.pack_id = SUUID(pack);
            p.first_use = true;
            d.AddCabinetParam(p);
        }
    }
    // Id 7 exists in one pack, and its first_use is left as the record starts out; the file is
    // expected to list it all the same.
    SCabinetParam only;
    only.param_id = 7;
    only.pack_id = SUUID(kOtherPackId);
    d.AddCabinetParam(only);
    ASSERT_TRUE(d.SaveCabinetParamFirstPackXml(path));
    EXPECT_EQ(readAll(path).substr(0, 3), "\xEF\xBB\xBF");
    // Five parameters were added, but they share three ids, 5, 7 and 9, and an id gets one entry.
    EXPECT_EQ(xpath("count(/ParamList/Param)", path), "3");
    // Both packs flag id 5; the file names kPackId, which was added first and whose text also
    // sorts first.
    EXPECT_EQ(xpath("string(/ParamList/Param[@id=\"5\"]/Pack)", path), kPackId);
    // The second entry is id 7 although it was added last, which fits an ascending order of 5, 7,
    // 9.
    EXPECT_EQ(xpath("string(/ParamList/Param[2]/@id)", path), "7");

    // Two entries for one id: the second wins; a pack without the id clears
    // every flag of that id.
    writeFile(path, kDecl + "<ParamList><Param id=\"5\"><Pack>" + kPackId + "</Pack></Param><Param id=\"5\"><Pack>" +
                        kOtherPackId + "</Pack></Param><Param id=\"9\"><Pack>" +
                        "99999999-9999-9999-9999999999999999</Pack></Param></ParamList>");
    // The file overrides the flags set in the loop above: an entry resets its id in both packs and
    // then flags the pack it names, if that pack holds the id.
    ASSERT_TRUE(d.ReadCabinetParamFirstPackXml(path));
    EXPECT_FALSE(d.GetCabinetParamById(SUUID(kPackId), 5).first_use);
    EXPECT_TRUE(d.GetCabinetParamById(SUUID(kOtherPackId), 5).first_use);
    EXPECT_FALSE(d.GetCabinetParamById(SUUID(kPackId), 9).first_use);
    EXPECT_FALSE(d.GetCabinetParamById(SUUID(kOtherPackId), 9).first_use);
    writeFile(path, kDecl + "<List/>");
    EXPECT_FALSE(d.ReadCabinetParamFirstPackXml(path));
}

TEST(TemperatureDriftFile, ExportAndLoad)
{
    CScratch dir;
    const std::string path = dir.str("001a3c4d.ctda");
    std::vector<STemperatureDriftData> list(2);
    list[0].ColorTemperature = 20.0f;
    list[0].RX = 0.64f;
    list[1].ColorTemperature = 21.5f;
    list[1].WY = 0.329f;
    CTempDriftDataManager manager;
    ASSERT_TRUE(manager.ExportDataToFile(path, list));
    EXPECT_EQ(readAll(path).substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(runCommand("xmllint --noout " + quoted(path)), 0);
    EXPECT_EQ(xpath("string(/TemperatureDriftDataConfig/TemperatureDriftDataCount)", path), "2");

    // The list already has two entries and the load appends to them, so the size becomes 2 + 2 and
    // the data from the file sits at index 2 and 3. A caller that wants the file's data alone has
    // to clear the list first.
    std::vector<STemperatureDriftData> loaded(2);
    ASSERT_TRUE(manager.LoadDataFromFile(path, loaded));
    ASSERT_EQ(loaded.size(), 4u);
    EXPECT_EQ(loaded[2].ColorTemperature, 20.0f);
    EXPECT_EQ(loaded[2].RX, 0.64f);
    EXPECT_EQ(loaded[3].ColorTemperature, 21.5f);
    EXPECT_EQ(loaded[3].WY, 0.329f);
    EXPECT_EQ(loaded[3].reserved0, 0);

    // An empty list exports only the count; a missing value reads 0; another
    // root loads nothing.
    ASSERT_TRUE(manager.ExportDataToFile(path, {}));
    EXPECT_EQ(xpath("count(/TemperatureDriftDataConfig/*)", path), "1");
    // This document has no count element and its entry is still read, so the load does not depend
    // on the count that the export writes.
    writeFile(path, kDecl + "<TemperatureDriftDataConfig><TemperatureDriftData><RL>3</RL></TemperatureDriftData>"
                            "</TemperatureDriftDataConfig>");
    std::vector<STemperatureDriftData> one;
    ASSERT_TRUE(manager.LoadDataFromFile(path, one));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].RL, 3.0f);
    EXPECT_EQ(one[0].WY, 0.0f);
    writeFile(path, kDecl + "<Other/>");
    // With a wrong root the list passed in keeps the one entry it had.
    EXPECT_FALSE(manager.LoadDataFromFile(path, one));
    EXPECT_EQ(one.size(), 1u);
}

}  // namespace cabinet_pack_test
