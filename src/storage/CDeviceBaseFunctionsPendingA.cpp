// Functions blocks OutputPort to Network: not stored yet. Each writer leaves
// its block empty; each reader changes nothing.

#include "device/CDeviceBase.h"

bool CDeviceBase::WriteFunctionsOutputPort(tinyxml2::XMLDocument*, tinyxml2::XMLElement*) { return true; }
void CDeviceBase::ReadFunctionsOutputPort(const tinyxml2::XMLElement*) {}
bool CDeviceBase::WriteFunctionsColorReplace(tinyxml2::XMLDocument*, tinyxml2::XMLElement*) { return true; }
void CDeviceBase::ReadFunctionsColorReplace(const tinyxml2::XMLElement*) {}
bool CDeviceBase::WriteFunctionsColorMagic(tinyxml2::XMLDocument*, tinyxml2::XMLElement*) { return true; }
void CDeviceBase::ReadFunctionsColorMagic(const tinyxml2::XMLElement*) {}
bool CDeviceBase::WriteFunctionsColorCurves(tinyxml2::XMLDocument*, tinyxml2::XMLElement*) { return true; }
void CDeviceBase::ReadFunctionsColorCurves(const tinyxml2::XMLElement*) {}
bool CDeviceBase::WriteFunctionsD3DLUT(tinyxml2::XMLDocument*, tinyxml2::XMLElement*) { return true; }
void CDeviceBase::ReadFunctionsD3DLUT(const tinyxml2::XMLElement*) {}
bool CDeviceBase::WriteFunctionsScaler(tinyxml2::XMLDocument*, tinyxml2::XMLElement*) { return true; }
void CDeviceBase::ReadFunctionsScaler(const tinyxml2::XMLElement*) {}
bool CDeviceBase::WriteFunctionsTestPattern(tinyxml2::XMLDocument*, tinyxml2::XMLElement*) { return true; }
void CDeviceBase::ReadFunctionsTestPattern(const tinyxml2::XMLElement*) {}
bool CDeviceBase::WriteFunctionsBlackout(tinyxml2::XMLDocument*, tinyxml2::XMLElement*) { return true; }
void CDeviceBase::ReadFunctionsBlackout(const tinyxml2::XMLElement*) {}
bool CDeviceBase::WriteFunctionsGlobalColor(tinyxml2::XMLDocument*, tinyxml2::XMLElement*) { return true; }
void CDeviceBase::ReadFunctionsGlobalColor(const tinyxml2::XMLElement*) {}
bool CDeviceBase::WriteFunctionsNetwork(tinyxml2::XMLDocument*, tinyxml2::XMLElement*) { return true; }
void CDeviceBase::ReadFunctionsNetwork(const tinyxml2::XMLElement*) {}
