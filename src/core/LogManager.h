#pragma once

// Relay of the service's log lines to the host.
class CLogManager {
public:
    CLogManager() = default;
    ~CLogManager() = default;
};

// Receiving-card logger; never created by the service.
class CXLogger;
