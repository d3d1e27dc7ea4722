#include "storage/MemberDocument.h"

#include <filesystem>
#include <system_error>

#include "storage/FileReplace.h"

bool SaveMemberDocument(const tinyxml2::XMLDocument& doc, const std::string& path)
{
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc.Print(&printer);
    const int size = printer.CStrSize();  // counts the final NUL
    const std::string text(printer.CStr(), size > 0 ? static_cast<size_t>(size - 1) : 0);
    // Members are written into a work folder that is packed afterwards; the
    // archive, not each member, is written to disk.
    return CFileReplace::WriteBytes(path, text, false);
}

bool LoadMemberDocument(tinyxml2::XMLDocument& doc, const std::string& path)
{
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return false;
    return doc.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS;
}
