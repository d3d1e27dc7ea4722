#include "core/CharConvert.h"

std::string CCharConvert::GbkToUtf8(const std::string& text) { return text; }

std::string CCharConvert::Utf8ToGbk(const char* text) { return std::string(text); }

std::string CCharConvert::ReplaceFileNameSpace(std::string text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ' ')
            out += '\\';
        out += c;
    }
    return out;
}
