// Functions blocks Failover to HealthSetting: not stored yet. Each writer
// leaves its block empty; each reader changes nothing.

#include "device/CDeviceBase.h"

bool CDeviceBase::WriteFunctionsFailover(tinyxml2::XMLDocument*, tinyxml2::XMLElement*) { return true; }
void CDeviceBase::ReadFunctionsFailover(const tinyxml2::XMLElement*) {}
bool CDeviceBase::WriteFunctionsDynaColorGamut(tinyxml2::XMLDocument*, tinyxml2::XMLElement*) { return true; }
void CDeviceBase::ReadFunctionsDynaColorGamut(const tinyxml2::XMLElement*) {}
bool CDeviceBase::WriteFunctionsViewParam(tinyxml2::XMLDocument*, tinyxml2::XMLElement*) { return true; }
void CDeviceBase::ReadFunctionsViewParam(const tinyxml2::XMLElement*) {}
bool CDeviceBase::WriteFunctionsPresetsParam(tinyxml2::XMLDocument*, tinyxml2::XMLElement*) { return true; }
void CDeviceBase::ReadFunctionsPresetsParam(const tinyxml2::XMLElement*) {}
bool CDeviceBase::WriteFunctionsHealthSetting(tinyxml2::XMLDocument*, tinyxml2::XMLElement*) { return true; }
void CDeviceBase::ReadFunctionsHealthSetting(const tinyxml2::XMLElement*) {}
