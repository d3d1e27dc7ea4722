#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One collected pack of a request: a new[] copy of the 16-byte pack header
// and its slice of the serialized request, and the number of bytes.
struct SPackData {
    char* pPackData = nullptr;
    int length = 0;
};

// Result of one operation: op_result and four extra results.
struct SReturn {
    int32_t op_result = 0;
    int32_t res_addtion_1 = 0;
    int32_t res_addtion_2 = 0;
    int32_t res_addtion_3 = 0;
    int32_t res_addtion_4 = 0;
};

// One receiving-card reply as the collector hands it on: the bytes after
// the card's reply-type byte and how many of them there are.
struct SRcvBuffer {
    const unsigned char* pBuffer = nullptr;
    int iLength = 0;
};

// One recipient of the alert mail as a request carries it.
struct SRkRecevierMail {
    std::string name;
    std::string address;
};

// ---- Receiving cards and seam correction ----
// One output port of a reload request: its global index and card indexes.
struct SPortRcvIndexs {
    int32_t iPortIndex = 0;
    std::vector<int32_t> vecRcvIndexs;
};

// One seam point: its type and delta.
struct SRKSeamPointData {
    int32_t iType = 0;
    int32_t iDelta = 0;
};

// The seam deltas of one receiving card.
struct SRKSeamData {
    int32_t iRcvInPort = 0;
    int32_t iRcvIndex = 0;
    int32_t iModuleWidth = 0;
    int32_t iModuleHeight = 0;
    int32_t iAreaX = 0;
    int32_t iAreaY = 0;
    int32_t iAreaWidth = 0;
    int32_t iAreaHeight = 0;
    bool bVertical = false;
    int32_t iDelayTime = 0;
    std::vector<SRKSeamPointData> vecPoints;
};

struct SRKMultiSeamData {
    int32_t iDelayTime = 0;
    std::vector<SRKSeamData> vecSeams;
};

// The seam values of one receiving card, one byte per point.
struct SRKSeamRealData {
    int32_t iRcvInPort = 0;
    int32_t iRcvIndex = 0;
    int32_t iAreaX = 0;
    int32_t iAreaY = 0;
    int32_t iAreaWidth = 0;
    int32_t iAreaHeight = 0;
    int32_t iDelayTime = 0;
    std::vector<char> vecValues;
};

struct SRKMultiSeamRealData {
    int32_t iDelayTime = 0;
    std::vector<SRKSeamRealData> vecSeams;
};
// ---- end of receiving cards and seam correction ----
// ---- 3D LUT requests
// One entry of a 3D LUT table as a request carries it: codes with four
// fraction bits, in the message's field order.
struct SRkCubePosition {
    int32_t blue = 0;
    int32_t green = 0;
    int32_t red = 0;
};
// ---- end of 3D LUT requests
// ---- Video network and failover requests ----
// One frame of frame multiplexing as a request carries it.
struct SRkFrameMultiplexing {
    int32_t frameType = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

// One backup record of a network port or a fibre, by its flat number.
struct SRkPortBackup {
    int32_t globalIndex = 0;
    bool isBackup = false;
    int32_t primaryIndex = 0;
};
// ---- end of video network and failover requests ----
// ---- Signal splicing requests ----
// One entry of a signal-layer z-order list as a request carries it.
struct SRkSignalLayerZOrder {
    std::string layerId;
    int32_t zOrder = 0;
};
// ---- end of signal splicing requests ----
// ---- Cabinet requests ----
// One new cabinet as a request carries it; ids as text.
struct SRkAddCaninets {
    std::string cabinetId;
    int32_t portIndex = 0;
    int32_t stringIndex = 0;
    int32_t zOrder = 0;
    std::string layerId;
    std::string groupId;
    int32_t typeId = 0;  // the parameter id's bits
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct SRkCabinetPosition {
    SRkCabinetPosition(std::string id, int32_t posX, int32_t posY) : cabinetId(std::move(id)), x(posX), y(posY) {}
    std::string cabinetId;
    int32_t x = 0;
    int32_t y = 0;
};

struct SRkCabinetStringIndex {
    SRkCabinetStringIndex(std::string id, int32_t index) : cabinetId(std::move(id)), stringIndex(index) {}
    std::string cabinetId;
    int32_t stringIndex = 0;
};

// The colour space of one parameter set in use, the request's 25 numbers in
// its order; chromaticities and luminances in units of 1e-5.
struct SRkUsedParamColorSpace {
    int32_t typeId = 0;
    int32_t colorSpace = 0;
    int32_t redSpace = 0;
    int32_t achievableRedX = 0;
    int32_t achievableRedY = 0;
    int32_t achievableRedL = 0;
    int32_t customRedX = 0;
    int32_t customRedY = 0;
    int32_t greenSpace = 0;
    int32_t achievableGreenX = 0;
    int32_t achievableGreenY = 0;
    int32_t achievableGreenL = 0;
    int32_t customGreenX = 0;
    int32_t customGreenY = 0;
    int32_t blueSpace = 0;
    int32_t achievableBlueX = 0;
    int32_t achievableBlueY = 0;
    int32_t achievableBlueL = 0;
    int32_t customBlueX = 0;
    int32_t customBlueY = 0;
    int32_t whiteSpace = 0;
    int32_t achievableWhiteX = 0;
    int32_t achievableWhiteY = 0;
    int32_t achievableWhiteL = 0;
    int32_t fullColor = 0;
};
// ---- end of cabinet requests ----
