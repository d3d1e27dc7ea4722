#include "storage/XmlDocumentFile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "storage/FileReplace.h"

void StartXmlDocument(tinyxml2::XMLDocument& doc)
{
    doc.Clear();
    doc.SetBOM(true);
    doc.InsertFirstChild(doc.NewDeclaration());
}

bool SaveXmlDocument(tinyxml2::XMLDocument& doc, const std::string& path)
{
    doc.SetBOM(true);
    return CFileReplace::Write(path, [&doc](std::FILE* out) {
        tinyxml2::XMLPrinter printer(out);
        doc.Print(&printer);
        return std::ferror(out) == 0;
    });
}

bool LoadXmlDocument(tinyxml2::XMLDocument& doc, const std::string& path)
{
    // Only regular files: a folder would be read as a file of any length.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        doc.Clear();
        return false;
    }
    return doc.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS;
}
