#pragma once

#include <string>

// Reads a file that holds a secret setting (a key, a default password).
// The file must be a regular file of the user, readable by its owner only;
// others are refused with an error line naming `who` and the path (never
// the contents). At most `max` bytes are read; trailing line ends are cut.
// False when there is no usable file.
bool ReadOwnerOnlyFile(const std::string& path, std::string& text, size_t max, const char* who);

// Overwrites a text that held a secret, then empties it.
void WipeText(std::string& text);
