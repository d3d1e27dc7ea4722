#include "core/ConsoleParam.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

CConsoleParam::CConsoleParam() : m_port(9099) {}

void CConsoleParam::process(int argc, char** argv)
{
    // Grammar: a required positional "port" (any non-empty argument) and an
    // optional flag "-v"/"--version". Any parse error keeps the default.
    const char* portText = nullptr;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) {
            return;
        }
        std::string arg = argv[i];
        if (arg == "-v" || arg == "--version") {
            if (version) {
                return;
            }
            version = true;
        } else if (!arg.empty() && portText == nullptr) {
            portText = argv[i];
        } else {
            return;
        }
    }
    if (portText == nullptr) {
        return;
    }
    errno = 0;
    long long value = std::strtoll(portText, nullptr, 10);
    if (value > INT32_MAX) {
        value = INT32_MAX;
    } else if (value < INT32_MIN) {
        value = INT32_MIN;
    }
    m_port = static_cast<int32_t>(value);
}
