#pragma once

#include <string>

// Text conversions at the front-panel and host-command boundary. The
// GBK conversions pass the text through unchanged.
class CCharConvert {
public:
    static std::string GbkToUtf8(const std::string& text);
    // text must not be null.
    static std::string Utf8ToGbk(const char* text);
    // Valid UTF-8 unchanged; every invalid byte sequence (stray or
    // truncated bytes, overlong forms, surrogates, values past U+10FFFF)
    // becomes U+FFFD, one per maximal invalid subpart.
    static std::string MendUtf8(const std::string& text);
    // Puts a backslash before every space.
    static std::string ReplaceFileNameSpace(std::string text);
};
