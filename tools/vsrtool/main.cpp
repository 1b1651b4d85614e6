/*
 * Passes the arguments after the program name to Run and returns its status.
 */
#include <iostream>

#include "vsrtool.h"

int main(int argc, char** argv) {
    return travik::vsrtool::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                std::cerr);
}
