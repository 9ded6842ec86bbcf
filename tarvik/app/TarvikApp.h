#pragma once
// The application object: one instance per user session (an exclusive lock named by the program's GUID; a
// second start ends at once, with one line on standard error), the protobuf version check, the log, then
// the dialog until the tray menu's exit.
#include <memory>

namespace platform {
class SingleInstance;
}

inline constexpr const char* kTarvikInstanceGuid = "{9E47560F-B4CE-4975-8D26-8CC3C5C958A2}";
// What a second copy writes to standard error as it ends; the program's tests match it.
inline constexpr const char* kTarvikAlreadyRuns = "tarvik: another copy is running; this one ends\n";

class CTarvikApp {
public:
    CTarvikApp(int& argc, char** argv);
    ~CTarvikApp();
    CTarvikApp(const CTarvikApp&) = delete;
    CTarvikApp& operator=(const CTarvikApp&) = delete;

    // Runs the program to its end; false always (the program then ends), as a dialog application does.
    bool InitInstance();
    // Exit code of the program.
    int ExitInstance();

private:
    void RunDialog();

    int& m_argc;
    char** m_argv;
    std::unique_ptr<platform::SingleInstance> m_instance;
};
