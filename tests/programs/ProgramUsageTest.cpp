// Every program a person runs, as that person meets it: --help (or -h, or --help after a command line that
// would start work) prints the usage to standard output, exits 0 and does nothing else; an unknown option
// gets the reason and the same usage on standard error and exit status 2. Each program runs as a process in
// a folder of its own, which is also its home, data and runtime folder, so anything it starts shows there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "BuiltPrograms.h"
#include "support/FileBytes.h"
#include "support/TestFolder.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Long enough for a start under the sanitizers on a loaded machine; a program that started its work instead
// of answering is ended then.
constexpr auto kAnswerLimit = 60s;
constexpr int kNotEnded = -1;

struct ProgramRun {
    int status = kNotEnded;  // exit status; kNotEnded when it was killed at the limit or died of a signal
    std::string out;
    std::string err;
};

// The environment with every folder a program might write to pointed at folder.
std::vector<std::string> EnvironmentIn(const std::string& folder) {
    const std::vector<std::string> replaced = {
        "HOME=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=", "TMPDIR=", "QT_QPA_PLATFORM="};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool kept = true;
        for (const std::string& name : replaced) kept = kept && std::string(*entry).rfind(name, 0) != 0;
        if (kept) environment.emplace_back(*entry);
    }
    for (const std::string& name : replaced) {
        environment.push_back(name + (name == "QT_QPA_PLATFORM=" ? std::string("offscreen") : folder));
    }
    return environment;
}

// Runs program with args in folder; its standard output and error go to files beside that folder.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder, const TestFolder& outputs) {
    std::vector<std::string> argvText = {program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : argvText) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText = EnvironmentIn(folder);
    std::vector<char*> envp;
    for (std::string& text : envText) envp.push_back(text.data());
    envp.push_back(nullptr);

    const std::string outPath = outputs / "stdout";
    const std::string errPath = outputs / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun run;
    if (spawned != 0) {
        run.err = "cannot start " + program;
        return run;
    }
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    pollfd ended{pidfd, POLLIN, 0};
    if (pidfd < 0 ||
        ::poll(&ended, 1, static_cast<int>(std::chrono::milliseconds(kAnswerLimit).count())) != 1) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (pidfd >= 0) ::close(pidfd);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : kNotEnded;
    run.out = ReadFileBytes(outPath);
    run.err = ReadFileBytes(errPath);
    return run;
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n') + 1);
}

struct ProgramCase {
    const char* label;
    const char* name;
    // A command line that would start the program's work, to put --help after.
    std::vector<std::string> working;
};

const ProgramCase kPrograms[] = {
    {"Tarvik", "tarvik", {}},
    {"VornHost", "vorn-host", {"--seed", "7", "--tick-ms", "0"}},
    {"VornSoak", "vorn-soak", {"--connections", "1", "--seconds", "1"}},
    {"HistDataBuilder", "histdata-builder", {"--out", "data", "--bars", "2"}},
    {"HistDataServer", "histdata-server", {"--root", ".", "--port", "0"}},
    {"VornProtocolDoc", "vorn-protocol-doc", {"meanings", "reference.md"}},
};

struct ProgramUnderTest {
    const ProgramCase* program;
    const char* path;
};

void PrintTo(const ProgramUnderTest& row, std::ostream* out) {
    *out << row.program->name;
}

// The rows of the programs this build made (the ThreadSanitizer build has no tarvik).
std::vector<ProgramUnderTest> BuiltRows() {
    std::vector<ProgramUnderTest> rows;
    for (const ProgramCase& program : kPrograms) {
        for (const BuiltProgram& built : kBuiltPrograms) {
            if (std::string(built.name) == program.name) rows.push_back({&program, built.path});
        }
    }
    return rows;
}

class ProgramUsage : public ::testing::TestWithParam<ProgramUnderTest> {
protected:
    ProgramRun RunHere(const std::vector<std::string>& args) {
        return RunProgram(GetParam().path, args, m_home.Path(), m_outputs);
    }

    // What the program wrote in its home, data and runtime folder.
    std::vector<std::string> Left() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_home.Path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    std::string Usage() const { return std::string("usage: ") + GetParam().program->name; }

    TestFolder m_home;
    TestFolder m_outputs;
};

TEST_P(ProgramUsage, HelpGoesToStandardOutputAndEndsWithZero) {
    const ProgramRun run = RunHere({"--help"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind(Usage(), 0), 0u) << run.out;
    EXPECT_GT(run.out.size(), FirstLine(run.out).size()) << "the help says more than the usage line";
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Left().empty()) << "the help started work and wrote " << Left().front();
}

TEST_P(ProgramUsage, ShortHelpIsTheSameHelp) {
    const ProgramRun help = RunHere({"--help"});
    const ProgramRun shortHelp = RunHere({"-h"});
    EXPECT_EQ(shortHelp.status, 0) << shortHelp.err;
    EXPECT_EQ(shortHelp.out, help.out);
    EXPECT_EQ(shortHelp.err, "");
}

TEST_P(ProgramUsage, HelpAfterACommandLineThatWouldStartWorkOnlyHelps) {
    const ProgramRun help = RunHere({"--help"});
    std::vector<std::string> args = GetParam().program->working;
    args.push_back("--help");
    const ProgramRun run = RunHere(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, help.out);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Left().empty()) << "the help started work and wrote " << Left().front();
}

TEST_P(ProgramUsage, AnUnknownOptionGetsTheReasonAndTheUsageOnStandardErrorAndTwo) {
    const ProgramRun help = RunHere({"--help"});
    const ProgramRun run = RunHere({"--no-such-option"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("unknown option --no-such-option"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(FirstLine(help.out)), std::string::npos) << "the usage line of the help\n"
                                                                    << run.err;
    EXPECT_TRUE(Left().empty()) << "the refused command line started work and wrote " << Left().front();
}

TEST_P(ProgramUsage, AnUnknownOptionAfterAWorkingCommandLineIsStillRefused) {
    std::vector<std::string> args = GetParam().program->working;
    args.push_back("--no-such-option");
    const ProgramRun run = RunHere(args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("unknown option --no-such-option"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(Usage()), std::string::npos) << run.err;
    EXPECT_TRUE(Left().empty()) << "the refused command line started work and wrote " << Left().front();
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramUsage, ::testing::ValuesIn(BuiltRows()),
                         [](const auto& info) { return std::string(info.param.program->label); });

}  // namespace
