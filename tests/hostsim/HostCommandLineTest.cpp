/*
 * Checks how vorn-host's arguments become settings and how a plug-in library is loaded and
 * started. The command line tests run Parse in this process on a fresh HostCommandLine and read
 * the result back through its accessors; three table-driven suites cover accepted options, refused
 * ones with their exact message, and the listening address. The library tests load small fake
 * plug-ins through PluginLibrary, and the last one connects such a plug-in to a SimHost. There the
 * order is load, Init with the host's core, attach, and at the end UnInit.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "hostsim/app/HostCommandLine.h"
#include "hostsim/app/PluginLibrary.h"
#include "hostsim/services/SimHost.h"

namespace {

// Finds the folder of the running test program, without a trailing slash: /a/b/tests gives /a/b.
// Parse runs inside this same process, so this is also the folder its default has to name.
std::string ThisProgramFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating zero and returns the length, or -1 on failure. The string is
    // therefore built from the count, and a failure gives an empty string.
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string exe(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    // Without a slash rfind returns npos, and substr then keeps the whole string, so an empty path
    // stays empty instead of throwing.
    return exe.substr(0, exe.rfind('/'));
}

// An empty argument list is valid: nothing is mandatory, and Parse still succeeds with usable
// values.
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
    // The seed here is 2^64 - 1, the largest 64-bit unsigned value, so a parser going through a
    // signed or narrower type would fail this test.
    ASSERT_TRUE(line.Parse({"--seed", "18446744073709551615", "--plugin", "/x/y.so"}, error));
    EXPECT_EQ(line.PluginPath(), "/x/y.so");
    EXPECT_EQ(line.Seed(), 18446744073709551615ULL);
    hostsim::HostCommandLine overflow;
    // One more than the largest value must be refused; wrapping round would quietly turn it into
    // seed 0.
    EXPECT_FALSE(overflow.Parse({"--seed", "18446744073709551616"}, error));
    hostsim::HostCommandLine trailing;
    // The whole text has to be a number. A parser that stops at the first non-digit would accept
    // this as 12.
    EXPECT_FALSE(trailing.Parse({"--seed", "12x"}, error));
}

// One accepted set of arguments. The label becomes part of the test's name, so it must be unique
// in its suite and made of letters and digits. The predicate looks at the parsed options and must
// hold for these arguments but not for the defaults.
struct OptionCase {
    const char* label;
    std::vector<std::string> args;
    std::function<bool(const hostsim::SimHostOptions&)> took;
};

// Carries no state; it only gives the suite its name and parameter type.
class HostSimCommandLineOptions : public ::testing::TestWithParam<OptionCase> {};

// Parses twice, once with the case's arguments and once with none, and wants the predicate to tell
// the two apart.
TEST_P(HostSimCommandLineOptions, SetTheirField) {
    const OptionCase& c = GetParam();
    hostsim::HostCommandLine line;
    std::string error;
    ASSERT_TRUE(line.Parse(c.args, error)) << error;
    EXPECT_TRUE(c.took(line.Options()));
    // The counter-check: if the predicate also held without arguments, the case would pass even
    // with the option ignored. That is why the tick case uses 0 and not the default of 1000.
    hostsim::HostCommandLine plain;
    ASSERT_TRUE(plain.Parse({}, error));
    EXPECT_FALSE(c.took(plain.Options())) << "the default already has the value the test looks for";
}

// Some cases pin more than one value. A delay for one market beats the common one in either order:
// "--hk-svr-id-ms 40 --svr-id-ms 9000" leaves HK at 40 and US at 9000, so simply letting the last
// option win would break it. A value may start with a dash, as the lowest int shows; it is written
// -2147483647 - 1 because 2147483648 does not fit an int literal. The flag --reject-orders must
// not swallow the --seed that follows it.
INSTANTIATE_TEST_SUITE_P(
    HostSim, HostSimCommandLineOptions,
    ::testing::Values(
        OptionCase{"TickMs", {"--tick-ms", "0"}, [](const auto& o) { return o.tickMs == 0; }},
        OptionCase{"AnswerMs", {"--answer-ms", "250"}, [](const auto& o) { return o.answerMs == 250; }},
        OptionCase{"SubLimit", {"--sub-limit", "3"}, [](const auto& o) { return o.subscriptionLimit == 3; }},
        OptionCase{"UnsubWaitMs",
                   {"--unsub-wait-ms", "60000"},
                   [](const auto& o) { return o.unsubscribeWaitMs == 60000; }},
        OptionCase{"HeartbeatMs", {"--heartbeat-ms", "0"}, [](const auto& o) { return o.heartbeatMs == 0; }},
        OptionCase{"MarketStateMs",
                   {"--market-state-ms", "30000"},
                   [](const auto& o) { return o.marketStateMs == 30000; }},
        OptionCase{"Silent",
                   {"--silent", "quote"},
                   [](const auto& o) { return o.silent.count(hostsim::AnswerGroup::Quote) == 1; }},
        OptionCase{"Refuse",
                   {"--refuse", "quote"},
                   [](const auto& o) { return o.refused.count(hostsim::AnswerGroup::Quote) == 1; }},
        OptionCase{"SilentTrade",
                   {"--silent", "trade"},
                   [](const auto& o) {
                       // Comparing the whole set also shows that naming trade does not silence
                       // quote as well. The next case shows that a repeated option adds to its set
                       // instead of replacing it.
                       return o.silent == std::set<hostsim::AnswerGroup>{hostsim::AnswerGroup::Trade};
                   }},
        OptionCase{"RefuseTrade",
                   {"--refuse", "trade", "--refuse", "quote"},
                   [](const auto& o) { return o.refused.size() == 2; }},
        OptionCase{"TradePassword",
                   {"--trade-password", "汇海 2024"},
                   [](const auto& o) { return o.broker.password == "汇海 2024"; }},
        OptionCase{"UnlockResult",
                   {"--unlock-result", "2"},
                   [](const auto& o) { return o.broker.unlockResult == 2; }},
        OptionCase{"NegativeUnlockResult",
                   {"--unlock-result", "-2147483648"},
                   [](const auto& o) { return o.broker.unlockResult == -2147483647 - 1; }},
        OptionCase{
            "SvrIdMsSetsBothMarkets",
            {"--svr-id-ms", "9000"},
            [](const auto& o) { return o.broker.hkServerIdMs == 9000 && o.broker.usServerIdMs == 9000; }},
        OptionCase{"HKSvrIdMs",
                   {"--hk-svr-id-ms", "40"},
                   [](const auto& o) { return o.broker.hkServerIdMs == 40 && o.broker.usServerIdMs == 300; }},
        OptionCase{"USSvrIdMs",
                   {"--us-svr-id-ms", "0"},
                   [](const auto& o) { return o.broker.hkServerIdMs == 0 && o.broker.usServerIdMs == 0; }},
        OptionCase{
            "AMarketsOwnDelayBeforeTheCommonOneWins",
            {"--hk-svr-id-ms", "40", "--svr-id-ms", "9000"},
            [](const auto& o) { return o.broker.hkServerIdMs == 40 && o.broker.usServerIdMs == 9000; }},
        OptionCase{"AMarketsOwnDelayAfterTheCommonOneWins",
                   {"--svr-id-ms", "9000", "--us-svr-id-ms", "5"},
                   [](const auto& o) { return o.broker.hkServerIdMs == 9000 && o.broker.usServerIdMs == 5; }},
        OptionCase{"FillAll",
                   {"--fill", "all"},
                   [](const auto& o) { return o.broker.fill == hostsim::FillMode::All; }},
        OptionCase{"FillNone",
                   {"--fill", "none"},
                   [](const auto& o) { return o.broker.fill == hostsim::FillMode::None; }},
        OptionCase{"RejectOrdersTakesNoValue",
                   {"--reject-orders", "--seed", "5"},
                   [](const auto& o) { return o.broker.rejectOrders && o.seed == 5; }}),
    [](const auto& info) { return std::string(info.param.label); });

// One refused set of arguments and the full message it must produce. The label follows the same
// naming rules as in OptionCase.
struct BadOptionCase {
    const char* label;
    std::vector<std::string> args;
    const char* error;
};

class HostSimCommandLineRefuses : public ::testing::TestWithParam<BadOptionCase> {};

// The message is compared as a whole, so a change to its wording in the parser has to be made in
// the table below too.
TEST_P(HostSimCommandLineRefuses, WithAReason) {
    hostsim::HostCommandLine line;
    std::string error;
    EXPECT_FALSE(line.Parse(GetParam().args, error));
    EXPECT_EQ(error, GetParam().error);
}

// Many values sit just past a limit: a day is 24 * 60 * 60 * 1000 = 86400000 ms, so 86400001 is
// refused, and 2147483648 is one above the largest int. Others are almost numbers: a lone sign, a
// unit at the end, a plus before a port. A missing value has its own message, different from that
// of a bad one. "--tick" is unknown although --tick-ms begins with it, so options cannot be
// shortened.
INSTANTIATE_TEST_SUITE_P(
    HostSim, HostSimCommandLineRefuses,
    ::testing::Values(
        BadOptionCase{"NegativeTick",
                      {"--tick-ms", "-1"},
                      "--tick-ms needs a whole number of milliseconds up to a day, not -1"},
        BadOptionCase{"TickLongerThanADay",
                      {"--tick-ms", "86400001"},
                      "--tick-ms needs a whole number of milliseconds up to a day, not 86400001"},
        BadOptionCase{
            "LimitWithUnit", {"--sub-limit", "5k"}, "--sub-limit needs a whole number up to 1000000, not 5k"},
        BadOptionCase{"SilentBroker", {"--silent", "broker"}, "--silent needs quote or trade, not broker"},
        BadOptionCase{
            "FillSometimes", {"--fill", "sometimes"}, "--fill needs cross, all or none, not sometimes"},
        BadOptionCase{"UnlockResultFraction",
                      {"--unlock-result", "1.5"},
                      "--unlock-result needs a whole number, maybe negative, not 1.5"},
        BadOptionCase{"UnlockResultBeyondInt",
                      {"--unlock-result", "2147483648"},
                      "--unlock-result needs a whole number, maybe negative, not 2147483648"},
        BadOptionCase{"UnlockResultSignAlone",
                      {"--unlock-result", "-"},
                      "--unlock-result needs a whole number, maybe negative, not -"},
        BadOptionCase{"NegativeServerIdDelay",
                      {"--svr-id-ms", "-5"},
                      "--svr-id-ms needs a whole number of milliseconds up to a day, not -5"},
        BadOptionCase{"HKServerIdDelayLongerThanADay",
                      {"--hk-svr-id-ms", "86400001"},
                      "--hk-svr-id-ms needs a whole number of milliseconds up to a day, not 86400001"},
        BadOptionCase{"USServerIdDelayWithUnit",
                      {"--us-svr-id-ms", "300ms"},
                      "--us-svr-id-ms needs a whole number of milliseconds up to a day, not 300ms"},
        BadOptionCase{
            "PortBeyond65535", {"--port", "70000"}, "--port needs a port number from 1 to 65535, not 70000"},
        BadOptionCase{"PortZero", {"--port", "0"}, "--port needs a port number from 1 to 65535, not 0"},
        BadOptionCase{
            "PortWithSign", {"--port", "+80"}, "--port needs a port number from 1 to 65535, not +80"},
        BadOptionCase{"IpAName", {"--ip", "localhost"}, "--ip needs a dotted IPv4 address, not localhost"},
        BadOptionCase{"IpV6", {"--ip", "::1"}, "--ip needs a dotted IPv4 address, not ::1"},
        BadOptionCase{
            "IpOutOfRange", {"--ip", "127.0.0.256"}, "--ip needs a dotted IPv4 address, not 127.0.0.256"},
        BadOptionCase{"PasswordWithoutValue", {"--trade-password"}, "option --trade-password needs a value"},
        BadOptionCase{"RefuseWithoutValue", {"--refuse"}, "option --refuse needs a value"},
        BadOptionCase{"Unknown", {"--tick", "5"}, "unknown option --tick"}),
    [](const auto& info) { return std::string(info.param.label); });

// The broker's own defaults are the program's, so that tests of the broker and vorn-host agree.
TEST(HostSimCommandLine, ServerIdDelaysDefaultToTheBrokersOwn) {
    hostsim::HostCommandLine line;
    std::string error;
    ASSERT_TRUE(line.Parse({}, error));
    EXPECT_EQ(line.Options().broker.hkServerIdMs, 0);
    EXPECT_EQ(line.Options().broker.usServerIdMs, 300);
    // The literals above pin the values themselves; these two lines also fail if the parser starts
    // from delays of its own instead of those in BrokerOptions.
    EXPECT_EQ(line.Options().broker.hkServerIdMs, hostsim::BrokerOptions{}.hkServerIdMs);
    EXPECT_EQ(line.Options().broker.usServerIdMs, hostsim::BrokerOptions{}.usServerIdMs);
}

// What was asked about the listening address and what must come out. An empty optional means the
// option was not given, which differs from any text: it leaves that part to be decided elsewhere.
struct ListenOptionCase {
    const char* label;
    std::vector<std::string> args;
    std::optional<std::string> ip;
    std::optional<std::string> port;
};

class HostSimCommandLineListen : public ::testing::TestWithParam<ListenOptionCase> {};

// Checks ip and port apart, so that giving one is seen not to fill in the other.
TEST_P(HostSimCommandLineListen, TakesWhatIsGivenAndLeavesTheRestOpen) {
    const ListenOptionCase& c = GetParam();
    hostsim::HostCommandLine line;
    std::string error;
    ASSERT_TRUE(line.Parse(c.args, error)) << error;
    EXPECT_EQ(line.Listen().ip, c.ip);
    EXPECT_EQ(line.Listen().port, c.port);
    // Any must be true as soon as one of the two is given, and false when neither is.
    EXPECT_EQ(line.Listen().Any(), c.ip.has_value() || c.port.has_value());
}

// Ports 1 and 65535 are the two ends of the accepted range. The port is kept as text but in plain
// form: "0080" comes out as "80".
INSTANTIATE_TEST_SUITE_P(
    HostSim, HostSimCommandLineListen,
    ::testing::Values(ListenOptionCase{"Neither", {}, std::nullopt, std::nullopt},
                      ListenOptionCase{"Port", {"--port", "65535"}, std::nullopt, "65535"},
                      ListenOptionCase{"PortWithLeadingZero", {"--port", "0080"}, std::nullopt, "80"},
                      ListenOptionCase{"Ip", {"--ip", "0.0.0.0"}, "0.0.0.0", std::nullopt},
                      ListenOptionCase{"Both", {"--ip", "127.0.0.2", "--port", "1"}, "127.0.0.2", "1"}),
    [](const auto& info) { return std::string(info.param.label); });

// The added "./" matters to dlopen, which looks up a name without a slash in the library search
// paths and not in the current folder.
TEST(HostSimCommandLine, APluginGivenAsABareNameIsAFileInTheCurrentFolder) {
    hostsim::HostCommandLine line;
    std::string error;
    ASSERT_TRUE(line.Parse({"--plugin", "libselvane.so"}, error));
    EXPECT_EQ(line.PluginPath(), "./libselvane.so");
}

TEST(HostSimCommandLine, HelpNamesEveryOptionWithItsDefault) {
    const std::string help = hostsim::HostCommandLine::Help();
    // Each text may stand anywhere in the help, so a default is not tied here to its own option.
    // The two leading dashes keep "--svr-id-ms N" from being found inside "--hk-svr-id-ms N".
    for (const char* expected :
         {"--plugin PATH",     "--seed N",         "--tick-ms N",           "(default 1000)",
          "--answer-ms N",     "(default 20)",     "--sub-limit N",         "(default 500)",
          "--unsub-wait-ms N", "--heartbeat-ms N", "(default 10000)",       "--market-state-ms N",
          "--silent SERVICE",  "--refuse SERVICE", "--trade-password TEXT", "(default 123456)",
          "--unlock-result N", "--svr-id-ms N",    "(default 300)",         "--fill cross|all|none",
          "(default cross)",   "--reject-orders ", "--hk-svr-id-ms N",      "(default 0)",
          "--us-svr-id-ms N",  "--port N",         "--ip ADDRESS"}) {
        EXPECT_NE(help.find(expected), std::string::npos) << expected;
    }
    // rfind with position 0 can match at the very start only, so this checks that the help begins
    // with the usage line.
    EXPECT_EQ(help.rfind(hostsim::HostCommandLine::kUsage, 0), 0u);
}

// Takes one library through load and unload, then two that must be refused, one for its interface
// version and one for lacking the entry point. The FAKE_ paths are macros that have to be defined
// when this test is compiled.
TEST(HostSimPluginLibrary, LoadsTheFakePluginAndRefusesTheOthers) {
    std::string error;
    hostsim::PluginLibrary good;
    ASSERT_TRUE(good.Load(FAKE_PLUGIN_PATH, error)) << error;
    ASSERT_NE(good.Module(), nullptr);
    // Compares the characters of two wide strings, not their addresses.
    EXPECT_STREQ(good.Module()->GetName(), L"FakeVkPlugin");
    good.Unload();
    EXPECT_FALSE(good.IsLoaded());
    // After Unload the module pointer is null again. A pointer taken earlier must not be used from
    // then on, as its code may no longer be mapped.
    EXPECT_EQ(good.Module(), nullptr);

    hostsim::PluginLibrary old;
    EXPECT_FALSE(old.Load(FAKE_PLUGIN_V124_PATH, error));
    // The same error string serves all three loads, so a refused Load has to replace its text: the
    // message about the version would not pass the check for the missing export below.
    EXPECT_NE(error.find("interface version 124"), std::string::npos);
    EXPECT_FALSE(old.IsLoaded());

    hostsim::PluginLibrary plain;
    EXPECT_FALSE(plain.Load(FAKE_NOEXPORT_PATH, error));
    EXPECT_NE(error.find("does not export GetVkPluginMoudle"), std::string::npos);
    EXPECT_FALSE(plain.IsLoaded());
}

// Runs the start sequence on the test's own thread and then reads from the recorder what the
// plug-in asked for.
TEST(HostSimPluginLibrary, LoadedPluginAsksTheSimulatedCoreOnItsInitThread) {
    std::string error;
    hostsim::PluginLibrary library;
    ASSERT_TRUE(library.Load(FAKE_PLUGIN_PATH, error)) << error;
    // Declared after the library and so destroyed before it: the host refers to the attached
    // module, whose code lives in that library.
    hostsim::SimHost host;
    library.Module()->Init(host.Core());
    host.AttachPlugin(*library.Module());

    auto asked = host.Recorder().CallsOf("IHostCore::GetInterface");
    // Asserted, not merely expected, because the loop uses the same index in both lists and would
    // run past the shorter one.
    ASSERT_EQ(asked.size(), hostsim::kHostServices.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        // The order counts as well as the set: the plug-in's i-th request must be for the i-th
        // entry of kHostServices.
        EXPECT_EQ(asked[i].guid, hostsim::kHostServices[i].id);
        // Init was called from this thread, so requests made from a thread the plug-in started
        // itself would fail here.
        EXPECT_EQ(asked[i].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(host.CoreObject().PresetViolations(), 0);
    EXPECT_EQ(host.Callbacks().quoteInfo, nullptr);  // the fake offers no callbacks
    EXPECT_EQ(library.Module()->UnInit(), 0);
}

}  // namespace
