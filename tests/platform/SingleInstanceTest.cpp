/*
 * Checks the lock that lets one process at a time run under a given GUID. SingleInstance keeps a
 * lock file in XDG_RUNTIME_DIR, or in TMPDIR when that is not set. Acquire reports Held,
 * HeldElsewhere or Failed, and the lock ends with its object. A forked child stands in for the
 * second process.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/SingleInstance.h"
#include "support/TestFolder.h"

namespace {

constexpr const char* kGuid = "{6F1C2B7E-0D4A-4C55-9E1B-3A2F8D7C6B51}";
constexpr auto kHeld = platform::SingleInstance::AcquireResult::Held;

// Exit status of a child process that tries to take the lock once.
int AcquireInChild() {
    // The child builds its own SingleInstance, so it competes for the lock as another program
    // would.
    pid_t child = fork();
    if (child == 0) {
        platform::SingleInstance instance(kGuid);
        // Leaves at once with 1 for held and 0 for not held. Returning instead would let the child
        // run on through the parent's tests.
        _exit(instance.Acquire() == kHeld ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // -1 marks a child that did not exit normally, which matches neither expected status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstanceTest, SecondProcessIsRefusedWhileTheFirstHoldsTheLock) {
    TestFolder runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path());
    {
        platform::SingleInstance first(kGuid);
        EXPECT_EQ(first.LockFilePath().rfind(runtime.Path() + "/", 0), 0u);
        ASSERT_EQ(first.Acquire(), kHeld);
        // Asking again on the object that holds the lock is harmless and still reports Held.
        EXPECT_EQ(first.Acquire(), kHeld);
        EXPECT_EQ(AcquireInChild(), 0) << "child got the lock that the parent holds";

        // The lock belongs to the object, not to the process: a second object is refused here too.
        platform::SingleInstance sameProcess(kGuid);
        EXPECT_EQ(sameProcess.Acquire(), platform::SingleInstance::AcquireResult::HeldElsewhere);
    }
    // The block above has ended and destroyed the holder, so the child can now take the lock.
    EXPECT_EQ(AcquireInChild(), 1) << "lock not released with its holder";
}

TEST(SingleInstanceTest, OtherGuidsAreIndependentAndSlashesStayInTheFolder) {
    TestFolder runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path());
    platform::SingleInstance a(kGuid);
    platform::SingleInstance b("{other}");
    platform::SingleInstance sneaky("../escape");
    EXPECT_EQ(a.Acquire(), kHeld);
    EXPECT_EQ(b.Acquire(), kHeld);
    EXPECT_EQ(sneaky.Acquire(), kHeld);
    // The search starts after the folder and its slash. Finding no other slash shows that
    // "../escape" became a plain file name inside the folder.
    EXPECT_EQ(sneaky.LockFilePath().find('/', runtime.Path().size() + 1), std::string::npos);
}

TEST(SingleInstanceTest, ALockFileThatCannotBeMadeIsAFailureNotAnotherHolder) {
    TestFolder runtime;
    // This folder is not created, so no lock file can be made in it. The result must be Failed,
    // since HeldElsewhere would wrongly tell the caller that another instance is running.
    ScopedEnv env("XDG_RUNTIME_DIR", runtime / "missing");
    platform::SingleInstance instance(kGuid);
    EXPECT_EQ(instance.Acquire(), platform::SingleInstance::AcquireResult::Failed);
    EXPECT_FALSE(instance.IsHeld());
}

TEST(SingleInstanceTest, FallsBackToTheTempFolder) {
    TestFolder temp;
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnv tmp("TMPDIR", temp.Path());
    platform::SingleInstance instance(kGuid);
    EXPECT_EQ(instance.LockFilePath().rfind(temp.Path() + "/", 0), 0u);
    EXPECT_EQ(instance.Acquire(), kHeld);
}

}  // namespace
