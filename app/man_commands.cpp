// Writes the list of numerge-cli's script commands for its manual page, from the commands' own table
// (the build puts it into the page).
#include <fstream>
#include <iostream>

#include "automation/ScriptRunner.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: numerge-cli-commands OUTPUT\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << numerge::automation::ScriptRunner::CommandsManual();
    out.close();
    if (!out) {
        std::cerr << "numerge-cli-commands: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
