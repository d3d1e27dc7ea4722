#include "storage/XmlDocumentFile.h"

#include "storage/FileReplace.h"

bool SaveXmlDocument(const tinyxml2::XMLDocument& doc, const std::string& path)
{
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc.Print(&printer);
    // CStrSize counts the terminating NUL.
    const std::string text(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
    // The archive holding the member is written to disk as a whole.
    return CFileReplace::WriteBytes(path, text, false);
}

bool LoadXmlDocument(tinyxml2::XMLDocument& doc, const std::string& path)
{
    return !path.empty() && doc.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS;
}
