#pragma once
// The device model of the request dispatcher, for the layers below it.

class CDeviceBase;

// Null while the dispatcher has no device model.
CDeviceBase* currentDevice();
// Set by the dispatcher when it creates its device model, cleared (null)
// before that model goes.
void setCurrentDevice(CDeviceBase* device);
