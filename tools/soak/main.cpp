// vorn-soak: runs vorn-host with the plug-in and drives it over loopback TCP with many connections for a
// given time (every quote and trade request, subscriptions, push registrations, orders, closes and
// reconnects), samples the host's resident memory, and reports per protocol what came back. Exit status 0
// when no fault was found, 1 when one was, 2 for a bad command line or a host that does not start.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/ProgramUsage.h"
#include "tools/soak/SoakClient.h"
#include "tools/soak/SoakHost.h"
#include "tools/soak/SoakReport.h"

namespace {

constexpr int kExitPassed = 0;
constexpr int kExitFailed = 1;

// What the command line sets, with the defaults used for options not given. The port and the times
// inside settings are filled in by main once the host runs.
struct Options {
    int connections = 64;
    int seconds = 60;
    int tickMs = 20;
    int seed = 1;
    int rssEverySeconds = 5;
    int placeForSeconds = 0;  // 0: for the whole run
    SoakSettings settings;
    std::set<int> silentOk;
    std::string host = VORN_HOST_PATH;
    std::string plugin = SELVANE_PLUGIN_PATH;
    std::vector<std::string> hostOptions;
    bool help = false;
};

constexpr const char* kUsage =
    "usage: vorn-soak [--connections N] [--seconds N] [--tick-ms N] [--seed N] [--margin-ms N] [--think-ms "
    "N]\n"
    "                 [--life-ms MIN-MAX] [--rss-every-s N] [--silent-ok P,P-P...] [--host PATH]\n"
    "                 [--plugin PATH] [--host-option TEXT]... [--services all|quote|trade]\n"
    "                 [--place-for-s N] [--help]\n";

constexpr const char* kOptionHelp =
    "  --connections N      connections open at once (default 64)\n"
    "  --seconds N          length of the run (default 60)\n"
    "  --tick-ms N          vorn-host's market clock period (default 20)\n"
    "  --seed N             seed of the simulated market and of the connections' choices (default 1)\n"
    "  --margin-ms N        added to the latest time of every reply (default 5000)\n"
    "  --think-ms N         mean pause between a connection's requests (default 100)\n"
    "  --life-ms MIN-MAX    a connection's lifetime before it closes and connects again (default "
    "4000-30000)\n"
    "  --rss-every-s N      period of the samples of vorn-host's resident memory (default 5)\n"
    "  --silent-ok LIST     protocols that may stay wholly unanswered, such as 1028,6007-6012\n"
    "  --host PATH          the vorn-host to run (default: the one built with vorn-soak)\n"
    "  --plugin PATH        the plug-in to load (default: the one built with vorn-soak)\n"
    "  --host-option TEXT   one more argument for vorn-host; repeatable\n"
    "  --services all|quote|trade  quote sends only the quote requests; trade only the trade requests and\n"
    "                       the basic prices (1001, subscribed with 1005) the orders are placed near; all\n"
    "                       mixes both (default all)\n"
    "  --place-for-s N      place orders only in the first N seconds, so that the day's orders stop growing\n"
    "                       while every other request goes on (default: the whole run)\n"
    "  --help               this text\n"
    "Exit status 0 when no fault was found, 1 when one was, 2 for a bad command line or a host that does "
    "not\n"
    "start.\n";

// Accepts digits only, so a sign, a blank or an empty text gives nullopt. The limit of nine digits
// keeps the largest value, 999999999, inside a 32-bit int, so std::stoi cannot throw.
std::optional<int> Whole(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) {
        return std::nullopt;
    }
    return std::stoi(text);
}

// "1028,6007-6012" -> the numbers.
bool AddProtocols(const std::string& text, std::set<int>& protocols) {
    // An empty text gives no items and is accepted without adding anything, whereas an empty item
    // between two commas is refused by Whole.
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        const std::size_t dash = item.find('-');
        const std::optional<int> low = Whole(item.substr(0, dash));
        // Without a dash the item is a range of one: 1028 gives low and high 1028. 6007-6012
        // inserts six numbers, and 6007- is refused because the part after the dash is empty.
        const std::optional<int> high = dash == std::string::npos ? low : Whole(item.substr(dash + 1));
        // Items before the faulty one are already in the set when this returns false, so a caller
        // must not use the set after a refusal.
        if (!low || !high || *high < *low) {
            return false;
        }
        for (int protocol = *low; protocol <= *high; ++protocol) {
            protocols.insert(protocol);
        }
    }
    return true;
}

// Read in both directions, by ParseServices from name to value and by ServicesName from value to
// name, so a new service needs one row here.
constexpr struct {
    const char* name;
    SoakServices services;
} kServiceNames[] = {
    {"all", SoakServices::All}, {"quote", SoakServices::Quote}, {"trade", SoakServices::Trade}};

bool ParseServices(const std::string& text, SoakServices& services) {
    for (const auto& row : kServiceNames) {
        if (text == row.name) {
            services = row.services;
            return true;
        }
    }
    return false;
}

// The question mark is returned only for a value that has no row in the table.
const char* ServicesName(SoakServices services) {
    for (const auto& row : kServiceNames) {
        if (row.services == services) {
            return row.name;
        }
    }
    return "?";
}

// Stores the number only when it is whole and not below least; otherwise the field keeps its value
// and false reports the refusal.
bool SetWhole(int& field, int least, const std::string& value) {
    const std::optional<int> number = Whole(value);
    if (number && *number >= least) {
        field = *number;
        return true;
    }
    return false;
}

// Both ends are required here, unlike in AddProtocols: 4000 alone is refused, 4000-4000 is a fixed
// lifetime. The settings are written only after both ends passed, so a refused text leaves them as
// they were.
bool SetLife(SoakSettings& settings, const std::string& value) {
    const std::size_t dash = value.find('-');
    const std::optional<int> low = Whole(value.substr(0, dash));
    const std::optional<int> high = dash == std::string::npos ? std::nullopt : Whole(value.substr(dash + 1));
    if (!low || !high || *low < 1 || *high < *low) {
        return false;
    }
    settings.lifeMinMs = *low;
    settings.lifeMaxMs = *high;
    return true;
}

// Each row holds the option's name, the wording of what it accepts and the setter, which returns
// false to refuse a value. The wording is separate from the check, so a changed minimum must be
// changed in both. --silent-ok and --host-option add to what is there, while the other setters
// replace it.
const ValueOption<Options> kOptions[] = {
    {"--connections", "a whole number of at least 1",
     [](Options& options, const std::string& value) { return SetWhole(options.connections, 1, value); }},
    {"--seconds", "a whole number of at least 1",
     [](Options& options, const std::string& value) { return SetWhole(options.seconds, 1, value); }},
    {"--tick-ms", "a whole number of at least 0",
     [](Options& options, const std::string& value) { return SetWhole(options.tickMs, 0, value); }},
    {"--seed", "a whole number of at least 0",
     [](Options& options, const std::string& value) { return SetWhole(options.seed, 0, value); }},
    {"--margin-ms", "a whole number of at least 0",
     [](Options& options, const std::string& value) {
         return SetWhole(options.settings.marginMs, 0, value);
     }},
    {"--think-ms", "a whole number of at least 1",
     [](Options& options, const std::string& value) { return SetWhole(options.settings.thinkMs, 1, value); }},
    {"--place-for-s", "a whole number of at least 1",
     [](Options& options, const std::string& value) { return SetWhole(options.placeForSeconds, 1, value); }},
    {"--rss-every-s", "a whole number of at least 1",
     [](Options& options, const std::string& value) { return SetWhole(options.rssEverySeconds, 1, value); }},
    {"--life-ms", "MIN-MAX in milliseconds",
     [](Options& options, const std::string& value) { return SetLife(options.settings, value); }},
    {"--silent-ok", "protocol numbers and ranges separated by commas",
     [](Options& options, const std::string& value) { return AddProtocols(value, options.silentOk); }},
    {"--services", "all, quote or trade",
     [](Options& options, const std::string& value) {
         return ParseServices(value, options.settings.services);
     }},
    {"--host", "a path",
     [](Options& options, const std::string& value) {
         options.host = value;
         return true;
     }},
    {"--plugin", "a path",
     [](Options& options, const std::string& value) {
         options.plugin = value;
         return true;
     }},
    {"--host-option", "a text",
     [](Options& options, const std::string& value) {
         options.hostOptions.push_back(value);
         return true;
     }},
};

}  // namespace

// Starts the host, runs one thread per connection, samples the host's memory while they work, then
// joins, stops the host, merges the tallies and reports. The order matters: the tallies are
// complete only after the joins, and the clients need the host's port before they are built.
int main(int argc, char** argv) {
    Options options;
    std::string error = ReadValueOptions(argc, argv, kOptions, options);
    if (!error.empty()) {
        return RefuseCommandLine("vorn-soak", error, kUsage);
    }
    if (options.help) {
        return PrintHelp(std::string(kUsage) + kOptionHelp);
    }
    std::vector<std::string> hostOptions = {"--tick-ms", std::to_string(options.tickMs), "--seed",
                                            std::to_string(options.seed)};
    // Every --host-option adds exactly one argument, after the two pairs set above. A host option
    // that takes a value therefore needs --host-option twice, once for its name and once for the
    // value.
    hostOptions.insert(hostOptions.end(), options.hostOptions.begin(), options.hostOptions.end());
    std::unique_ptr<SoakHost> host = SoakHost::Start(options.host, options.plugin, hostOptions, error);
    if (!host) {
        std::fprintf(stderr, "vorn-soak: %s\n", error.c_str());
        return kExitUsage;
    }
    std::printf(
        "vorn-soak: %d connections for %d s against vorn-host (pid %d, port %d, tick %d ms, seed %d, "
        "services "
        "%s)\n",
        options.connections, options.seconds, static_cast<int>(host->Pid()), host->Port(), options.tickMs,
        options.seed, ServicesName(options.settings.services));
    // Standard output is usually buffered when it goes to a file or pipe; without the flush this
    // line might not appear until the run is over.
    std::fflush(stdout);

    // Taken after the host has started, so its start-up does not shorten the run. The clients' end
    // and the sample times all count from this one moment.
    const SoakClock::time_point start = SoakClock::now();
    options.settings.port = host->Port();
    options.settings.start = start;
    options.settings.end = start + std::chrono::seconds(options.seconds);
    // With 0, placeUntil keeps the default from SoakSettings.
    if (options.placeForSeconds > 0) {
        options.settings.placeUntil = start + std::chrono::seconds(options.placeForSeconds);
    }
    PriceBook prices;
    std::vector<std::unique_ptr<SoakClient>> clients;
    std::mutex lock;
    std::condition_variable finished;
    // Set to the full number before any thread starts, so clients that finish early cannot bring
    // it to 0 while others are still to be launched. From then on it is guarded by lock.
    int running = options.connections;
    std::vector<std::thread> threads;
    for (int i = 0; i < options.connections; ++i) {
        // Gives each connection its own seed: with seed 1 and 64 connections they are 1000 to
        // 1063, and seed 2 begins at 2000. The cast comes before the multiplication because a
        // nine-digit seed times 1000 would overflow an int.
        clients.push_back(std::make_unique<SoakClient>(options.settings, prices,
                                                       static_cast<std::uint64_t>(options.seed) * 1000 + i));
        // The raw pointer is captured by value because clients may reallocate while later
        // connections are added; the SoakClient it points to does not move.
        threads.emplace_back([&, client = clients.back().get()] {
            client->Run();
            std::lock_guard<std::mutex> guard(lock);
            --running;
            finished.notify_all();
        });
    }

    SoakOutcome outcome;
    outcome.silentOk = options.silentOk;
    outcome.slots = options.connections;
    outcome.services = options.settings.services;
    const auto sample = [&] {
        // A failed reading adds no sample, so the curve gets a gap and not a false zero.
        if (std::optional<std::uint64_t> kib = host->ResidentKiB()) {
            const double seconds = std::chrono::duration<double>(SoakClock::now() - start).count();
            outcome.rss.push_back(RssSample{seconds, *kib});
        }
    };
    {
        std::unique_lock<std::mutex> guard(lock);
        SoakClock::time_point next = start;
        while (running > 0) {
            // The lock is released while the host is queried, so that finishing clients need not
            // wait for it.
            guard.unlock();
            if (host->Gone()) {
                // The loop goes on after this, since the client threads must still end by
                // themselves before they can be joined.
                outcome.crashedDuringRun = true;
            } else {
                sample();
            }
            guard.lock();
            // Counted from the previous due time and not from now, so delays do not add up: with a
            // period of 5 the samples are due at 0, 5, 10 seconds and so on.
            next += std::chrono::seconds(options.rssEverySeconds);
            // Every finishing client notifies, but the predicate lets only the last one end the
            // wait early. It also catches a count that reached 0 while the lock was released
            // above.
            finished.wait_until(guard, next, [&] { return running == 0; });
        }
    }
    // A count of 0 only says that every Run() has returned; a thread may still be releasing the
    // lock. Joining makes it certain that none touches the locals or its tally any more.
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The host may have gone since the loop last looked, so it is checked once more. If it is
    // still there, this gives a last sample with all clients finished.
    if (host->Gone()) {
        outcome.crashedDuringRun = true;
    } else {
        sample();
    }
    // CPU time and duration are read before Stop(), so the host's shutdown counts in neither.
    outcome.hostCpuSeconds = host->CpuSeconds();
    outcome.seconds = std::chrono::duration<double>(SoakClock::now() - start).count();
    outcome.exit = host->Stop();
    outcome.alarms = host->Alarms();
    outcome.calls = host->CallCounts();
    for (const auto& client : clients) {
        outcome.tally.Merge(client->Tally());
    }
    // The report keeps a reference to outcome and no copy, so outcome must be complete by now and
    // outlive it.
    const SoakReport report(outcome);
    std::printf("%s", report.Text().c_str());
    if (!report.Failures().empty()) {
        std::printf("vorn-host's last output:\n%s\n", host->OutputTail().c_str());
    }
    return report.Failures().empty() ? kExitPassed : kExitFailed;
}
