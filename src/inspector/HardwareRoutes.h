#pragma once

class CInspector;

// The inspector's hardware paths: POST /api/hardware/<event> (with the run's
// token) and GET /api/hardware. Makes the token; adds nothing when
// BEXON_HARDWARE_EVENTS is "off".
void addHardwareRoutes(CInspector& inspector);
