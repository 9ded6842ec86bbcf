/*
 * Checks how platform finds the data, program and module folders and how it creates folder paths.
 * Tests that touch the disk work in a TestFolder, and ScopedEnv sets the environment variables
 * that steer the lookup.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <fstream>

#include "platform/Folders.h"
#include "support/TestFolder.h"

namespace {

// False for a path that doesn't exist as well as for a file. stat follows links, so a link to a
// folder counts as a folder.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(FoldersTest, RoamingFolderIsXdgDataHomeAndIsCreated) {
    TestFolder temp;
    std::string data = temp / "data/home";
    // The variable ends with a slash, but the returned path must not. Neither "data" nor
    // "data/home" is made here, so the call has to create both levels.
    ScopedEnv env("XDG_DATA_HOME", data + "/");
    EXPECT_EQ(platform::GetRoamingAppDataFolder(), data);
    EXPECT_TRUE(IsFolder(data));
}

TEST(FoldersTest, RoamingFolderFallsBackToHome) {
    TestFolder temp;
    ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", temp.Path());
    EXPECT_EQ(platform::GetRoamingAppDataFolder(), temp / ".local/share");
    EXPECT_TRUE(IsFolder(temp / ".local/share"));
}

TEST(FoldersTest, ProgramAndModuleDirectoryEndWithSlash) {
    std::string program = platform::GetProgramDirectory();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.back(), '/');
    char self[4096] = {};
    // readlink writes no terminating zero. Leaving out the last byte of the zeroed buffer keeps
    // the text terminated.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    // The program's path must start with the folder and have no further slash after it, so the
    // folder is the one that directly holds the program.
    EXPECT_EQ(std::string(self).rfind(program, 0), 0u);
    EXPECT_EQ(std::string(self).find('/', program.size()), std::string::npos);

    // This test is linked into the program, so the module of one of its functions is the program.
    EXPECT_EQ(platform::GetModuleDirectory(reinterpret_cast<const void*>(&IsFolder)), program);
    // No address gives an empty string, not the program's folder.
    EXPECT_EQ(platform::GetModuleDirectory(nullptr), "");

    // A function of the C++ runtime lies in its shared library, in another folder.
    std::string runtime = platform::GetModuleDirectory(reinterpret_cast<const void*>(&std::terminate));
    ASSERT_FALSE(runtime.empty());
    EXPECT_EQ(runtime.back(), '/');
    EXPECT_NE(runtime, program);
    struct stat info {};
    // Finding the library file there shows that the folder is the one the runtime was loaded from.
    EXPECT_EQ(stat((runtime + "libstdc++.so.6").c_str(), &info), 0) << runtime;
}

TEST(FoldersTest, CreateFolderPathMakesEveryLevel) {
    TestFolder temp;
    std::string deep = temp / "vorn/1.0/logs";
    EXPECT_TRUE(platform::CreateFolderPath(deep));
    EXPECT_TRUE(IsFolder(temp / "vorn"));
    EXPECT_TRUE(IsFolder(deep));
    EXPECT_TRUE(platform::CreateFolderPath(deep + "/"));  // existing: still true
}

TEST(FoldersTest, CreateFolderPathStopsAtALevelThatIsAFile) {
    TestFolder temp;
    std::ofstream(temp / "blocker") << "x";
    // "blocker" is a file, so no folder can be made below it and the call fails without creating
    // "a".
    EXPECT_FALSE(platform::CreateFolderPath(temp / "blocker/a/b"));
    EXPECT_FALSE(IsFolder(temp / "blocker/a"));
    EXPECT_FALSE(platform::CreateFolderPath(""));
}

}  // namespace
