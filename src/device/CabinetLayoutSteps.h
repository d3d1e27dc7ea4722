#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Values of the layout's difference steps: the fields of the request that
// makes each change, ids in their text form.

// Step codes of the layout.
enum ELayoutStep : int32_t {
    LayoutStep_AddLayer = 63,             // SStepLayer
    LayoutStep_DeleteLayer = 64,          // std::string (layer id)
    LayoutStep_LayerName = 65,            // SStepIdText
    LayoutStep_LayerZOrder = 66,          // SStepIdInt
    LayoutStep_LayerShow = 67,            // SStepIdBool
    LayoutStep_AddGroup = 68,             // SStepGroup
    LayoutStep_DeleteGroup = 69,          // std::string (group id)
    LayoutStep_GroupName = 70,            // SStepIdText
    LayoutStep_GroupColor = 71,           // SStepGroupColor
    LayoutStep_GroupLock = 72,            // SStepIdBool
    LayoutStep_GroupPosition = 73,        // SStepIdXY
    LayoutStep_GroupOverrideColor = 74,   // SStepOverrideColor
    LayoutStep_GroupOverrideGain = 75,    // SStepOverrideGain
    LayoutStep_AddCabinet = 76,           // never produced
    LayoutStep_DeleteCabinets = 77,       // std::vector<std::string>
    LayoutStep_CabinetZOrder = 78,        // SStepIdInt
    LayoutStep_CabinetLayer = 79,         // std::vector<SStepIdText>
    LayoutStep_CabinetGroup = 80,         // std::vector<SStepIdText>
    LayoutStep_CabinetType = 81,          // std::vector<SStepCabinetType>
    LayoutStep_CabinetPosition = 82,      // std::vector<SCabinetPosition>
    LayoutStep_CabinetStringIndex = 83,   // std::vector<SCabinetStringIndex>
    LayoutStep_CabinetLock = 84,          // std::vector<SStepIdBool>
    LayoutStep_CabinetOverrideGain = 85,  // std::vector<SStepOverrideGain>
    LayoutStep_UsedParamColorSpace = 86,  // std::vector<SColorSpace>
    LayoutStep_AddCabinets = 87,          // std::vector<SDNewCabinet>
    LayoutStep_DeleteAndSetLayout = 88,   // never produced
};

struct SStepIdText {
    std::string id;
    std::string text;
};

struct SStepIdInt {
    std::string id;
    int32_t value = 0;
};

struct SStepIdBool {
    std::string id;
    bool value = false;
};

struct SStepIdXY {
    std::string id;
    int32_t x = 0;
    int32_t y = 0;
};

struct SStepLayer {
    std::string id;
    std::string name;
    int32_t zOrder = 0;
    bool show = true;
};

struct SStepGroup {
    std::string id;
    std::string name;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t x = 0;
    int32_t y = 0;
};

struct SStepGroupColor {
    std::string id;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

// Gamma x 100, truncated.
struct SStepOverrideColor {
    std::string id;
    bool enable = false;
    int32_t brightness = 0;
    bool overdriveEnable = false;
    int32_t colorTemperature = 0;
    int32_t gamma = 0;
    bool pemraBit = false;
    bool grayscaleRefinement = false;
};

// Gains x 100, truncated.
struct SStepOverrideGain {
    std::string id;
    bool enable = false;
    int32_t intensity = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

struct SStepCabinetType {
    std::string id;
    uint32_t paramType = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct SCabinetPosition {
    std::string id;
    int32_t x = 0;
    int32_t y = 0;
};

struct SCabinetStringIndex {
    std::string id;
    int32_t stringIndex = 0;
};

// A used parameter's colour space; chromaticities and luminances x 100000,
// truncated; full colour truncated.
struct SColorSpace {
    int32_t paramId = 0;
    int32_t selectedSpace = 0;
    int32_t redSpace = 0;
    int32_t redX = 0, redY = 0, redLuminance = 0, redCustomX = 0, redCustomY = 0;
    int32_t greenSpace = 0;
    int32_t greenX = 0, greenY = 0, greenLuminance = 0, greenCustomX = 0, greenCustomY = 0;
    int32_t blueSpace = 0;
    int32_t blueX = 0, blueY = 0, blueLuminance = 0, blueCustomX = 0, blueCustomY = 0;
    int32_t whiteSpace = 0;
    int32_t whiteX = 0, whiteY = 0, whiteLuminance = 0;
    int32_t fullColor = 0;
};

// One cabinet to add.
struct SDNewCabinet {
    std::string id;
    int32_t portIndex = 0;
    int32_t stringIndex = 0;
    int32_t zOrder = 0;
    std::string layerId;
    std::string groupId;
    uint32_t paramType = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
