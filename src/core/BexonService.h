#pragma once

#include <string>

// Folder of the executable with a trailing "/", empty when started by bare name.
extern std::string g_appPathDir;

// Runs the service; returns the process exit status.
int bexonServiceMain(int argc, char** argv);
