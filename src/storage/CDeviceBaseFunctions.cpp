// Functions member of a project archive: the document of sixteen top-level
// block elements, each written and read by its own member.

#include <filesystem>
#include <iterator>
#include <system_error>

#include <spdlog/spdlog.h>
#include <tinyxml2.h>

#include "device/CDeviceBase.h"
#include "storage/MemberDocument.h"
#include "storage/XmlElementHelpers.h"

namespace {

struct SFunctionsBlock {
    const char* name;
    bool (CDeviceBase::*write)(tinyxml2::XMLDocument*, tinyxml2::XMLElement*);
    void (CDeviceBase::*read)(const tinyxml2::XMLElement*);
};

// The blocks in the order of the document.
const SFunctionsBlock kBlocks[] = {
    {"InputSignal", &CDeviceBase::WriteFunctionsInputSignal, &CDeviceBase::ReadFunctionsInputSignal},
    {"OutputPort", &CDeviceBase::WriteFunctionsOutputPort, &CDeviceBase::ReadFunctionsOutputPort},
    {"ColorReplace", &CDeviceBase::WriteFunctionsColorReplace, &CDeviceBase::ReadFunctionsColorReplace},
    {"ColorMagic", &CDeviceBase::WriteFunctionsColorMagic, &CDeviceBase::ReadFunctionsColorMagic},
    {"ColorCurves", &CDeviceBase::WriteFunctionsColorCurves, &CDeviceBase::ReadFunctionsColorCurves},
    {"D3DLUT", &CDeviceBase::WriteFunctionsD3DLUT, &CDeviceBase::ReadFunctionsD3DLUT},
    {"Scaler", &CDeviceBase::WriteFunctionsScaler, &CDeviceBase::ReadFunctionsScaler},
    {"TestPattern", &CDeviceBase::WriteFunctionsTestPattern, &CDeviceBase::ReadFunctionsTestPattern},
    {"Blackout", &CDeviceBase::WriteFunctionsBlackout, &CDeviceBase::ReadFunctionsBlackout},
    {"GlobalColor", &CDeviceBase::WriteFunctionsGlobalColor, &CDeviceBase::ReadFunctionsGlobalColor},
    {"Network", &CDeviceBase::WriteFunctionsNetwork, &CDeviceBase::ReadFunctionsNetwork},
    {"Failover", &CDeviceBase::WriteFunctionsFailover, &CDeviceBase::ReadFunctionsFailover},
    {"DynaColorGamut", &CDeviceBase::WriteFunctionsDynaColorGamut, &CDeviceBase::ReadFunctionsDynaColorGamut},
    {"ViewParam", &CDeviceBase::WriteFunctionsViewParam, &CDeviceBase::ReadFunctionsViewParam},
    {"PresetsParam", &CDeviceBase::WriteFunctionsPresetsParam, &CDeviceBase::ReadFunctionsPresetsParam},
    {"HealthSetting", &CDeviceBase::WriteFunctionsHealthSetting, &CDeviceBase::ReadFunctionsHealthSetting},
};

}  // namespace

bool CDeviceBase::WriteFunctions(std::string path)
{
    std::string text;
    // A document missing a block is not saved: the member write fails.
    return FunctionsText(path, text) && SaveMemberBytes(path, text);
}

bool CDeviceBase::FunctionsText(const std::string& path, std::string& text)
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    doc.InsertEndChild(doc.NewDeclaration());
    // Every block exists, empty, before the first is filled, so the order
    // holds whatever a block writes.
    tinyxml2::XMLElement* elements[std::size(kBlocks)];
    for (size_t i = 0; i < std::size(kBlocks); ++i)
        elements[i] = InsertElement(&doc, kBlocks[i].name);
    bool complete = true;
    for (size_t i = 0; i < std::size(kBlocks); ++i) {
        // The member pointer is taken from a named entry, never from a
        // subscript inside the call: GCC 12 with -fsanitize=bounds reads the
        // pointer of such a call with an index it never set.
        const SFunctionsBlock& block = kBlocks[i];
        if (!(this->*block.write)(&doc, elements[i])) {
            spdlog::error("CDeviceBase/WriteFunctions: block {} could not be written", block.name);
            complete = false;
        }
    }
    spdlog::info("fileName.c_str() = {}", path);
    text = MemberDocumentText(doc);
    return complete;
}

bool CDeviceBase::ReadFunctions(std::string path)
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!LoadMemberDocument(doc, path))
        return false;
    for (const SFunctionsBlock& block : kBlocks)
        (this->*block.read)(doc.FirstChildElement(block.name));
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return true;
}
