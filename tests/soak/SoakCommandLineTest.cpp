// vorn-soak's command line as a person meets it: --help lists the options and exits 0 wherever it stands,
// without starting a host; a bad command line still says why and exits 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The status stays -1 when the program could not be started or did not exit normally, a value that
// none of the cases expects.
struct SoakRun {
    int status = -1;
    std::string output;  // standard output and standard error
};

// Runs the program through the shell, which splits the arguments into words and joins standard
// error to standard output.
SoakRun RunSoak(const std::string& args) {
    SoakRun run;
    FILE* pipe = popen((std::string(VORN_SOAK_PROGRAM) + " " + args + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    // Reads to the end before pclose, so the program cannot get stuck writing into a full pipe.
    // Each piece is appended with its length, as the buffer has no terminator.
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The spellings must match the help text with their value names. An option added to the program is
// checked only once it is listed here too.
const std::vector<std::string> kOptions = {
    "--connections N", "--seconds N",        "--tick-ms N",     "--seed N",      "--margin-ms N",
    "--think-ms N",    "--life-ms MIN-MAX",  "--rss-every-s N", "--silent-ok",   "--host PATH",
    "--plugin PATH",   "--host-option TEXT", "--services",      "--place-for-s", "--help"};

struct CommandLineCase {
    const char* label;
    const char* args;
    int status;
    // Set for the help cases, which must show the options and must not have started a run.
    bool listsOptions;
    const char* says;  // a text the output holds
};

class SoakCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(SoakCommandLine, AnswersAsAPersonExpects) {
    const CommandLineCase& c = GetParam();
    const SoakRun run = RunSoak(c.args);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    if (c.listsOptions) {
        for (const std::string& option : kOptions)
            EXPECT_NE(run.output.find(option), std::string::npos) << option;
        // The word belongs to the complaint about a missing value, so the help text itself may not
        // use it either.
        EXPECT_EQ(run.output.find("needs"), std::string::npos) << run.output;
        // This matters most for the case with --help after other options, where a valid run is
        // asked for as well.
        EXPECT_EQ(run.output.find("against vorn-host"), std::string::npos) << "no run started";
    }
}

// Help must end with status 0 and a bad command line with 2, together with a text that says why.
INSTANTIATE_TEST_SUITE_P(Soak, SoakCommandLine,
                         ::testing::Values(CommandLineCase{"Help", "--help", 0, true, "usage: vorn-soak"},
                                           CommandLineCase{"ShortHelp", "-h", 0, true, "(default 64)"},
                                           CommandLineCase{"HelpAfterOtherOptions",
                                                           "--seconds 5 --connections 2 --help", 0, true,
                                                           "usage: vorn-soak"},
                                           CommandLineCase{"AMissingValueIsStillRefused", "--seconds", 2,
                                                           false, "vorn-soak: --seconds needs a value"},
                                           CommandLineCase{"AnUnknownOptionIsStillRefused", "--nonsense 1", 2,
                                                           false, "vorn-soak: unknown option --nonsense"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
