#pragma once

#include <cstdint>
#include <memory>

class CInspector;

// The port BEXON_INSPECT_PORT asks for: 0 (off) when unset, empty or "0";
// a text that is no port number logs an error and is off.
uint16_t inspectPortSetting(const char* text);

// Creates the inspector with all its routes and starts it on the port of
// BEXON_INSPECT_PORT (the next free one above when taken), showing its
// address on the console; null when the setting is off or no port is free.
std::unique_ptr<CInspector> startInspector();

// Adds the inspector and the hardware events to the service's run: the
// hardware hooks and the scenario before the loop, the inspector started
// then and stopped after it, the scenario's clock at ready and its thread
// ended at the stop. The executable calls it before bexonServiceMain.
void installInspector();
