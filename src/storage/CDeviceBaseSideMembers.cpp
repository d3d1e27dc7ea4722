// Side members of a project archive: the pictures, the 3D LUT table, the
// preset snapshots and the cabinet parameter files, and the receiving cards'
// gamut state that every load ends with.

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <spdlog/spdlog.h>
#include <tinyxml2.h>

#include "device/C3DLUT.h"
#include "device/CDeviceBase.h"
#include "device/CNetwork.h"
#include "device/CPresetsParam.h"
#include "device/CRcvStatusData.h"
#include "device/CTestPattern.h"
#include "device/CViewParam.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/CZipImplement.h"
#include "storage/FileReplace.h"
#include "storage/XmlElementHelpers.h"
#include "storage/StorageLogNames.h"

namespace fs = std::filesystem;

namespace {
using storagelog::kDeviceBase;

// A picture is read back only when it is smaller than this.
constexpr uint64_t kPictureLimit = 8ull * 1024 * 1024;
// The 3D LUT member: 17 x 17 x 17 entries, lines of at most this many bytes.
constexpr int kLutSize = 17;
constexpr size_t kLutLineLimit = 1023;

bool exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

void removeMemberFile(const std::string& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

// Writes the bytes as the whole member file. False when it cannot be written.
bool writeMemberBytes(const std::string& path, const char* data, size_t length)
{
    const bool written = CFileReplace::Write(
        path, [&](std::FILE* out) { return std::fwrite(data, 1, length, out) == length; }, false);
    if (!written)
        spdlog::error("{}/{}: \"{}\" could not be written", kDeviceBase, "WriteSideMember", path);
    return written;
}

// A side member with bytes; one without leaves no file.
bool writeSideMember(const std::string& path, const std::string& bytes)
{
    return bytes.empty() || writeMemberBytes(path, bytes.data(), bytes.size());
}

// The picture member at path, read whole when it is smaller than the limit,
// then removed. False for a file that cannot be opened, is too large or is
// read short.
bool readPictureMember(const std::string& path, std::string& bytes)
{
    bool whole = false;
    {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
        if (size >= 0 && static_cast<uint64_t>(size) < kPictureLimit) {
            bytes.resize(static_cast<size_t>(size));
            in.seekg(0);
            in.read(bytes.data(), size);
            whole = in.gcount() == size;
        }
    }
    removeMemberFile(path);
    return whole;
}

// The leading decimal number of the text, with "." as decimal point; 0 when
// it holds none.
double leadingNumber(const std::string& text)
{
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text.c_str(), nullptr, c);
}

// The text between the line's first and last double quote; false when it
// holds fewer than two.
bool quotedText(const std::string& line, std::string& text)
{
    const size_t first = line.find('"');
    const size_t last = line.rfind('"');
    if (first == std::string::npos || last == first)
        return false;
    text = line.substr(first + 1, last - first - 1);
    return true;
}

// One line of at most the limit's bytes (the rest of a longer line is
// skipped), without its line end: LF, CR LF or none at the end of the file.
bool readLine(std::streambuf& in, std::string& line)
{
    line.clear();
    bool any = false;
    for (int c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() < kLutLineLimit)
            line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

void appendFixed(std::string& out, float value)
{
    char text[64];
    const auto r = std::to_chars(text, text + sizeof(text), static_cast<double>(value), std::chars_format::fixed, 6);
    out.append(text, r.ptr);
}

std::string presetPath(const std::string& folder, int slot)
{
    return folder + "Preset" + std::to_string(slot);
}

// The regular files directly in folder whose name holds ".rcvbp"; false
// when the folder cannot be listed.
bool listCabinetFiles(const std::string& folder, std::vector<fs::path>& files)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return false;
    for (const fs::directory_entry& entry : it) {
        std::error_code statusError;
        if (fs::is_regular_file(entry.symlink_status(statusError)) &&
            entry.path().filename().string().find(".rcvbp") != std::string::npos)
            files.push_back(entry.path());
    }
    return true;
}

// Copies the files into target (ending in "/"), each replacing a file of its
// name there, written to disk with sync. False when one could not be copied.
bool copyFilesInto(const std::vector<fs::path>& files, const std::string& target, bool sync)
{
    bool copied = true;
    for (const fs::path& file : files) {
        if (!CZipImplement::DCopyFile(file.string(), target + file.filename().string(), sync)) {
            spdlog::error("{}/{}: \"{}\" could not be copied into \"{}\"", kDeviceBase, "CabinetParamFile", file.string(),
                          target);
            copied = false;
        }
    }
    return copied;
}

}  // namespace

// ---- pictures ----

bool CDeviceBase::WriteBackgroundFile(const std::string& path)
{
    return writeSideMember(path, BackgroundFileBytes());
}

std::string CDeviceBase::BackgroundFileBytes()
{
    const uint64_t length = m_pViewParam->GetBackgroundPicLength();
    const char* data = m_pViewParam->GetBackgroundPictrue();
    return length == 0 || data == nullptr ? std::string() : std::string(data, static_cast<size_t>(length));
}

bool CDeviceBase::ReadBackgroundFile(const std::string& path)
{
    m_pViewParam->SetBackgroundPicInfo(nullptr, 0);
    if (!exists(path))
        return true;
    std::string bytes;
    if (!readPictureMember(path, bytes))
        return false;
    m_pViewParam->SetBackgroundPicInfo(bytes.data(), bytes.size());
    return true;
}

bool CDeviceBase::WriteTestPatternPicture(const std::string& path)
{
    return writeSideMember(path, TestPatternPictureBytes());
}

std::string CDeviceBase::TestPatternPictureBytes() { return m_pTestPattern->GetCustomPicture(); }

bool CDeviceBase::ReadTestPatternPicture(const std::string& path)
{
    if (!exists(path))
        return true;
    std::string bytes;
    if (!readPictureMember(path, bytes))
        return false;
    m_pTestPattern->SetTestPatternPicture(bytes.data(), bytes.size());
    return true;
}

bool CDeviceBase::WriteFramePicture(int index, const std::string& path)
{
    return writeSideMember(path, FramePictureBytes(index));
}

std::string CDeviceBase::FramePictureBytes(int index) { return m_pNetwork->GetFrameImageBuff(index); }

bool CDeviceBase::ReadFramePicture(int index, const std::string& path)
{
    if (!exists(path))
        return true;
    std::string bytes;
    if (!readPictureMember(path, bytes) || index < 0 || index >= SFrameMultiplexing::kFrameCount)
        return false;
    m_pNetwork->SetFrameMultiplexingImage(index, bytes.data(), bytes.size());
    return true;
}

// ---- 3D LUT ----

bool CDeviceBase::Write3DLUTFile(const std::string& path)
{
    return writeSideMember(path, LUTFileText());
}

std::string CDeviceBase::LUTFileText()
{
    const std::string fileName = m_p3DLUT->Get3DLUTFileName();
    if (fileName.empty())
        return std::string();
    const std::vector<S3DLUTPoint> table = m_p3DLUT->Get3DLUTData();
    std::string text = "FILENAME \"" + fileName + "\"\r\nTITLE \"" + m_p3DLUT->Get3DLUTTitle() +
                       "\"\r\nLUT_3D_SIZE " + std::to_string(kLutSize) + "\r\n";
    text.reserve(text.size() + table.size() * 30);
    for (const S3DLUTPoint& point : table) {
        appendFixed(text, point.red);
        text += ' ';
        appendFixed(text, point.green);
        text += ' ';
        appendFixed(text, point.blue);
        text += "\r\n";
    }
    return text;
}

bool CDeviceBase::Read3DLUTFile(const std::string& path)
{
    if (!exists(path))
        return true;
    std::filebuf in;
    if (in.open(path, std::ios::in | std::ios::binary) == nullptr) {
        removeMemberFile(path);
        return false;
    }
    std::vector<S3DLUTPoint> table = m_p3DLUT->Get3DLUTData();
    size_t dataLines = 0;
    std::string line;
    std::string text;
    while (readLine(in, line)) {
        if (line.empty())
            continue;
        if (line.find("FILENAME") != std::string::npos) {
            if (quotedText(line, text))
                m_p3DLUT->Set3DLUTFileName(text);
        } else if (line.find("TITLE") != std::string::npos) {
            if (quotedText(line, text))
                m_p3DLUT->Set3DLUTTitle(text);
        } else if (line.find("LUT_3D_SIZE") == std::string::npos) {
            // A data line: before the first space, between the first and
            // the last space, after the last space.
            if (dataLines < table.size()) {
                const size_t first = line.find(' ');
                const size_t last = line.rfind(' ');
                S3DLUTPoint& point = table[dataLines];
                point.red = static_cast<float>(leadingNumber(line.substr(0, first)));
                point.green = static_cast<float>(
                    first != std::string::npos && last > first ? leadingNumber(line.substr(first + 1, last - first - 1))
                                                               : 0.0);
                point.blue = static_cast<float>(last != std::string::npos ? leadingNumber(line.substr(last + 1)) : 0.0);
            }
            ++dataLines;
        }
    }
    in.close();
    m_p3DLUT->Set3DLUTData(table.data());
    removeMemberFile(path);
    return true;
}

// ---- preset snapshots ----

bool CDeviceBase::WritePresetInfo(const std::string& folder)
{
    bool written = true;
    const int count = m_pPresetsParam->GetPresetCount();
    for (int slot = 0; slot < count; ++slot) {
        if (!m_pPresetsParam->GetPresetValid(slot))
            continue;
        const SPresetConfig config = m_pPresetsParam->GetPresetConfig(slot);
        std::string path = presetPath(folder, slot);
        CZipImplement::CreatedFolder(path, true);
        const size_t length =
            config.data ? static_cast<size_t>(std::min<uint64_t>(config.length, config.data->size())) : 0;
        if (!writeMemberBytes(path, config.data ? config.data->data() : "", length))
            written = false;
    }
    return written;
}

bool CDeviceBase::ReadPresetInfo(const std::string& folder)
{
    bool allRead = true;
    for (int slot = 0; slot < CPresetsParam::kPresetCount; ++slot) {
        const std::string path = presetPath(folder, slot);
        if (!exists(path)) {
            m_pPresetsParam->CancelPreset(slot);
            continue;
        }
        // A snapshot that cannot be read or parsed leaves its slot as it is;
        // the other slots are still read.
        std::string bytes;
        bool read = false;
        {
            std::ifstream in(path, std::ios::binary);
            if (in) {
                bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                read = !in.bad();
            }
        }
        tinyxml2::XMLDocument doc;
        if (!read || doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) {
            spdlog::error("{}/{}: preset snapshot \"{}\" could not be read", kDeviceBase, "ReadPresetInfo", path);
            allRead = false;
            continue;
        }
        SPresetConfig config = m_pPresetsParam->GetPresetConfig(slot);
        config.bValid = GetElementNodeDataBool(doc.FirstChildElement("Valid"), "LockOnOff", true);
        config.bColorMask = GetElementNodeDataBool(doc.FirstChildElement("ColorMask"), "Enable", false);
        config.bPositionMask = GetElementNodeDataBool(doc.FirstChildElement("PositionMask"), "Enable", false);
        config.bVideoMask = GetElementNodeDataBool(doc.FirstChildElement("VideoMask"), "Enable", false);
        config.bDynamicColorMask = GetElementNodeDataBool(doc.FirstChildElement("DynaColorMask"), "Enable", false);
        config.length = bytes.size();
        config.data = std::make_shared<const std::string>(std::move(bytes));
        m_pPresetsParam->SetPresetConfig(slot, config);
        removeMemberFile(path);
    }
    CZipImplement::RemoveFolder(folder);
    return allRead;
}

// ---- cabinet parameter files ----

bool CDeviceBase::WriteCabinetParamFile(const std::string& folder, bool moveCabinetParams)
{
    CMiravoAuxiliary auxiliary;
    const std::string source = auxiliary.GetRunParamTempPath(GetProcessorID().ToString());
    std::vector<fs::path> files;
    if (source.empty() || !CZipImplement::FolderExist(source) || !listCabinetFiles(source, files))
        return true;
    bool copied = true;
    if (!files.empty()) {
        std::string target = folder;
        if (!CZipImplement::FolderExist(target))
            CZipImplement::CreatedFolder(target, false);
        // Copies into the work folder are packed, not kept.
        copied = copyFilesInto(files, folder, false);
    }
    // The running files go only once all of them are in the archive's folder.
    if (moveCabinetParams && copied)
        CZipImplement::RemoveFolder(source);
    return copied;
}

bool CDeviceBase::ReadCabinetParamFile(const std::string& folder)
{
    CMiravoAuxiliary auxiliary;
    std::string target = auxiliary.GetRunParamTempPath(GetProcessorID().ToString());
    if (target.empty())
        return false;
    if (!CZipImplement::FolderExist(target))
        CZipImplement::CreatedFolder(target, false);
    target += "/";
    std::vector<fs::path> files;
    if (!CZipImplement::FolderExist(folder) || !listCabinetFiles(folder, files))
        return false;
    const bool copied = copyFilesInto(files, target, true);
    CZipImplement::RemoveFolder(folder);
    return copied;
}

// ---- receiving-card gamut state ----

void CDeviceBase::UpdateReceiverColorGamut()
{
    std::vector<SReceiverStatus> cards;
    m_pRcvStatusData->GetAllReceiversInfo(cards);
    RecomputeReceiverGamuts(cards, ECalibRule::Keep, true);
}
