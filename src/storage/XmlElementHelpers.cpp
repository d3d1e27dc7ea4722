#include "storage/XmlElementHelpers.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <limits>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

std::string XmlValueText(int32_t value)
{
    return std::to_string(value);
}

std::string XmlValueText(uint32_t value)
{
    return std::to_string(value);
}

std::string XmlValueText(int64_t value)
{
    return std::to_string(value);
}

std::string XmlValueText(uint64_t value)
{
    return std::to_string(value);
}

std::string XmlValueText(bool value)
{
    return value ? "true" : "false";
}

// "%.17g" and "%.8g" as in the C locale.
std::string XmlValueText(double value)
{
    char text[64];
    const auto r = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 17);
    return std::string(text, r.ptr);
}

std::string XmlValueText(float value)
{
    char text[64];
    const auto r = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 8);
    return std::string(text, r.ptr);
}

namespace {

XMLElement* insert(XMLDocument* doc, const char* name, const char* text)
{
    if (doc == nullptr || name == nullptr)
        return nullptr;
    XMLElement* element = doc->NewElement(name);
    doc->InsertEndChild(element);
    if (text != nullptr)
        element->SetText(text);
    return element;
}

XMLElement* addChild(XMLDocument* doc, XMLElement* parent, const char* name, const char* text)
{
    if (doc == nullptr || parent == nullptr || name == nullptr)
        return nullptr;
    XMLElement* element = doc->NewElement(name);
    parent->InsertEndChild(element);
    if (text != nullptr)
        element->SetText(text);
    return element;
}

// The text of the first child of that name; false when there is none.
bool childText(const XMLNode* parent, const char* name, const char*& text)
{
    if (parent == nullptr || name == nullptr)
        return false;
    const XMLElement* child = parent->FirstChildElement(name);
    if (child == nullptr)
        return false;
    text = child->GetText() != nullptr ? child->GetText() : "";
    return true;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Leading white space, a sign and decimal digits, held at the type's limits;
// a minus sign on an unsigned type wraps as strtoul does.
template <typename T>
T readInteger(const char* text)
{
    while (isSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    using U = std::make_unsigned_t<T>;
    const U limit = std::is_signed_v<T> ? static_cast<U>(std::numeric_limits<T>::max()) + (negative ? 1 : 0)
                                        : std::numeric_limits<U>::max();
    U value = 0;
    bool over = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const U digit = static_cast<U>(*text - '0');
        if (over || value > (limit - digit) / 10)
            over = true;
        else
            value = value * 10 + digit;
    }
    if constexpr (std::is_signed_v<T>) {
        if (over)
            return negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
        return negative ? static_cast<T>(0 - value) : static_cast<T>(value);
    } else {
        if (over)
            return std::numeric_limits<T>::max();
        return negative ? static_cast<T>(0 - value) : value;
    }
}

double readDouble(const char* text)
{
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text, nullptr, c);
}

template <typename T>
T readValue(const XMLNode* parent, const char* name, T def)
{
    const char* text = nullptr;
    if (!childText(parent, name, text))
        return def;
    if constexpr (std::is_same_v<T, bool>)
        return std::string(text) == "true";
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(readDouble(text));
    else
        return readInteger<T>(text);
}

}  // namespace

XMLElement* InsertElement(XMLDocument* doc, const char* name)
{
    return insert(doc, name, nullptr);
}

XMLElement* InsertElement(XMLDocument* doc, const char* name, const char* value)
{
    return insert(doc, name, value);
}

XMLElement* InsertElement(XMLDocument* doc, const char* name, const std::string& value)
{
    return insert(doc, name, value.c_str());
}

#define BEXON_XML_NUMBER_WRITERS(T)                                                             \
    XMLElement* InsertElement(XMLDocument* doc, const char* name, T value)                      \
    {                                                                                           \
        return insert(doc, name, XmlValueText(value).c_str());                                  \
    }                                                                                           \
    XMLElement* AddSubNodeElement(XMLDocument* doc, XMLElement* parent, const char* name, T value) \
    {                                                                                           \
        return addChild(doc, parent, name, XmlValueText(value).c_str());                        \
    }

BEXON_XML_NUMBER_WRITERS(int32_t)
BEXON_XML_NUMBER_WRITERS(uint32_t)
BEXON_XML_NUMBER_WRITERS(int64_t)
BEXON_XML_NUMBER_WRITERS(uint64_t)
BEXON_XML_NUMBER_WRITERS(bool)
BEXON_XML_NUMBER_WRITERS(double)
BEXON_XML_NUMBER_WRITERS(float)

#undef BEXON_XML_NUMBER_WRITERS

XMLElement* AddSubNodeElement(XMLDocument* doc, XMLElement* parent, const char* name)
{
    return addChild(doc, parent, name, nullptr);
}

XMLElement* AddSubNodeElement(XMLDocument* doc, XMLElement* parent, const char* name, const char* value)
{
    return addChild(doc, parent, name, value);
}

XMLElement* AddSubNodeElement(XMLDocument* doc, XMLElement* parent, const char* name, const std::string& value)
{
    return addChild(doc, parent, name, value.c_str());
}

std::string GetElementNodeDataString(const XMLElement* parent, const char* name, const std::string& def)
{
    const char* text = nullptr;
    return childText(parent, name, text) ? std::string(text) : def;
}

int32_t GetElementNodeDataInt(const XMLElement* parent, const char* name, int32_t def)
{
    return readValue<int32_t>(parent, name, def);
}

uint32_t GetElementNodeDataUnsigned(const XMLElement* parent, const char* name, uint32_t def)
{
    return readValue<uint32_t>(parent, name, def);
}

int64_t GetElementNodeDataInt64_t(const XMLElement* parent, const char* name, int64_t def)
{
    return readValue<int64_t>(parent, name, def);
}

uint64_t GetElementNodeDataUint64_t(const XMLElement* parent, const char* name, uint64_t def)
{
    return readValue<uint64_t>(parent, name, def);
}

bool GetElementNodeDataBool(const XMLElement* parent, const char* name, bool def)
{
    return readValue<bool>(parent, name, def);
}

double GetElementNodeDataDouble(const XMLElement* parent, const char* name, double def)
{
    return readValue<double>(parent, name, def);
}

float GetElementNodeDataFloat(const XMLElement* parent, const char* name, float def)
{
    return readValue<float>(parent, name, def);
}

// ---- top-level values of a document ----

std::string GetDocumentNodeDataString(const XMLDocument* doc, const char* name, const std::string& def)
{
    const char* text = nullptr;
    return childText(doc, name, text) ? std::string(text) : def;
}

int32_t GetDocumentNodeDataInt(const XMLDocument* doc, const char* name, int32_t def)
{
    return readValue<int32_t>(doc, name, def);
}

// ---- end of top-level values of a document ----
