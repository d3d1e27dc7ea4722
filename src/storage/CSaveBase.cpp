#include <cmath>
#include <cstdio>
#include <fstream>

#include <spdlog/spdlog.h>

#include "storage/CSaveParam.h"
#include "storage/CZipImplement.h"
#include "storage/FileReplace.h"

namespace {

// The file's document and counter; a file that cannot be opened gives false
// and leaves both.
bool readCounted(const std::string& path, nlohmann::json& doc, uint32_t& count)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        return false;
    }
    doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || doc.is_null()) {
        doc = nullptr;
        count = 0;
        return true;
    }
    count = CSaveBase::LoadCountFile(doc);
    return true;
}

}  // namespace

bool CSaveBase::Save(const std::function<void(nlohmann::json& doc)>& build)
{
    std::lock_guard<std::mutex> lock(m_storeMutex);
    nlohmann::json doc = nlohmann::json::object();
    build(doc);
    SaveCountFile(doc["countfile"]);
    return SelectFileToSave(doc);
}

nlohmann::json CSaveBase::Load()
{
    std::lock_guard<std::mutex> lock(m_storeMutex);
    nlohmann::json doc;
    SelectFileToLoad(doc);
    return doc;
}

void CSaveBase::SaveCountFile(nlohmann::json& countfile)
{
    ++m_saveCount;
    if (!countfile.is_object()) {
        countfile = nlohmann::json::object();
    }
    countfile["count_num"] = m_saveCount;
}

uint32_t CSaveBase::LoadCountFile(const nlohmann::json& doc)
{
    if (!doc.is_object()) {
        return 0;
    }
    const auto countfile = doc.find("countfile");
    if (countfile == doc.end() || !countfile->is_object()) {
        return 0;
    }
    const auto count = countfile->find("count_num");
    if (count == countfile->end()) {
        return 0;
    }
    if (count->is_number_unsigned()) {
        return static_cast<uint32_t>(count->get<uint64_t>());
    }
    if (count->is_number_integer()) {
        return static_cast<uint32_t>(count->get<int64_t>());
    }
    if (count->is_number_float()) {
        const double value = count->get<double>();
        return std::isfinite(value) && value >= 0.0 && value <= 4294967295.0 ? static_cast<uint32_t>(value) : 0;
    }
    return 0;
}

std::string CSaveBase::Serialise(const nlohmann::json& doc)
{
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool CSaveBase::SelectFileToSave(const nlohmann::json& doc)
{
    const bool first = m_saveCount1 <= m_saveCount2;
    const std::string target = first ? getParamPath() : getParamPathBackup();
    const std::string text = Serialise(doc);
    bool opened = false;
    bool written = false;
    const bool replaced = CFileReplace::Write(
        target,
        [&](std::FILE* out) {
            opened = true;
            written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
            return written;
        },
        true, 0666);
    if (!opened) {
        spdlog::error("file open faild {}", target);
    } else if (!written) {
        spdlog::error("file write faild {}", target);
    } else if (!replaced) {
        spdlog::error("file close faild {}", target);
    }
    if (first) {
        m_saveCount1 = m_saveCount;
        spdlog::info("m_saveCount = {},m_saveCount1 = {}", m_saveCount, m_saveCount1);
    } else {
        m_saveCount2 = m_saveCount;
        spdlog::info("m_saveCount = {},m_saveCount2 = {}", m_saveCount, m_saveCount2);
    }
    return replaced;
}

void CSaveBase::SelectFileToLoad(nlohmann::json& doc)
{
    const std::string first = getParamPath();
    const std::string second = getParamPathBackup();
    const int64_t size1 = CZipImplement::GetFileSize(first);
    const int64_t size2 = CZipImplement::GetFileSize(second);
    if (size1 <= 0 && size2 <= 0) {
        return;
    }
    if (size1 <= 0) {
        CZipImplement::DCopyFile(second, first);
    } else if (size2 <= 0) {
        CZipImplement::DCopyFile(first, second);
    }

    nlohmann::json doc1;
    nlohmann::json doc2;
    if (readCounted(first, doc1, m_saveCount1)) {
        if (doc1.is_null()) {
            spdlog::info("jsRoot1 parse json data failed");
        } else {
            spdlog::info("SelectFileToLoad m_saveCount1 = {}", m_saveCount1);
        }
    }
    if (readCounted(second, doc2, m_saveCount2)) {
        if (doc2.is_null()) {
            spdlog::info("jsRoot2 parse json data failed");
        } else {
            spdlog::info("SelectFileToLoad m_saveCount2 = {}", m_saveCount2);
        }
    }
    if (m_saveCount1 == 0 && m_saveCount2 == 0) {
        spdlog::info("m_saveCount1 = {},m_saveCount2 = {}", m_saveCount1, m_saveCount2);
        return;
    }
    if (m_saveCount2 > m_saveCount1) {
        m_saveCount = m_saveCount2;
        doc = std::move(doc2);
        spdlog::info("load senderData file2 start\n");
    } else {
        m_saveCount = m_saveCount1;
        doc = std::move(doc1);
        spdlog::info("load senderData file1 start\n");
    }
}
