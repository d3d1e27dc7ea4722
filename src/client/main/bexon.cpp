#include <iostream>

#include "client/BexonCli.h"

int main(int argc, char** argv) { return bexoncli::run(argc, argv, std::cin, std::cout, std::cerr); }
