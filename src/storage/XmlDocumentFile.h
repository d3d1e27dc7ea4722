#pragma once

// Whole XML files of project storage: written with the UTF-8 byte-order mark
// and the version 1.0 declaration, indented, replacing the target whole.

#include <string>

#include <tinyxml2.h>

// A new document holding only the declaration.
void StartXmlDocument(tinyxml2::XMLDocument& doc);
// Writes the document over path through a temporary file; false, the
// target left as it was, when it cannot be written.
bool SaveXmlDocument(tinyxml2::XMLDocument& doc, const std::string& path);
// Parses the file (with or without the mark); false when it cannot be read
// or parsed.
bool LoadXmlDocument(tinyxml2::XMLDocument& doc, const std::string& path);
