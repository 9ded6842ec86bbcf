/*
 * Passes the arguments without the program name and returns Main's status.
 */
#include <string>
#include <vector>

#include "hostsim/app/HostProgram.h"

int main(int argc, char** argv) {
    return hostsim::HostProgram::Main(std::vector<std::string>(argv + 1, argv + argc));
}
