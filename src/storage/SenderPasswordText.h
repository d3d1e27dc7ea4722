#pragma once

#include <string>

// The stored form of the alert mail sender's password: "enc:" and the
// upper-case hex of the password, PKCS#7-padded to 16-byte blocks and
// enciphered with the service's default block-cipher key (CAES). A text
// without the prefix is the password itself. Nothing here logs the password
// or its stored form.

// The stored form of password; empty for an empty password, and empty with
// a warning when no key is set.
std::string ProtectSenderPassword(const std::string& password);

// The password of a stored text. Gives the empty password, with a warning,
// for a protected text when no key is set or its hex or padding is bad.
std::string UnprotectSenderPassword(const std::string& stored);
