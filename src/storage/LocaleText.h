#pragma once

#include <string>

// Conversions between wide, UTF-8 and multibyte text in the encoding of the
// locale that the environment names (LC_ALL, LC_CTYPE, LANG). The process
// locale is never changed. A text that the encoding cannot hold fails.
class CLocaleText {
public:
    static bool WideToLocal(const std::wstring& text, std::string& out);
    static bool LocalToWide(const std::string& text, std::wstring& out);
    static bool Utf8ToLocal(const std::string& text, std::string& out);
    static bool LocalToUtf8(const std::string& text, std::string& out);
    // The environment's character set name, e.g. "UTF-8".
    static std::string Codeset();
};
