#pragma once

// Saving and loading the XML member files of a project archive.

#include <string>

#include <tinyxml2.h>

// Saves the document indented (four spaces a level), without a byte-order
// mark, replacing the file at path whole. False when it cannot be written.
bool SaveMemberDocument(const tinyxml2::XMLDocument& doc, const std::string& path);

// Loads and parses the file at path (a byte-order mark is accepted). False
// when the file is missing, unreadable or not well-formed.
bool LoadMemberDocument(tinyxml2::XMLDocument& doc, const std::string& path);
