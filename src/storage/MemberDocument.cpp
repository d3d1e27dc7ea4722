#include "storage/MemberDocument.h"

#include <filesystem>
#include <system_error>

#include "storage/FileReplace.h"

std::string MemberDocumentText(const tinyxml2::XMLDocument& doc)
{
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc.Print(&printer);
    const int size = printer.CStrSize();  // counts the final NUL
    return std::string(printer.CStr(), size > 0 ? static_cast<size_t>(size - 1) : 0);
}

bool SaveMemberDocument(const tinyxml2::XMLDocument& doc, const std::string& path)
{
    return SaveMemberBytes(path, MemberDocumentText(doc));
}

bool SaveMemberBytes(const std::string& path, const std::string& bytes)
{
    // Members are written into a work folder that is packed afterwards; the
    // archive, not each member, is written to disk.
    return CFileReplace::WriteBytes(path, bytes, false);
}

bool LoadMemberDocument(tinyxml2::XMLDocument& doc, const std::string& path)
{
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return false;
    return doc.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS;
}
