#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <thread>

#include "hostsim/app/HostCommandLine.h"
#include "hostsim/app/PluginLibrary.h"
#include "hostsim/services/SimHost.h"

namespace {

std::string ThisProgramFolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string exe(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/'));
}

TEST(HostSimCommandLine, DefaultsToTheLibraryBesideTheProgram) {
    hostsim::HostCommandLine line;
    std::string error;
    ASSERT_TRUE(line.Parse({}, error));
    EXPECT_EQ(line.PluginPath(), ThisProgramFolder() + "/libselvane.so");
    EXPECT_EQ(line.Seed(), 1u);
    EXPECT_FALSE(line.HelpWanted());
}

TEST(HostSimCommandLine, TakesPluginAndSeed) {
    hostsim::HostCommandLine line;
    std::string error;
    ASSERT_TRUE(line.Parse({"--seed", "18446744073709551615", "--plugin", "/x/y.so"}, error));
    EXPECT_EQ(line.PluginPath(), "/x/y.so");
    EXPECT_EQ(line.Seed(), 18446744073709551615ULL);
    hostsim::HostCommandLine overflow;
    EXPECT_FALSE(overflow.Parse({"--seed", "18446744073709551616"}, error));
    hostsim::HostCommandLine trailing;
    EXPECT_FALSE(trailing.Parse({"--seed", "12x"}, error));
}

TEST(HostSimPluginLibrary, LoadsTheFakePluginAndRefusesTheOthers) {
    std::string error;
    hostsim::PluginLibrary good;
    ASSERT_TRUE(good.Load(FAKE_PLUGIN_PATH, error)) << error;
    ASSERT_NE(good.Module(), nullptr);
    EXPECT_STREQ(good.Module()->GetName(), L"FakeVkPlugin");
    good.Unload();
    EXPECT_FALSE(good.IsLoaded());
    EXPECT_EQ(good.Module(), nullptr);

    hostsim::PluginLibrary old;
    EXPECT_FALSE(old.Load(FAKE_PLUGIN_V124_PATH, error));
    EXPECT_NE(error.find("interface version 124"), std::string::npos);
    EXPECT_FALSE(old.IsLoaded());

    hostsim::PluginLibrary plain;
    EXPECT_FALSE(plain.Load(FAKE_NOEXPORT_PATH, error));
    EXPECT_NE(error.find("does not export GetVkPluginMoudle"), std::string::npos);
    EXPECT_FALSE(plain.IsLoaded());
}

TEST(HostSimPluginLibrary, LoadedPluginAsksTheSimulatedCoreOnItsInitThread) {
    std::string error;
    hostsim::PluginLibrary library;
    ASSERT_TRUE(library.Load(FAKE_PLUGIN_PATH, error)) << error;
    hostsim::SimHost host;
    library.Module()->Init(host.Core());
    host.AttachPlugin(*library.Module());

    auto asked = host.Recorder().CallsOf("IHostCore::GetInterface");
    ASSERT_EQ(asked.size(), hostsim::kHostServices.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].guid, hostsim::kHostServices[i].id);
        EXPECT_EQ(asked[i].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(host.CoreObject().PresetViolations(), 0);
    EXPECT_EQ(host.Callbacks().quoteInfo, nullptr);  // the fake offers no callbacks
    EXPECT_EQ(library.Module()->UnInit(), 0);
}

}  // namespace
