#include <unistd.h>

#include <iostream>

#include "tools/dat_file.h"
#include "tools/data_tool.h"

int main(int argc, char** argv) {
    tools::RemoveTemporaryFilesOnSignals();
    const tools::ToolContext context{std::cout, std::cerr, STDIN_FILENO, ::isatty(STDOUT_FILENO) == 1};
    return tools::RunDataTool(argc, argv, context);
}
