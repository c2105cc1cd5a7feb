#include <iostream>

#include "tools/data_tool.h"

int main(int argc, char** argv) {
    return tools::RunDataTool(argc, argv, std::cout, std::cerr);
}
