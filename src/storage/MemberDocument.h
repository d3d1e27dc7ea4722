#pragma once

// Saving and loading the XML member files of a project archive.

#include <string>

#include <tinyxml2.h>

// The document's text: indented (four spaces a level), without a byte-order
// mark.
std::string MemberDocumentText(const tinyxml2::XMLDocument& doc);

// Saves the document's text, replacing the file at path whole. False when it
// cannot be written.
bool SaveMemberDocument(const tinyxml2::XMLDocument& doc, const std::string& path);

// Replaces the member file at path whole with the bytes; it is packed
// afterwards, so nothing waits for the disk. False when it cannot be written.
bool SaveMemberBytes(const std::string& path, const std::string& bytes);

// Loads and parses the file at path (a byte-order mark is accepted). False
// when the file is missing, unreadable or not well-formed.
bool LoadMemberDocument(tinyxml2::XMLDocument& doc, const std::string& path);
