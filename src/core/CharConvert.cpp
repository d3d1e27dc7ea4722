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

std::string CCharConvert::MendUtf8(const std::string& text)
{
    static const char kReplacement[] = "\xEF\xBF\xBD";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    std::string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        size_t need = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        // Take continuation bytes while they fit; the first one has the
        // lead byte's own range.
        size_t j = 1;
        for (; j <= need && i + j < n; ++j) {
            const unsigned char b = p[i + j];
            const unsigned char min = j == 1 ? lo : 0x80;
            const unsigned char max = j == 1 ? hi : 0xBF;
            if (b < min || b > max) {
                break;
            }
        }
        if (j == need + 1) {
            out.append(text, i, need + 1);
        } else {
            out += kReplacement;
        }
        i += j;
    }
    return out;
}
