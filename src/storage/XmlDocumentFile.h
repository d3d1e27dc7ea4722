#pragma once

// Whole XML documents of project storage as files.

#include <string>

#include <tinyxml2.h>

// Writes the document indented, as it is (a byte-order mark only when the
// document asks for one), replacing any file at the path; false when the file
// cannot be written whole.
bool SaveXmlDocument(const tinyxml2::XMLDocument& doc, const std::string& path);

// Loads and parses the file, with or without a byte-order mark; false when it
// cannot be read or does not parse.
bool LoadXmlDocument(tinyxml2::XMLDocument& doc, const std::string& path);
