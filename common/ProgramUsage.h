#pragma once
// How every program of the project answers a person at its command line: --help (or -h) prints the usage to
// standard output and the program exits 0; a command line it cannot use gets the reason and the usage on
// standard error and exit status 2. Called from main before anything else starts.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

inline constexpr int kExitHelp = 0;
inline constexpr int kExitUsage = 2;

inline bool IsHelpOption(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

// Writes the help text to standard output; the program's exit status.
inline int PrintHelp(std::string_view help) {
    std::fwrite(help.data(), 1, help.size(), stdout);
    std::fflush(stdout);
    return kExitHelp;
}

// "program: reason", the usage (ending in a line end) and where the options are listed, on standard error;
// the program's exit status.
inline int RefuseCommandLine(std::string_view program, const std::string& reason, std::string_view usage) {
    const std::string text = std::string(program) + ": " + reason + "\n" + std::string(usage) + "(" +
                             std::string(program) + " --help lists the options)\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    return kExitUsage;
}

// One "--name VALUE" option of a program: its name, what a bad value is told it should be, and what the value
// sets (false: a bad value).
template <class Options>
struct ValueOption {
    const char* name;
    const char* wanted;
    bool (*set)(Options& options, const std::string& value);
};

// Reads the command line by the program's option table into options; --help anywhere sets options.help.
// Empty when every argument was an option of the table with a good value, else why not.
template <class Options, std::size_t kCount>
std::string ReadValueOptions(int argc, char** argv, const ValueOption<Options> (&table)[kCount],
                             Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (IsHelpOption(name)) {
            options.help = true;
            continue;
        }
        const ValueOption<Options>* row = nullptr;
        for (const ValueOption<Options>& candidate : table) {
            if (name == candidate.name) row = &candidate;
        }
        if (row == nullptr) return "unknown option " + name;
        if (i + 1 >= argc) return name + " needs a value";
        const std::string value = argv[++i];
        if (!row->set(options, value)) return name + " needs " + row->wanted + ", not " + value;
    }
    return {};
}
