// OutputPort block of the Functions member: port and fibre backups, port colours.

#include <map>
#include <string>

#include "device/CDeviceBase.h"
#include "device/COutputPort.h"
#include "storage/FunctionsBlockValues.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

void writeMask(XMLDocument* doc, XMLElement* parent, const std::string& prefix, const SOutputMask& mask)
{
    AddSubNodeElement(doc, parent, (prefix + "slotNum").c_str(), mask.slot_number);
    AddSubNodeElement(doc, parent, (prefix + "boardType").c_str(), mask.board_type);
    AddSubNodeElement(doc, parent, (prefix + "boardPortIndex").c_str(), mask.port_index);
    AddSubNodeElement(doc, parent, (prefix + "globalPortIndex").c_str(), mask.global_port_index);
}

SOutputMask readMask(const XMLElement* parent, const std::string& prefix, int32_t globalDefault)
{
    SOutputMask mask;
    mask.slot_number = GetElementNodeDataInt(parent, (prefix + "slotNum").c_str(), 0);
    mask.board_type = GetElementNodeDataInt(parent, (prefix + "boardType").c_str(), 0);
    mask.port_index = GetElementNodeDataInt(parent, (prefix + "boardPortIndex").c_str(), 0);
    mask.global_port_index = GetElementNodeDataInt(parent, (prefix + "globalPortIndex").c_str(), globalDefault);
    return mask;
}

// The primary output named by an element whose backup flag is set; the null
// mask (global index -1) when the flag is off.
SOutputMask readPrimary(const XMLElement* parent, bool backup)
{
    return backup ? readMask(parent, "primary_", -1) : SOutputMask();
}

}  // namespace

bool CDeviceBase::WriteFunctionsOutputPort(XMLDocument* doc, XMLElement* block)
{
    if (doc == nullptr || block == nullptr)
        return false;
    const int count = m_pOutputPort->GetAccessPortCount();
    for (int n = 0; n < count; ++n) {
        const SOutputMask mask = m_pOutputPort->GetAccessPortMask(n);
        XMLElement* port = AddSubNodeElement(doc, block, "PortMask");
        writeMask(doc, port, "", mask);
        AddSubNodeElement(doc, port, "PortBackup", m_pOutputPort->GetNetworkPortBackup(mask));
        writeMask(doc, port, "primary_", m_pOutputPort->GetPortBackupPrimaryMask(mask));
        const SColor color = m_pOutputPort->GetNetworkPortColor(mask);
        XMLElement* colour = AddSubNodeElement(doc, port, "PortColor");
        AddSubNodeElement(doc, colour, "r", color.red);
        AddSubNodeElement(doc, colour, "g", color.green);
        AddSubNodeElement(doc, colour, "b", color.blue);
        AddSubNodeElement(doc, colour, "a", color.alpha);
    }
    std::map<SOutputMask, SOutputFiber> fibers;
    m_pOutputPort->GetAllFiberInfo(fibers);
    for (const auto& [mask, fiber] : fibers) {
        XMLElement* element = AddSubNodeElement(doc, block, "FiberMask");
        writeMask(doc, element, "", mask);
        AddSubNodeElement(doc, element, "FiberBackup", fiber.bBackup);
        writeMask(doc, element, "primary_", m_pOutputPort->GetFiberBackupPrimaryMask(mask));
    }
    return true;
}

void CDeviceBase::ReadFunctionsOutputPort(const XMLElement* block)
{
    if (block == nullptr)
        return;
    for (const XMLElement* port = block->FirstChildElement("PortMask"); port != nullptr;
         port = port->NextSiblingElement("PortMask")) {
        const SOutputMask mask = readMask(port, "", 0);
        const bool backup = GetElementNodeDataBool(port, "PortBackup", false);
        m_pOutputPort->SetNetworkPortBackup(mask, backup, readPrimary(port, backup));
        if (const XMLElement* colour = FunctionsChild(port, "PortColor")) {
            const SColor color{GetElementNodeDataInt(colour, "r", 255), GetElementNodeDataInt(colour, "g", 255),
                               GetElementNodeDataInt(colour, "b", 255), GetElementNodeDataInt(colour, "a", 255)};
            m_pOutputPort->SetNetworkPortColor(mask, color);
        }
    }
    // Only the fibre's own record: its primary keeps what it has.
    for (const XMLElement* fiber = block->FirstChildElement("FiberMask"); fiber != nullptr;
         fiber = fiber->NextSiblingElement("FiberMask")) {
        const SOutputMask mask = readMask(fiber, "", 0);
        const bool backup = GetElementNodeDataBool(fiber, "FiberBackup", false);
        m_pOutputPort->SetFiberBackup(mask, backup, readPrimary(fiber, backup), false);
    }
}
