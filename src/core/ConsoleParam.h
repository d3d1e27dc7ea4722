#pragma once

#include <cstdint>

// The service's command line: [port] [-v|--version].
class CConsoleParam {
public:
    CConsoleParam();

    void process(int argc, char** argv);
    int32_t getPort() const { return m_port; }
    // True when the port is one a UDP socket can bind (0 to 65535).
    bool isPortInRange() const { return m_port >= 0 && m_port <= 65535; }

private:
    int32_t m_port;
};
