#include "core/BexonService.h"

int main(int argc, char** argv) { return bexonServiceMain(argc, argv); }
