// Network block of the Functions member: video network, genlock, phase
// offset, frame-rate multiplication and multiplexing, shutter sync, virtual
// pixels and the inputs of stereoscopic 3D.

#include <string>

#include "device/CDeviceBase.h"
#include "device/CNetwork.h"
#include "device/CPrcBasicData.h"
#include "storage/FunctionsBlockValues.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// Frame-rate multiplication mode that needs 3D support.
constexpr int32_t kFrameMultiMode3D = 4;

// Slot, board type, index on the board, signal index and signal type of an
// input; the signal type's element name differs between groups.
void writeSignal(XMLDocument* doc, XMLElement* parent, const SSignalMask& signal, const char* typeName)
{
    AddSubNodeElement(doc, parent, "slotNum", signal.slotNum);
    AddSubNodeElement(doc, parent, "boardType", signal.boardType);
    AddSubNodeElement(doc, parent, "sameBoardIndex", signal.sameBoardIndex);
    AddSubNodeElement(doc, parent, "signalIndex", signal.sourceIndex);
    AddSubNodeElement(doc, parent, typeName, signal.eSignalType);
}

SSignalMask readSignal(const XMLElement* parent, const char* typeName)
{
    SSignalMask signal;
    signal.slotNum = GetElementNodeDataInt(parent, "slotNum", 0);
    signal.boardType = GetElementNodeDataInt(parent, "boardType", 0);
    signal.sameBoardIndex = GetElementNodeDataInt(parent, "sameBoardIndex", 0);
    signal.sourceIndex = GetElementNodeDataInt(parent, "signalIndex", 0);
    signal.eSignalType = GetElementNodeDataInt(parent, typeName, -1);
    return signal;
}

void writeDelays(XMLDocument* doc, XMLElement* parent, int32_t ms, int32_t us, int32_t ns)
{
    AddSubNodeElement(doc, parent, "iMsDelay", ms);
    AddSubNodeElement(doc, parent, "iUsDelay", us);
    AddSubNodeElement(doc, parent, "iNsDelay", ns);
}

template <typename T>
void readDelays(const XMLElement* parent, T& part)
{
    part.iMsDelay = GetElementNodeDataInt(parent, "iMsDelay", 0);
    part.iUsDelay = GetElementNodeDataInt(parent, "iUsDelay", 0);
    part.iNsDelay = GetElementNodeDataInt(parent, "iNsDelay", 0);
}

std::string frameInfoName(int n)
{
    return "FrameInfo" + std::to_string(n);
}

void write3DInfo(XMLDocument* doc, XMLElement* parent, const S3DInfo& info)
{
    AddSubNodeElement(doc, parent, "eType", info.eType);
    XMLElement* single = AddSubNodeElement(doc, parent, "Single");
    for (const S3DInput& input : info.Single.Inputs) {
        XMLElement* element = AddSubNodeElement(doc, single, "Inputs");
        writeSignal(doc, element, input.signal, "eSignalType");
        AddSubNodeElement(doc, element, "eSourceFormat", input.eSourceFormat);
    }
    AddSubNodeElement(doc, single, "bLeftPriority", info.Single.bLeftPriority);
    writeDelays(doc, single, info.Single.iMsDelay, info.Single.iUsDelay, info.Single.iNsDelay);

    const SDouble3D& d = info.Double;
    XMLElement* two = AddSubNodeElement(doc, parent, "Double");
    writeSignal(doc, AddSubNodeElement(doc, two, "RightEye1"), d.RightEye1, "eSignalType");
    writeSignal(doc, AddSubNodeElement(doc, two, "LeftEye2"), d.LeftEye2, "eSignalType");
    writeSignal(doc, AddSubNodeElement(doc, two, "RightEye2"), d.RightEye2, "eSignalType");
    XMLElement* priority = AddSubNodeElement(doc, two, "EyePriority");
    AddSubNodeElement(doc, priority, "P0", d.EyePriority.P0);
    AddSubNodeElement(doc, priority, "P1", d.EyePriority.P1);
    AddSubNodeElement(doc, priority, "P2", d.EyePriority.P2);
    AddSubNodeElement(doc, priority, "P3", d.EyePriority.P3);
    AddSubNodeElement(doc, two, "iSourceFormat1", d.iSourceFormat1);
    AddSubNodeElement(doc, two, "iSourceFormat2", d.iSourceFormat2);
    writeDelays(doc, two, d.iMsDelay, d.iUsDelay, d.iNsDelay);
}

// The 3D record of an "s3DInfo" element over the record's starting values;
// false when the element has no "Double" group, which leaves the record alone.
bool read3DInfo(const XMLElement* element, S3DInfo& info)
{
    info = S3DInfo();
    const XMLElement* two = FunctionsChild(element, "Double");
    if (two == nullptr)
        return false;
    info.eType = GetElementNodeDataInt(element, "eType", 0);
    if (const XMLElement* single = FunctionsChild(element, "Single")) {
        for (const XMLElement* input = single->FirstChildElement("Inputs"); input != nullptr;
             input = input->NextSiblingElement("Inputs"))
            info.Single.Inputs.push_back(S3DInput{readSignal(input, "eSignalType"),
                                                  GetElementNodeDataInt(input, "eSourceFormat", 0)});
        info.Single.bLeftPriority = GetElementNodeDataBool(single, "bLeftPriority", false);
        readDelays(single, info.Single);
    }
    SDouble3D& d = info.Double;
    if (const XMLElement* eye = FunctionsChild(two, "RightEye1"))
        d.RightEye1 = readSignal(eye, "eSignalType");
    if (const XMLElement* eye = FunctionsChild(two, "LeftEye2"))
        d.LeftEye2 = readSignal(eye, "eSignalType");
    if (const XMLElement* eye = FunctionsChild(two, "RightEye2"))
        d.RightEye2 = readSignal(eye, "eSignalType");
    if (const XMLElement* priority = FunctionsChild(two, "EyePriority"))
        d.EyePriority = SEyePriority{GetElementNodeDataInt(priority, "P0", 0), GetElementNodeDataInt(priority, "P1", 0),
                                     GetElementNodeDataInt(priority, "P2", 0), GetElementNodeDataInt(priority, "P3", 0)};
    d.iSourceFormat1 = GetElementNodeDataInt(two, "iSourceFormat1", 0);
    d.iSourceFormat2 = GetElementNodeDataInt(two, "iSourceFormat2", 0);
    readDelays(two, d);
    return true;
}

}  // namespace

bool CDeviceBase::WriteFunctionsNetwork(XMLDocument* doc, XMLElement* block)
{
    if (doc == nullptr || block == nullptr)
        return false;
    CNetwork* n = m_pNetwork;
    AddSubNodeElement(doc, block, "VideoNetworkBitDepth", static_cast<int32_t>(n->GetVideoNetworkBitDepth()));
    AddSubNodeElement(doc, block, "AdditionalVideoDelay", int32_t(n->GetAdditionalVideoDelay()));
    AddSubNodeElement(doc, block, "LowLatency", n->GetLowLatency());

    XMLElement* genlock = AddSubNodeElement(doc, block, "GenlockSource");
    AddSubNodeElement(doc, genlock, "source", n->GetGenlockSource().source);
    writeSignal(doc, genlock, n->GetGenlockSource().signal, "signalType");
    AddSubNodeElement(doc, genlock, "frameRate", n->GetGenlockSource().frameRate);
    AddSubNodeElement(doc, genlock, "frameMulti", int32_t(n->GetGenLockFrameMulti()));

    XMLElement* phase = AddSubNodeElement(doc, block, "PhaseOffset");
    AddSubNodeElement(doc, phase, "offset", n->GetPhaseOffset().offset);
    AddSubNodeElement(doc, phase, "angleDegree", n->GetPhaseOffset().angleDegree);
    AddSubNodeElement(doc, phase, "fractionPercent", n->GetPhaseOffset().fractionPercent);
    AddSubNodeElement(doc, phase, "absoluteRows", n->GetPhaseOffset().absoluteRows);
    AddSubNodeElement(doc, phase, "absolutePixels", n->GetPhaseOffset().absolutePixels);

    AddSubNodeElement(doc, block, "FramerateMultiMode", n->GetFramerateMultiplication().FramerateMultiMode);
    AddSubNodeElement(doc, block, "FrequencyMultiplication", n->GetFramerateMultiplication().FrequencyMultiplication);
    AddSubNodeElement(doc, block, "FramerateMultiplication", n->GetFramerateMultiplication().FramerateMultiplication);

    XMLElement* multiplexing = AddSubNodeElement(doc, block, "FrameMultiplexing");
    for (int i = 0; i < SFrameMultiplexing::kFrameCount; ++i) {
        XMLElement* frame = AddSubNodeElement(doc, multiplexing, frameInfoName(i).c_str());
        AddSubNodeElement(doc, frame, "bVideoOffset", n->GetFrameMultiplexing().items[i].eFrameType == 0);
        AddSubNodeElement(doc, frame, "eFrameType", n->GetFrameMultiplexing().items[i].eFrameType);
        AddSubNodeElement(doc, frame, "iOffsetX", n->GetFrameMultiplexing().items[i].iOffsetX);
        AddSubNodeElement(doc, frame, "iOffsetY", n->GetFrameMultiplexing().items[i].iOffsetY);
        AddSubNodeElement(doc, frame, "sColorR", n->GetFrameMultiplexing().items[i].color.red);
        AddSubNodeElement(doc, frame, "sColorG", n->GetFrameMultiplexing().items[i].color.green);
        AddSubNodeElement(doc, frame, "sColorB", n->GetFrameMultiplexing().items[i].color.blue);
    }

    const SShuttersync sync = n->GetShuttersync();
    XMLElement* shutter = AddSubNodeElement(doc, block, "Shuttersync");
    AddSubNodeElement(doc, shutter, "eMode", sync.eMode);
    AddSubNodeElement(doc, shutter, "eShutterPos", sync.eShutterPos);
    AddSubNodeElement(doc, shutter, "bPrioritiseRefreshRate", sync.bPrioritiseRefreshRate);
    AddSubNodeElement(doc, shutter, "dShutterSpeed", sync.dShutterSpeed);
    AddSubNodeElement(doc, shutter, "dShutterAngle", sync.dShutterAngle);
    AddSubNodeElement(doc, shutter, "bCameraFrameRateMatchGenlock", sync.bCameraFrameRateMatchGenlock);
    AddSubNodeElement(doc, shutter, "dCameraFrameRateCustom", sync.dCameraFrameRateCustom);
    AddSubNodeElement(doc, shutter, "SensorType", sync.SensorType);
    AddSubNodeElement(doc, shutter, "ReadoutTime", sync.ReadoutTime);

    XMLElement* pixels = AddSubNodeElement(doc, block, "VirtualPixels");
    AddSubNodeElement(doc, pixels, "eMode", n->GetVirtualPixels().eMode);
    AddSubNodeElement(doc, pixels, "eRouting", n->GetVirtualPixels().eRouting);
    AddSubNodeElement(doc, pixels, "eRow", n->GetVirtualPixels().eRow);
    AddSubNodeElement(doc, pixels, "eCol", n->GetVirtualPixels().eCol);

    write3DInfo(doc, AddSubNodeElement(doc, block, "s3DInfo"), n->Get3DInfo());
    return true;
}

void CDeviceBase::ReadFunctionsNetwork(const XMLElement* block)
{
    if (block == nullptr)
        return;
    CNetwork* n = m_pNetwork;
    n->SetVideoNetworkBitDepth(static_cast<ENetworkBitDepth>(GetElementNodeDataInt(block, "VideoNetworkBitDepth", 0)));
    n->SetAdditionalVideoDelay(GetElementNodeDataTruncated(block, "AdditionalVideoDelay", 0));
    n->SetLowLatency(GetElementNodeDataBool(block, "LowLatency", false));

    if (const XMLElement* genlock = FunctionsChild(block, "GenlockSource")) {
        n->SetGenlockSource(SGenlockSource{GetElementNodeDataInt(genlock, "source", 0), readSignal(genlock, "signalType"),
                                           GetElementNodeDataDouble(genlock, "frameRate", 0.0)});
        n->SetGenLockFrameMulti(GetElementNodeDataTruncated(genlock, "frameMulti", 0));
    }
    if (const XMLElement* phase = FunctionsChild(block, "PhaseOffset"))
        n->SetPhaseOffset(SPhaseOffset{GetElementNodeDataInt(phase, "offset", 0),
                                       GetElementNodeDataDouble(phase, "angleDegree", 0.0),
                                       GetElementNodeDataDouble(phase, "fractionPercent", 0.0),
                                       GetElementNodeDataTruncated(phase, "absoluteRows", 0),
                                       GetElementNodeDataTruncated(phase, "absolutePixels", 0)});

    // Mode 4 stays only on a processor that supports 3D.
    SFrameMultiInfo multi{GetElementNodeDataInt(block, "FramerateMultiMode", 0),
                          GetElementNodeDataInt(block, "FrequencyMultiplication", 0),
                          GetElementNodeDataInt(block, "FramerateMultiplication", 0)};
    if (multi.FramerateMultiMode == kFrameMultiMode3D && !m_pPrcBasicData->GetSupportInfos().b3D)
        multi.FramerateMultiMode = 0;
    n->SetFramerateMultiplication(multi);

    if (const XMLElement* multiplexing = FunctionsChild(block, "FrameMultiplexing")) {
        SFrameMultiplexing record;
        for (int i = 0; i < SFrameMultiplexing::kFrameCount; ++i) {
            const XMLElement* frame = FunctionsChild(multiplexing, frameInfoName(i).c_str());
            if (frame == nullptr)
                continue;
            SFrameMultiplexingItem& item = record.items[i];
            // Without a frame type, "bVideoOffset" tells a video frame (0) from any other (1).
            item.eFrameType = FunctionsChild(frame, "eFrameType") != nullptr
                                  ? GetElementNodeDataInt(frame, "eFrameType", 0)
                                  : (GetElementNodeDataBool(frame, "bVideoOffset", false) ? 0 : 1);
            item.iOffsetX = GetElementNodeDataInt(frame, "iOffsetX", 0);
            item.iOffsetY = GetElementNodeDataInt(frame, "iOffsetY", 0);
            item.color = SColor{GetElementNodeDataInt(frame, "sColorR", 0), GetElementNodeDataInt(frame, "sColorG", 0),
                                GetElementNodeDataInt(frame, "sColorB", 0), 255};
        }
        n->SetFrameMultiplexing(record);
    }
    if (const XMLElement* shutter = FunctionsChild(block, "Shuttersync")) {
        SShuttersync sync;
        sync.eMode = GetElementNodeDataInt(shutter, "eMode", 0);
        sync.eShutterPos = GetElementNodeDataInt(shutter, "eShutterPos", 0);
        sync.bPrioritiseRefreshRate = GetElementNodeDataBool(shutter, "bPrioritiseRefreshRate", false);
        sync.dShutterSpeed = GetElementNodeDataDouble(shutter, "dShutterSpeed", 0.0);
        sync.dShutterAngle = GetElementNodeDataDouble(shutter, "dShutterAngle", 0.0);
        sync.bCameraFrameRateMatchGenlock = GetElementNodeDataBool(shutter, "bCameraFrameRateMatchGenlock", false);
        sync.dCameraFrameRateCustom = GetElementNodeDataDouble(shutter, "dCameraFrameRateCustom", 0.0);
        sync.SensorType = GetElementNodeDataInt(shutter, "SensorType", 0);
        sync.ReadoutTime = GetElementNodeDataInt(shutter, "ReadoutTime", 0);
        n->SetShuttersync(sync);
    }
    if (const XMLElement* pixels = FunctionsChild(block, "VirtualPixels"))
        n->SetVirtualPixels(SVirtualPixels{GetElementNodeDataInt(pixels, "eMode", 0), GetElementNodeDataInt(pixels, "eRouting", 0),
                                           GetElementNodeDataInt(pixels, "eRow", 0), GetElementNodeDataInt(pixels, "eCol", 0)});
    S3DInfo info;
    if (read3DInfo(FunctionsChild(block, "s3DInfo"), info))
        n->Set3DInfo(info);
}
