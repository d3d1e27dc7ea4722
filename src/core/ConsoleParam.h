#pragma once

#include <cstdint>

// The service's command line: [port] [-v|--version].
class CConsoleParam {
public:
    CConsoleParam();

    void process(int argc, char** argv);
    int32_t getPort() const { return m_port; }

private:
    int32_t m_port;
};
