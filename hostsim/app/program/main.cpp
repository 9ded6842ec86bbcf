#include <string>
#include <vector>

#include "hostsim/app/HostProgram.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return hostsim::HostProgram::Main(args);
}
