#pragma once

#include <string>

#include "device/CDeviceBase.h"

// A concrete processor: fixes the processor type and takes the identity.
// CProcessorKestin and CProcessorNorvel differ only by their type.
template <PROCESSOR::ProcType Type>
class CProcessorKind : public CDeviceBase {
public:
    CProcessorKind(SUUID processorId, bool simulator)
    {
        SetProcessorType(Type);
        m_processorID = processorId;
        m_bSimulator = simulator;
        currentProjectChanged(GetNULL_UUID());
    }

    bool QueryInterface(std::string iid, void** out) override { return CDeviceBase::QueryInterface(iid, out); }

    // Deletes the object.
    void Release() override { delete this; }

    // Makes id the current project when it is listed; the null id changes
    // nothing. Marks nothing.
    void currentProjectChanged(const SUUID& id)
    {
        if (id == GetNULL_UUID())
            return;
        void* itf = nullptr;
        if (QueryInterface(IID_IPrcStatusData, &itf))
            static_cast<IPrcStatusData*>(itf)->SetCurrentProjectID(id);
    }

    // No last project is kept: loads nothing.
    SUUID loadLastProject() { return GetNULL_UUID(); }
};
