// Text forms and readers of the XML element helpers, in the default locale
// and under a decimal-comma LC_NUMERIC.

#include <gtest/gtest.h>

#include <locale.h>

#include <cstdio>
#include <limits>

#include "storage/XmlElementHelpers.h"
#include "storage/StorageTestSupport.h"

using namespace storage_test;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

std::string printed(const XMLDocument& doc)
{
    tinyxml2::XMLPrinter printer(nullptr, true);
    doc.Print(&printer);
    return printer.CStr();
}

void checkTextForms()
{
    XMLDocument doc;
    XMLElement* root = InsertElement(&doc, "Block");
    ASSERT_NE(root, nullptr);
    AddSubNodeElement(&doc, root, "None");
    AddSubNodeElement(&doc, root, "Text", "a<b&c");
    AddSubNodeElement(&doc, root, "I32", int32_t{-7});
    AddSubNodeElement(&doc, root, "U32", uint32_t{4000000000u});
    AddSubNodeElement(&doc, root, "I64", int64_t{-9000000000LL});
    AddSubNodeElement(&doc, root, "U64", uint64_t{18000000000000000000ULL});
    AddSubNodeElement(&doc, root, "Bool", true);
    AddSubNodeElement(&doc, root, "Double", 0.1);
    AddSubNodeElement(&doc, root, "Float", 0.1f);
    AddSubNodeElement(&doc, root, "Float64", 0.64f);
    AddSubNodeElement(&doc, root, "Big", 1e22);
    InsertElement(&doc, "Second", 2.5);
    EXPECT_EQ(printed(doc),
              "<Block><None/><Text>a&lt;b&amp;c</Text><I32>-7</I32><U32>4000000000</U32><I64>-9000000000</I64>"
              "<U64>18000000000000000000</U64><Bool>true</Bool><Double>0.10000000000000001</Double>"
              "<Float>0.1</Float><Float64>0.63999999</Float64><Big>1e+22</Big></Block><Second>2.5</Second>");
}

void checkReaders()
{
    XMLDocument doc;
    ASSERT_EQ(doc.Parse("<R><N>12abc</N><E/><S> -42</S><P>+7</P><T>True</T><Y>true</Y><One>1</One>"
                        "<D>0.10000000000000001</D><F>0.63999999</F><Dup>1</Dup><Dup>2</Dup>"
                        "<Huge>99999999999999999999</Huge><Neg>-1</Neg><X>x</X><Exp>2.5e3z</Exp></R>"),
              tinyxml2::XML_SUCCESS);
    const XMLElement* r = doc.FirstChildElement("R");
    struct SIntCase {
        const char* name;
        int32_t def;
        int32_t expected;
    };
    const std::vector<SIntCase> ints = {
        {"N", 5, 12}, {"E", 5, 0}, {"Missing", 5, 5}, {"S", 5, -42}, {"P", 5, 7},
        {"Dup", 5, 1}, {"X", 5, 0}, {"Huge", 5, std::numeric_limits<int32_t>::max()},
    };
    for (const SIntCase& c : ints)
        EXPECT_EQ(GetElementNodeDataInt(r, c.name, c.def), c.expected) << c.name;
    EXPECT_EQ(GetElementNodeDataInt(nullptr, "N", 9), 9);
    EXPECT_EQ(GetElementNodeDataInt(r, nullptr, 9), 9);
    EXPECT_EQ(GetElementNodeDataUnsigned(r, "N", 1), 12u);
    EXPECT_EQ(GetElementNodeDataUnsigned(r, "Neg", 1), 4294967295u);
    EXPECT_EQ(GetElementNodeDataInt64_t(r, "Huge", 1), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(GetElementNodeDataUint64_t(r, "Huge", 1), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(GetElementNodeDataInt64_t(r, "S", 1), -42);
    const std::vector<std::pair<const char*, bool>> bools = {{"T", false}, {"Y", true}, {"One", false}, {"E", false}};
    for (const auto& [name, expected] : bools)
        EXPECT_EQ(GetElementNodeDataBool(r, name, !expected), expected) << name;
    EXPECT_TRUE(GetElementNodeDataBool(r, "Missing", true));
    EXPECT_EQ(GetElementNodeDataDouble(r, "D", 0), 0.1);
    EXPECT_EQ(GetElementNodeDataFloat(r, "F", 0), 0.64f);
    EXPECT_EQ(GetElementNodeDataDouble(r, "Exp", 0), 2500.0);
    EXPECT_EQ(GetElementNodeDataDouble(r, "X", 3), 0.0);
    EXPECT_EQ(GetElementNodeDataDouble(r, "Missing", 3), 3.0);
    EXPECT_EQ(GetElementNodeDataString(r, "Dup", "d"), "1");
    EXPECT_EQ(GetElementNodeDataString(r, "E", "d"), "");
    EXPECT_EQ(GetElementNodeDataString(r, "Missing", "d"), "d");
}

}  // namespace

TEST(XmlElementHelpers, TextFormsAndReaders)
{
    checkTextForms();
    checkReaders();
}

TEST(XmlElementHelpers, NullParentAddsNothing)
{
    XMLDocument doc;
    InsertElement(&doc, "Only");
    const std::string before = printed(doc);
    EXPECT_EQ(AddSubNodeElement(&doc, nullptr, "Child", 1), nullptr);
    EXPECT_EQ(AddSubNodeElement(&doc, nullptr, "Child"), nullptr);
    EXPECT_EQ(InsertElement(nullptr, "X", 1), nullptr);
    EXPECT_EQ(printed(doc), before);
}

TEST(XmlElementHelpers, DecimalCommaLocaleChangesNothing)
{
    CScratch scratch;
    const std::string german = buildLocale(scratch.path(), "de_DE", "UTF-8");
    if (german.empty())
        GTEST_SKIP() << "no decimal-comma locale can be built here";
    CScopedEnv path("LOCPATH", scratch.str());
    const std::string old = ::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(::setlocale(LC_NUMERIC, german.c_str()), nullptr);
    char probe[16];
    std::snprintf(probe, sizeof(probe), "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5");
    checkTextForms();
    checkReaders();
    ::setlocale(LC_NUMERIC, old.c_str());
}
