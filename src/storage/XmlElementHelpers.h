#pragma once

// Element helpers over tinyxml2 for every XML file of project storage: one
// text form per value type (numbers always with "." as decimal point) and
// readers that give a default for a missing element.

#include <cstdint>
#include <string>

#include <tinyxml2.h>

// A new last top-level element of the document, with the value's text; null
// when the document or the name is null.
tinyxml2::XMLElement* InsertElement(tinyxml2::XMLDocument* doc, const char* name);
tinyxml2::XMLElement* InsertElement(tinyxml2::XMLDocument* doc, const char* name, const char* value);
tinyxml2::XMLElement* InsertElement(tinyxml2::XMLDocument* doc, const char* name, const std::string& value);
tinyxml2::XMLElement* InsertElement(tinyxml2::XMLDocument* doc, const char* name, int32_t value);
tinyxml2::XMLElement* InsertElement(tinyxml2::XMLDocument* doc, const char* name, uint32_t value);
tinyxml2::XMLElement* InsertElement(tinyxml2::XMLDocument* doc, const char* name, int64_t value);
tinyxml2::XMLElement* InsertElement(tinyxml2::XMLDocument* doc, const char* name, uint64_t value);
tinyxml2::XMLElement* InsertElement(tinyxml2::XMLDocument* doc, const char* name, bool value);
tinyxml2::XMLElement* InsertElement(tinyxml2::XMLDocument* doc, const char* name, double value);
tinyxml2::XMLElement* InsertElement(tinyxml2::XMLDocument* doc, const char* name, float value);

// A new last child of parent, with the value's text; null (and nothing
// added) when the document, the parent or the name is null.
tinyxml2::XMLElement* AddSubNodeElement(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, const char* name);
tinyxml2::XMLElement* AddSubNodeElement(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, const char* name,
                                        const char* value);
tinyxml2::XMLElement* AddSubNodeElement(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, const char* name,
                                        const std::string& value);
tinyxml2::XMLElement* AddSubNodeElement(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, const char* name,
                                        int32_t value);
tinyxml2::XMLElement* AddSubNodeElement(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, const char* name,
                                        uint32_t value);
tinyxml2::XMLElement* AddSubNodeElement(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, const char* name,
                                        int64_t value);
tinyxml2::XMLElement* AddSubNodeElement(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, const char* name,
                                        uint64_t value);
tinyxml2::XMLElement* AddSubNodeElement(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, const char* name,
                                        bool value);
tinyxml2::XMLElement* AddSubNodeElement(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, const char* name,
                                        double value);
tinyxml2::XMLElement* AddSubNodeElement(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, const char* name,
                                        float value);

// The value of parent's first child element of that name, or the default
// when parent or name is null or there is no such child. Integers read
// leading digits (white space and a sign first); no digits read 0, a value
// past the type's range reads its limit. A bool is true only for "true".
std::string GetElementNodeDataString(const tinyxml2::XMLElement* parent, const char* name,
                                     const std::string& def);
int32_t GetElementNodeDataInt(const tinyxml2::XMLElement* parent, const char* name, int32_t def);
uint32_t GetElementNodeDataUnsigned(const tinyxml2::XMLElement* parent, const char* name, uint32_t def);
int64_t GetElementNodeDataInt64_t(const tinyxml2::XMLElement* parent, const char* name, int64_t def);
uint64_t GetElementNodeDataUint64_t(const tinyxml2::XMLElement* parent, const char* name, uint64_t def);
bool GetElementNodeDataBool(const tinyxml2::XMLElement* parent, const char* name, bool def);
double GetElementNodeDataDouble(const tinyxml2::XMLElement* parent, const char* name, double def);
float GetElementNodeDataFloat(const tinyxml2::XMLElement* parent, const char* name, float def);

// ---- top-level values of a document ----
// As the element readers above, for a top-level element of the document.
std::string GetDocumentNodeDataString(const tinyxml2::XMLDocument* doc, const char* name, const std::string& def);
int32_t GetDocumentNodeDataInt(const tinyxml2::XMLDocument* doc, const char* name, int32_t def);
// ---- end of top-level values of a document ----

// The text forms written.
std::string XmlValueText(int32_t value);
std::string XmlValueText(uint32_t value);
std::string XmlValueText(int64_t value);
std::string XmlValueText(uint64_t value);
std::string XmlValueText(bool value);
std::string XmlValueText(double value);
std::string XmlValueText(float value);
