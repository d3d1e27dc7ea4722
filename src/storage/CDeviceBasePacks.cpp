// Cabinet packs, gamut and first-use files of the device object.

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/CCabinetLibraryData.h"
#include "device/CDeviceBase.h"
#include "device/CDynaGamut.h"
#include "storage/CZipImplement.h"
#include "storage/XmlDocumentFile.h"
#include "storage/XmlElementHelpers.h"
#include "storage/StorageLogNames.h"

namespace fs = std::filesystem;

namespace {
using storagelog::kDeviceBase;

// Turns cabinet pack archives into entries of m_pCabinetLibrary and into smaller sub-packs, and
// keeps the custom gamut and the first-use choices in XML files. LoadCabinetPackBasicInfos empties
// the library, then hands each pack of a folder first to ReadCabinetPackXml, which unpacks it and
// registers its manifest and cabinets, and then to LoadCabinetPackBasicInfo, which unpacks it
// again and packs a selection. Both work in folders named after the archive and lying beside it.
// These three methods hold m_storageMutex, which must be recursive because the first calls the
// other two under its own lock.
const char* const kPackFolder = "CabinetPackage/";

// The archive path less its file name's extension; false when the file name
// has no extension or nothing before it, so that no folder beside the
// archive is taken for its unpack folder.
bool packBasePath(const std::string& archive, std::string& base)
{
    const size_t slash = archive.rfind('/');
    // The file name starts at nameAt, so a dot further left belongs to a folder: "/a.b/pack" has
    // nameAt 5 and its last dot at 2 and is refused. A dot at nameAt itself, as in "/d/.cbp",
    // leaves an empty base name and is refused too.
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = archive.rfind('.');
    if (dot == std::string::npos || dot <= nameAt) {
        spdlog::error("{}: pack \"{}\" has no file extension, not read", kDeviceBase, archive);
        return false;
    }
    // Only the last extension goes: "/p/a.b.cbp" gives "/p/a.b".
    base = archive.substr(0, dot);
    return true;
}

// Hexadecimal digits after an optional (or, with prefixRequired, required)
// "0x"; 0 when the text does not start that way. Digits past 32 bits keep
// the low bits.
uint32_t hexValue(const char* text, bool prefixRequired)
{
    // tinyxml2 returns null for an absent attribute, so a missing id reads as 0.
    if (text == nullptr) {
        return 0;
    }
    std::string_view s(text);
    // With prefixRequired only a lower-case "0x" counts, so "0X12" and "12" give 0; without it
    // "12", "0x12" and "0X12" all give 18.
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || (!prefixRequired && s[1] == 'X'))) {
        s.remove_prefix(2);
    } else if (prefixRequired) {
        return 0;
    }
    uint32_t value = 0;
    for (char c : s) {
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else {
            // The first other character ends the number and what was read so far stands: "0x1G"
            // gives 1.
            break;
        }
        // Each digit moves the earlier ones up four bits, so "0x1A2" goes 1, 0x1A, 0x1A2. The type
        // is unsigned, so bits shifted out at the top are simply dropped: "0x123456789" ends as
        // 0x23456789.
        value = value << 4 | digit;
    }
    return value;
}

// An absent attribute and an empty one both give an empty string; a std::string must not be built
// from a null pointer.
std::string attributeText(const tinyxml2::XMLElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text != nullptr ? text : std::string();
}

// A name below the pack folder: not absolute, no ".." component.
bool staysInPackFolder(const std::string& name)
{
    if (!name.empty() && name.front() == '/') {
        return false;
    }
    // Whole path components are compared, so "a..b/c.xml" passes while "a/../c.xml" does not. An
    // empty name has no components and passes.
    for (const auto& part : fs::path(name)) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

// The sub-pack takes the pack's descriptions and pictures only.
bool goesToSubPack(const std::string& fileName)
{
    static const char* const kKinds[] = {".rcvcfg", ".xml", ".png", ".jpg", ".svg", ".bmp"};
    // The kind may stand anywhere in the name and case counts: "a.xml.bak" is taken, "a.PNG" is
    // not.
    return std::any_of(std::begin(kKinds), std::end(kKinds),
                       [&](const char* kind) { return fileName.find(kind) != std::string::npos; });
}

// The regular files of a folder, by name; false when it cannot be listed.
bool regularFiles(const std::string& folder, std::vector<fs::path>& files, bool& anyEntry)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        return false;
    }
    anyEntry = false;
    for (const fs::directory_entry& entry : it) {
        // Set for subfolders as well, so a caller can tell an empty folder from one that merely
        // holds no regular files.
        anyEntry = true;
        if (entry.is_regular_file(ec)) {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no defined order; sorting makes the order of processing, and with it
    // the packs' iZOrder, repeatable.
    std::sort(files.begin(), files.end());
    return true;
}

}  // namespace

bool CDeviceBase::ReadManufacturerXml(std::string folder, std::map<unsigned short, std::string>& manufacturers)
{
    // Cleared before loading, so a false return leaves an empty map and not the entries of an
    // earlier pack.
    manufacturers.clear();
    tinyxml2::XMLDocument doc;
    if (!LoadXmlDocument(doc, folder + "manufacturers.xml")) {
        return false;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("Manufacturers");
    if (root == nullptr) {
        return false;
    }
    for (const tinyxml2::XMLElement* m = root->FirstChildElement("Manufacturer"); m != nullptr;
         m = m->NextSiblingElement("Manufacturer")) {
        // An Id without "0x" becomes 0, and one above 16 bits keeps its low half: "0x12345" is
        // stored under 0x2345. When two entries share an id the later name replaces the earlier.
        const auto id = static_cast<unsigned short>(hexValue(m->Attribute("Id"), true) & 0xFFFF);
        manufacturers[id] = GetElementNodeDataString(m, "Name", "");
    }
    return true;
}

// All checks on the document's structure come before the first write to param, so a false return
// leaves it untouched. Single missing values are not errors; they take the defaults given below.
bool CDeviceBase::ReadCabinetParamXml(std::string path, std::map<unsigned short, std::string> manufacturers,
                                      SCabinetParam* param)
{
    if (param == nullptr) {
        return false;
    }
    tinyxml2::XMLDocument doc;
    if (!LoadXmlDocument(doc, path)) {
        return false;
    }
    const tinyxml2::XMLElement* cabinet = doc.FirstChildElement("Cabinet");
    // Each lookup passes a missing Cabinet on as null, so the one test below covers it together
    // with its three required sections.
    const tinyxml2::XMLElement* basic = cabinet ? cabinet->FirstChildElement("BasicData") : nullptr;
    const tinyxml2::XMLElement* physical = cabinet ? cabinet->FirstChildElement("PhysicalProperties") : nullptr;
    const tinyxml2::XMLElement* caps = cabinet ? cabinet->FirstChildElement("Capabilities") : nullptr;
    if (basic == nullptr || physical == nullptr || caps == nullptr) {
        return false;
    }
    const tinyxml2::XMLElement* identity = basic->FirstChildElement("Identity");
    if (identity == nullptr) {
        return false;
    }
    // The manufacturer id needs its "0x", as the ids in manufacturers.xml do, so both sides of the
    // name lookup below parse alike; family and product may come without it.
    const uint32_t manufacturer = hexValue(identity->Attribute("ManufacturerId"), true);
    const uint32_t family = hexValue(identity->Attribute("FamilyId"), false);
    const uint32_t product = hexValue(identity->Attribute("ProductId"), false);

    SCabinetParam& p = *param;
    // Manufacturer fills the top 16 bits, family the next 8 and product the lowest 8: 0x0012, 0x03
    // and 0x45 give 0x00120345. The masks keep an oversized id out of its neighbour's bits. The OR
    // keeps bits param_id already had.
    p.param_id |= (manufacturer & 0xFFFF) << 16 | (family & 0xFF) << 8 | (product & 0xFF);
    p.version = GetElementNodeDataString(basic, "Revision", "");
    p.param_name = GetElementNodeDataString(basic, "ShortName", "");
    p.max_frame_rate = GetElementNodeDataDouble(basic, "MaxFrameRate", 0.0);
    p.chip_type = GetElementNodeDataInt(basic, "IcType", 0);
    // The default is -1, so a missing entry stays distinct from a stored 0.
    p.calibration_source = GetElementNodeDataInt(basic, "CalibrationSource", -1);
    p.decode_ic = GetElementNodeDataString(basic, "DecodeIC", "");
    p.scan_mode = GetElementNodeDataInt(basic, "ScanMode", 0);
    p.split_mode = GetElementNodeDataInt(basic, "SplitMode", 0);
    p.split_style = GetElementNodeDataInt(basic, "SplitStyle", 0);
    p.refresh_rate = GetElementNodeDataInt(basic, "RefreshRate", 0);
    p.gray_level = GetElementNodeDataInt(basic, "GrayLevel", 0);
    p.dclk = GetElementNodeDataDouble(basic, "DCLK", 0.0);
    // Scaled by 100 on reading: 0.5 in the file becomes 50.
    p.brightness_efficiency = GetElementNodeDataDouble(basic, "BrighetnessEfficiency", 0.0) * 100;

    p.max_luminance = GetElementNodeDataInt(physical, "Luminance", 0);
    p.width = GetElementNodeDataInt(physical, "HorizontalPixels", 0);
    p.height = GetElementNodeDataInt(physical, "VerticalPixels", 0);
    p.module_cols = GetElementNodeDataInt(physical, "HorizontalLDMs", 0);
    p.module_rows = GetElementNodeDataInt(physical, "VerticalLDMs", 0);
    p.physical_width = GetElementNodeDataInt(physical, "Width", 0);
    p.physical_height = GetElementNodeDataInt(physical, "Height", 0);
    p.power_count = GetElementNodeDataInt(physical, "PowerCount", 0);
    p.image_name = GetElementNodeDataString(physical, "ImageName", "");

    p.capability = GetElementNodeDataString(caps, "Capability", "");
    p.support_virtual_pixel = GetElementNodeDataBool(caps, "VirtualPixels", false);
    p.support_temperature_drift = GetElementNodeDataBool(caps, "TemperatureDrift", false);
    // Unlike the two flags above, this one and GrayScaleOptimize count as supported when the file
    // does not mention them.
    p.support_shutter_lock = GetElementNodeDataBool(caps, "ShutterLock", true);
    p.gamma_support = GetElementNodeDataInt(caps, "GammaSupport", 0);
    p.support_grayscale_optimize = GetElementNodeDataBool(caps, "GrayScaleOptimize", true);

    // Firmware is optional; without it or its FPGA element the loop does not run and the cabinet
    // is still accepted.
    const tinyxml2::XMLElement* firmware = cabinet->FirstChildElement("Firmware");
    const tinyxml2::XMLElement* fpga = firmware ? firmware->FirstChildElement("FPGA") : nullptr;
    for (const tinyxml2::XMLElement* option = fpga ? fpga->FirstChildElement("Option") : nullptr; option != nullptr;
         option = option->NextSiblingElement("Option")) {
        const int cardType = option->IntAttribute("CardType", 0);
        // The key is the card type's low 8 bits, so 258 lands on 2, and a later option with the
        // same key replaces the earlier file name.
        p.fpga_firmwares[static_cast<uint8_t>(cardType)] = attributeText(option, "File");
    }

    const auto company = manufacturers.find(static_cast<unsigned short>(manufacturer & 0xFFFF));
    // An unlisted manufacturer is no error; company_name then keeps the value it came with.
    if (company != manufacturers.end()) {
        p.company_name = company->second;
    }
    return true;
}

bool CDeviceBase::ReadCabinetPackXml(std::string path)
{
    std::lock_guard<std::recursive_mutex> lock(m_storageMutex);
    std::string base;
    if (!packBasePath(path, base)) {
        return false;
    }
    std::string unpackFolder = base + "/";
    // Files left from an earlier unpacking would otherwise mix with this archive's and could be
    // read as part of it.
    if (CZipImplement::FolderExist(unpackFolder)) {
        CZipImplement::RemoveFolder(unpackFolder);
    }
    CZipImplement::CreatedFolder(unpackFolder, false);
    CZipImplement unpack;
    if (!unpack.Zip_UnPackFiles(path, unpackFolder)) {
        return false;
    }

    const std::string packFolder = unpackFolder + kPackFolder;
    std::map<unsigned short, std::string> manufacturers;
    // The result is not checked: a pack without a manufacturer list is still read, and its
    // cabinets get no company name from here.
    ReadManufacturerXml(packFolder, manufacturers);

    tinyxml2::XMLDocument manifest;
    if (!LoadXmlDocument(manifest, packFolder + "manifest.xml")) {
        return false;
    }
    const tinyxml2::XMLElement* root = manifest.FirstChildElement("CabinetPackage");
    // A missing FormatVersion reads as 0 and is accepted; other values are refused before anything
    // reaches the library.
    if (root == nullptr || root->IntAttribute("FormatVersion", 0) != 0) {
        return false;
    }
    const tinyxml2::XMLElement* basic = root->FirstChildElement("BasicData");
    const tinyxml2::XMLElement* packId = basic ? basic->FirstChildElement("PackId") : nullptr;
    if (packId == nullptr) {
        return false;
    }

    SCabinetLibPackInfo info;
    const std::string source = attributeText(packId, "SourceUUID");
    // The first character of SourceUUID is dropped, so "xABCD" gives "ABCD". The test for empty is
    // needed because substr(1) on an empty string throws.
    info.packId = SUUID(source.empty() ? source : source.substr(1));
    info.strFirmwareVersion = attributeText(packId, "FirmwareVersion");
    info.strName = GetElementNodeDataString(basic, "Name", "");
    info.strIssue = GetElementNodeDataString(basic, "Issue", "");
    info.strType = GetElementNodeDataString(basic, "Type", "");
    info.bBuiltIn = GetElementNodeDataBool(basic, "BuiltIn", false);
    info.strOrganisation = GetElementNodeDataString(basic, "Organisation", "");
    info.strCreationDate = GetElementNodeDataString(basic, "CreationDate", "");
    // The count is taken before the pack is added, so with two packs present the new one gets 2.
    info.iZOrder = m_pCabinetLibrary->GetCabinetLibPackCount();
    // The pack is registered before its file list is looked at, so the false return for a missing
    // FileList still leaves it in the library.
    m_pCabinetLibrary->AddCabinetLibPackInfo(info);

    const tinyxml2::XMLElement* fileList = root->FirstChildElement("FileList");
    if (fileList == nullptr) {
        return false;
    }
    std::vector<std::string> names;
    for (const tinyxml2::XMLElement* file = fileList->FirstChildElement("File"); file != nullptr;
         file = file->NextSiblingElement("File")) {
        if (attributeText(file, "FileType") != "Cabinet Config") {
            continue;
        }
        const char* text = file->GetText();
        names.emplace_back(text != nullptr ? text : "");
    }
    for (const std::string& name : names) {
        if (!staysInPackFolder(name)) {
            spdlog::warn("{}/{}: \"{}\" lists \"{}\" outside its package, skipped", kDeviceBase, "ReadCabinetPackXml", path,
                         name);
            continue;
        }
        SCabinetParam param;
        ReadCabinetParamXml(packFolder + name, manufacturers, &param);
        // These two come from the manifest, not the cabinet's own file, and tie the cabinet to the
        // pack just registered.
        param.pack_id = info.packId;
        param.status = info.strType;
        m_pCabinetLibrary->AddCabinetParam(param);
    }
    return true;
}

bool CDeviceBase::LoadCabinetPackBasicInfo(std::string path)
{
    std::lock_guard<std::recursive_mutex> lock(m_storageMutex);
    if (!CZipImplement::FileExist(path)) {
        return false;
    }
    std::string base;
    if (!packBasePath(path, base)) {
        return false;
    }
    // For "/p/a.cbp" the archive unpacks into "/p/a", the selection gathers in
    // "/p/a_sub/CabinetPackage/" and the result is "/p/a_sub.scbp".
    std::string subFolder = base + "_sub/" + kPackFolder;
    if (CZipImplement::FolderExist(subFolder)) {
        CZipImplement::RemoveFolder(subFolder);
    }
    CZipImplement::CreatedFolder(subFolder, false);
    CZipImplement unpack;
    if (!unpack.Zip_UnPackFiles(path, base)) {
        // Only a failed unpacking removes the unpack folder; on the other paths it stays beside
        // the archive, while the "_sub" folder goes in each case.
        CZipImplement::RemoveFolder(base);
        CZipImplement::RemoveFolder(base + "_sub");
        return false;
    }
    std::vector<fs::path> files;
    bool anyEntry = false;
    // Only files directly in the pack folder are considered; what lies in its subfolders does not
    // reach the sub-pack.
    if (!regularFiles(base + "/" + kPackFolder, files, anyEntry) || !anyEntry) {
        CZipImplement::RemoveFolder(base + "_sub");
        return false;
    }
    // The sub folder is scratch: its copies need not reach the disk, the
    // sub-pack written from it does.
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        std::error_code ec;
        // The name test comes first, so files of other kinds are neither copied nor reported. A
        // failed copy is logged and the sub-pack is made without that file.
        if (goesToSubPack(name) && !fs::copy_file(file, subFolder + name, fs::copy_options::overwrite_existing, ec)) {
            spdlog::error("{}/{}: \"{}\" not copied for the sub-pack: {}", kDeviceBase, "LoadCabinetPackBasicInfo",
                          file.string(), ec.message());
        }
    }
    // The sub-pack is replaced only once the new one is whole.
    CZipImplement pack;
    const bool written = pack.Zip_PackFiles(subFolder, base + "_sub.scbp");
    if (!written) {
        spdlog::error("{}/{}: sub-pack of \"{}\" not written", kDeviceBase, "LoadCabinetPackBasicInfo", path);
    }
    CZipImplement::RemoveFolder(base + "_sub");
    return written;
}

bool CDeviceBase::LoadCabinetPackBasicInfos(std::string folder)
{
    std::lock_guard<std::recursive_mutex> lock(m_storageMutex);
    if (folder.empty()) {
        return false;
    }
    // The library is emptied before the folder is listed, so a folder that is unreadable or has no
    // entries returns false with no packs loaded; an empty folder name returns earlier and keeps
    // them.
    m_pCabinetLibrary->DeleteAllCabinetLibPack();
    if (folder.back() != '/') {
        folder += '/';
    }
    std::vector<fs::path> files;
    bool anyEntry = false;
    if (!regularFiles(folder, files, anyEntry) || !anyEntry) {
        return false;
    }
    // The list was taken before the loop, so folders and sub-packs created while it runs are not
    // visited.
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        // A sub-pack from an earlier run, such as "a_sub.scbp", does not match because an "s"
        // follows its dot, so it is not processed as a pack.
        if (name.find(".cbp") == std::string::npos) {
            continue;
        }
        // This call goes first because it clears the unpack folder, which the next one fills
        // without clearing. Neither result is checked: a bad pack does not stop the others, and
        // the method still returns true.
        ReadCabinetPackXml(folder + name);
        LoadCabinetPackBasicInfo(folder + name);
    }
    return true;
}

bool CDeviceBase::SaveCustomColorGamutXml(std::string path)
{
    const SDColorGamutInfo gamut = m_pDynaGamut->GetCustomColorGamut();
    tinyxml2::XMLDocument doc;
    StartXmlDocument(doc);
    tinyxml2::XMLElement* root = InsertElement(&doc, "ColorGamut");
    AddSubNodeElement(&doc, root, "id", static_cast<int32_t>(0));
    // These tags must match those in ReadCustomColorGamutXml; a tag that differs would read back
    // as 0.0 there. The id above is written but not read back.
    const std::pair<const char*, float> values[] = {
        {"rb", gamut.rb}, {"rx", gamut.rx}, {"ry", gamut.ry}, {"gb", gamut.gb}, {"gx", gamut.gx}, {"gy", gamut.gy},
        {"bb", gamut.bb}, {"bx", gamut.bx}, {"by", gamut.by}, {"wb", gamut.wb}, {"wx", gamut.wx}, {"wy", gamut.wy}};
    for (const auto& [name, value] : values) {
        AddSubNodeElement(&doc, root, name, value);
    }
    // The path ends in a file name, so true is passed here, where the calls for plain folders pass
    // false.
    CZipImplement::CreatedFolder(path, true);
    if (!SaveXmlDocument(doc, path)) {
        spdlog::error("{}/{}: \"{}\" not written", kDeviceBase, "SaveCustomColorGamutXml", path);
        return false;
    }
    return true;
}

bool CDeviceBase::ReadCustomColorGamutXml(std::string path)
{
    // No gamut file yet (the usual case at start): the gamut stays as it is.
    std::error_code ec;
    // The overload with an error code does not throw; a path whose state cannot be determined
    // counts as absent.
    if (!fs::exists(path, ec)) {
        spdlog::debug("{}/{}: no custom gamut file at \"{}\"", kDeviceBase, "ReadCustomColorGamutXml", path);
        return false;
    }
    tinyxml2::XMLDocument doc;
    if (!LoadXmlDocument(doc, path)) {
        return false;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("ColorGamut");
    if (root == nullptr) {
        return false;
    }
    SDColorGamutInfo gamut;
    // Pairing each tag with the address of its field lets one loop fill the struct. A missing tag
    // sets its field to 0.0 and does not keep the current value.
    std::pair<const char*, float*> values[] = {
        {"rb", &gamut.rb}, {"rx", &gamut.rx}, {"ry", &gamut.ry}, {"gb", &gamut.gb}, {"gx", &gamut.gx}, {"gy", &gamut.gy},
        {"bb", &gamut.bb}, {"bx", &gamut.bx}, {"by", &gamut.by}, {"wb", &gamut.wb}, {"wx", &gamut.wx}, {"wy", &gamut.wy}};
    for (auto& [name, value] : values) {
        *value = GetElementNodeDataFloat(root, name, 0.0f);
    }
    // Reached only with a parsed document and its root found, so the earlier failures leave the
    // gamut in use unchanged.
    m_pDynaGamut->SetCustomColorGamut(gamut);
    return true;
}

bool CDeviceBase::SaveCabinetParamFirstPackXml(std::string path)
{
    std::map<SUUID, std::map<unsigned int, SCabinetParam>> params;
    m_pCabinetLibrary->GetAllCabinetParam(params);
    std::map<unsigned int, SUUID> firstUse;
    for (const auto& [pack, byId] : params) {
        for (const auto& [id, param] : byId) {
            if (param.first_use) {
                // The map is turned round from pack-to-ids to id-to-pack. emplace keeps an
                // existing entry, so if two packs mark the same id, the pack that sorts first by
                // SUUID is saved.
                firstUse.emplace(id, pack);
            }
        }
    }
    tinyxml2::XMLDocument doc;
    StartXmlDocument(doc);
    tinyxml2::XMLElement* root = InsertElement(&doc, "ParamList");
    // With no cabinet marked, an empty ParamList is still written, so the file does not keep old
    // choices.
    for (const auto& [id, pack] : firstUse) {
        tinyxml2::XMLElement* item = AddSubNodeElement(&doc, root, "Param");
        item->SetAttribute("id", id);
        AddSubNodeElement(&doc, item, "Pack", pack.ToString());
    }
    CZipImplement::CreatedFolder(path, true);
    if (!SaveXmlDocument(doc, path)) {
        spdlog::error("{}/{}: \"{}\" not written", kDeviceBase, "SaveCabinetParamFirstPackXml", path);
        return false;
    }
    return true;
}

bool CDeviceBase::ReadCabinetParamFirstPackXml(std::string path)
{
    tinyxml2::XMLDocument doc;
    if (!LoadXmlDocument(doc, path)) {
        return false;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("ParamList");
    if (root == nullptr) {
        return false;
    }
    std::map<unsigned int, SUUID> firstUse;
    for (const tinyxml2::XMLElement* item = root->FirstChildElement("Param"); item != nullptr;
         item = item->NextSiblingElement("Param")) {
        // A repeated id keeps its last pack, and a Param without an id is filed under 0.
        firstUse[item->UnsignedAttribute("id", 0)] = SUUID(GetElementNodeDataString(item, "Pack", ""));
    }
    // Applied after the whole list is read, so each id is set once, in ascending order.
    for (const auto& [id, pack] : firstUse) {
        m_pCabinetLibrary->SetCabinetFirstUsePack(id, pack);
    }
    return true;
}
