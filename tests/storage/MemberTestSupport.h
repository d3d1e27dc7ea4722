#pragma once

// A device object whose data objects the member tests can reach, with the
// fixtures that fill them.

#include <string>
#include <vector>

#include <tinyxml2.h>

#include "core/ValueTypes.h"
#include "device/C3DLUT.h"
#include "device/CCabinetLayout.h"
#include "device/CCabinetLibraryData.h"
#include "device/CDynaGamut.h"
#include "device/CInputSignal.h"
#include "device/CNetwork.h"
#include "device/COutputPort.h"
#include "device/CPresetsParam.h"
#include "device/CProcessorKind.h"
#include "device/CRcvStatusData.h"
#include "device/CTestPattern.h"
#include "device/CViewParam.h"
#include "device/DeviceTestUtil.h"
#include "storage/StorageTestSupport.h"

namespace member_test {

inline const SUUID kProcessor("0A0B0C0D-0102-0304-0506070809101112");

class CMemberDevice : public CProcessorKind<PROCESSOR::ProcType_Kestin> {
public:
    CMemberDevice() : CProcessorKind(kProcessor, true) {}
    CCabinetLayout* layout() { return m_pCabinetLayout; }
    CCabinetLibraryData* library() { return m_pCabinetLibrary; }
    COutputPort* ports() { return m_pOutputPort; }
    CInputSignal* inputs() { return m_pInputSignal; }
    CDynaGamut* dynaGamut() { return m_pDynaGamut; }
    C3DLUT* lut() { return m_p3DLUT; }
    CViewParam* view() { return m_pViewParam; }
    CTestPattern* testPattern() { return m_pTestPattern; }
    CNetwork* network() { return m_pNetwork; }
    CPresetsParam* presets() { return m_pPresetsParam; }
    CRcvStatusData* receivers() { return m_pRcvStatusData; }
    void Release() override {}
};

inline SUUID Id(uint32_t n, uint16_t kind)
{
    SUUID id;
    id.data1 = n;
    id.data2 = kind;
    return id;
}

// Output ports 0 to count-1; port backupPort (when not negative) backs up port 0.
inline void AddPorts(CMemberDevice& d, int count, int backupPort = -1)
{
    std::vector<SOutputPort> ports(count);
    for (int i = 0; i < count; ++i) {
        ports[i].mask = TestPortMask(i);
        if (i == backupPort) {
            ports[i].bBackup = true;
            ports[i].primaryMask = TestPortMask(0);
        }
    }
    d.ports()->SetOutputPortInfos(ports);
}

inline SSignalMask Signal(int slot, int index)
{
    SSignalMask mask;
    mask.slotNum = slot;
    mask.boardType = 20;
    mask.sameBoardIndex = index;
    mask.sourceIndex = index + 1;
    mask.eSignalType = 2;
    return mask;
}

inline void AddSignal(CMemberDevice& d, const SSignalMask& mask)
{
    SInputSignal signal;
    signal.mask = mask;
    d.inputs()->AddInputSignalInfo(signal);
}

inline std::string Text(const storage_test::fs::path& path)
{
    return storage_test::readAll(path);
}

// The member passes xmllint as a well-formed fragment (the members have no
// single root element). xmllint is one of the build's tools.
inline bool WellFormedFragment(const std::string& path)
{
    const std::string command = "(echo '<w>'; sed '/^<?xml/d' " + storage_test::quoted(path) +
                                "; echo '</w>') | xmllint --noout -";
    return storage_test::runCommand(command) == 0;
}

// The names of the document's top-level elements, in order.
inline std::vector<std::string> TopLevelNames(const std::string& path)
{
    tinyxml2::XMLDocument doc;
    std::vector<std::string> names;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS)
        return names;
    for (const tinyxml2::XMLElement* e = doc.FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
        names.push_back(e->Name());
    return names;
}

}  // namespace member_test
