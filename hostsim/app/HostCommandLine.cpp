/*
 * Turns the argument list into the host's settings by way of one table, kOptions, which drives
 * both parsing and the help text. Parse looks each argument up there, takes the following argument
 * as its value if the row wants one, and lets the row's setter check and store it. Values that
 * depend on several options, the plug-in path and the server id delays, are settled only after the
 * last argument, so the order of options does not matter for them. An option given twice normally
 * keeps its last value, while the answer groups add up.
 */
#include "hostsim/app/HostCommandLine.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <optional>

#include "common/ProgramUsage.h"
#include "hostsim/broker/TradePassword.h"

namespace hostsim {

namespace {

// One day is 86,400,000 ms, and that value itself is still accepted.
constexpr std::int64_t kLongestPeriodMs = 24LL * 3600 * 1000;
constexpr std::int64_t kMostSubscriptions = 1000000;
constexpr std::uint64_t kHighestPort = 65535;

// A whole number of decimal digits only (no sign, no blank), at most top.
std::optional<std::uint64_t> ParseWhole(const std::string& text, std::uint64_t top) {
    // strtoull would skip leading blanks and accept a sign, turning -1 into a huge number, so the
    // first character has to be a digit.
    if (text.empty() || text[0] < '0' || text[0] > '9') {
        return std::nullopt;
    }
    // strtoull sets errno on overflow but does not clear it on success, so an old error would look
    // like a failure here.
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // Text left after the digits is refused: for 12x, end stops at the x. The limit itself passes.
    if (errno != 0 || *end != '\0' || value > top) {
        return std::nullopt;
    }
    return value;
}

// Works for plain integer fields and for the optional ones of the server id delays. A refused
// value leaves the field as it was.
template <typename Field>
bool SetMilliseconds(Field& field, const std::string& value) {
    std::optional<std::uint64_t> ms = ParseWhole(value, kLongestPeriodMs);
    if (ms) {
        field = static_cast<std::int64_t>(*ms);
    }
    return ms.has_value();
}

// Inserts into a set, so giving the option once for quote and once for trade selects both, and a
// repeat changes nothing. An unknown name leaves the set alone.
bool AddAnswerGroup(std::set<AnswerGroup>& groups, const std::string& value) {
    for (const AnswerGroupName& known : kAnswerGroups) {
        if (value == known.name) {
            groups.insert(known.group);
            return true;
        }
    }
    return false;
}

struct FillModeName {
    FillMode mode;
    const char* name;
};

constexpr FillModeName kFillModes[] = {
    {FillMode::Cross, "cross"},
    {FillMode::All, "all"},
    {FillMode::None, "none"},
};

// A whole number with an optional minus sign, within int.
std::optional<int> ParseInt(const std::string& text) {
    bool negative = !text.empty() && text[0] == '-';
    // The magnitude may reach 2147483648, one above the largest int, because the smallest int
    // needs it. A lone minus leaves an empty text and a second minus is no digit, so ParseWhole
    // refuses both.
    std::optional<std::uint64_t> magnitude =
        ParseWhole(negative ? text.substr(1) : text, std::uint64_t{std::numeric_limits<int>::max()} + 1);
    // Without a minus sign, 2147483648 is out of range and is refused here.
    if (!magnitude || (!negative && *magnitude > std::uint64_t{std::numeric_limits<int>::max()})) {
        return std::nullopt;
    }
    // Negating in 64 bits avoids the overflow that negating 2147483648 as an int would cause.
    return static_cast<int>(negative ? -static_cast<std::int64_t>(*magnitude)
                                     : static_cast<std::int64_t>(*magnitude));
}

// One option as Parse and Help both see it. A row with a value name must also have a wanted text,
// since Parse puts it into the error message; a switch can leave both null.
struct OptionRow {
    const char* name;
    const char* value;  // what the help calls the value; null for a switch, which takes none
    const char* help;
    const char* wanted;  // what the error says a bad value should be
    bool (*set)(HostCommandLine& line, const std::string& value);
};

// The help lists the rows in this order. The setters capture nothing, which lets them be stored as
// plain function pointers; they reach the settings through the line they are given. A setter
// returns false to have its value refused.
const OptionRow kOptions[] = {
    {"--plugin", "PATH", "plug-in library to load (default: libselvane.so beside vorn-host)", "a path",
     [](HostCommandLine& line, const std::string& value) {
         // An empty path is accepted here and has the same effect as leaving the option out,
         // because Parse fills in the default for an empty path.
         line.PluginPathToSet() = value;
         return true;
     }},
    {"--port", "N",
     "port the plug-in listens on (default: the port of the config.ini beside the library, else 11111)",
     "a port number from 1 to 65535",
     [](HostCommandLine& line, const std::string& value) {
         std::optional<std::uint64_t> port = ParseWhole(value, kHighestPort);
         // ParseWhole only checks the upper limit, so port 0 is refused here. Storing the number
         // as text again drops leading zeros: 0080 becomes 80.
         if (port && *port >= 1) {
             line.ListenChoiceToSet().port = std::to_string(*port);
             return true;
         }
         return false;
     }},
    {"--ip", "ADDRESS",
     "IPv4 address the plug-in listens on (default: the ip of the config.ini beside the library, else "
     "127.0.0.1)",
     "a dotted IPv4 address",
     [](HostCommandLine& line, const std::string& value) {
         in_addr address{};
         // Used as a check only: the parsed address is dropped and the text is stored as given.
         // inet_pton wants all four parts, so 127.1 is refused.
         if (inet_pton(AF_INET, value.c_str(), &address) != 1) {
             return false;
         }
         line.ListenChoiceToSet().ip = value;
         return true;
     }},
    {"--seed", "N", "seed of the simulated market and broker; the same seed gives the same ones (default 1)",
     "a non-negative whole number",
     [](HostCommandLine& line, const std::string& value) {
         std::optional<std::uint64_t> seed = ParseWhole(value, std::numeric_limits<std::uint64_t>::max());
         if (seed) {
             line.OptionsToSet().seed = *seed;
         }
         return seed.has_value();
     }},
    {"--tick-ms", "N", "market clock period; 0 freezes prices, books, ticks and bars (default 1000)",
     "a whole number of milliseconds up to a day",
     [](HostCommandLine& line, const std::string& value) {
         return SetMilliseconds(line.OptionsToSet().tickMs, value);
     }},
    {"--answer-ms", "N", "delay of every asynchronous host answer, the broker's too (default 20)",
     "a whole number of milliseconds up to a day",
     [](HostCommandLine& line, const std::string& value) {
         return SetMilliseconds(line.OptionsToSet().answerMs, value);
     }},
    {"--sub-limit", "N", "subscriptions the host allows over all connections (default 500)",
     "a whole number up to 1000000",
     [](HostCommandLine& line, const std::string& value) {
         std::optional<std::uint64_t> limit = ParseWhole(value, kMostSubscriptions);
         if (limit) {
             // The cast cannot overflow, as the limit of 1000000 fits in an int.
             line.OptionsToSet().subscriptionLimit = static_cast<int>(*limit);
         }
         return limit.has_value();
     }},
    {"--unsub-wait-ms", "N", "a subscription younger than this may not be dropped (default 0)",
     "a whole number of milliseconds up to a day",
     [](HostCommandLine& line, const std::string& value) {
         return SetMilliseconds(line.OptionsToSet().unsubscribeWaitMs, value);
     }},
    {"--heartbeat-ms", "N", "heartbeat period to every connection, 0 = none (default 10000)",
     "a whole number of milliseconds up to a day",
     [](HostCommandLine& line, const std::string& value) {
         return SetMilliseconds(line.OptionsToSet().heartbeatMs, value);
     }},
    {"--market-state-ms", "N", "period of market-state changes, 0 = never (default 0)",
     "a whole number of milliseconds up to a day",
     [](HostCommandLine& line, const std::string& value) {
         return SetMilliseconds(line.OptionsToSet().marketStateMs, value);
     }},
    {"--silent", "SERVICE",
     "the host accepts the service's pulls and requests but never answers (quote, trade)", "quote or trade",
     [](HostCommandLine& line, const std::string& value) {
         return AddAnswerGroup(line.OptionsToSet().silent, value);
     }},
    {"--refuse", "SERVICE",
     "the host refuses the service's pulls and requests at the call; subscriptions still succeed (quote, "
     "trade)",
     "quote or trade",
     [](HostCommandLine& line, const std::string& value) {
         return AddAnswerGroup(line.OptionsToSet().refused, value);
     }},
    {"--trade-password", "TEXT", "the broker's trade password; its MD5 digest unlocks too (default 123456)",
     "a text",
     [](HostCommandLine& line, const std::string& value) {
         line.OptionsToSet().broker.password = value;
         return true;
     }},
    {"--unlock-result", "N", "the result a correct unlock gets (default 0)", "a whole number, maybe negative",
     [](HostCommandLine& line, const std::string& value) {
         std::optional<int> result = ParseInt(value);
         if (result) {
             line.OptionsToSet().broker.unlockResult = *result;
         }
         return result.has_value();
     }},
    {"--svr-id-ms", "N",
     "delay from a placement until its server order id is known, both markets; --hk-svr-id-ms and "
     "--us-svr-id-ms win over it",
     "a whole number of milliseconds up to a day",
     [](HostCommandLine& line, const std::string& value) {
         // Kept apart from the broker options until Parse ends, so that a delay for one market
         // wins even when it comes before this option.
         return SetMilliseconds(line.ServerIdDelaysToSet().both, value);
     }},
    {"--hk-svr-id-ms", "N",
     "that delay for HK orders, real and simulated; one no longer than --answer-ms numbers the order before "
     "its answer (default 0)",
     "a whole number of milliseconds up to a day",
     [](HostCommandLine& line, const std::string& value) {
         return SetMilliseconds(line.ServerIdDelaysToSet().hk, value);
     }},
    {"--us-svr-id-ms", "N", "that delay for US orders (default 300)",
     "a whole number of milliseconds up to a day",
     [](HostCommandLine& line, const std::string& value) {
         return SetMilliseconds(line.ServerIdDelaysToSet().us, value);
     }},
    {"--fill", "cross|all|none",
     "cross: an order fills when its price reaches the opposite best price; all: every order fills; none: "
     "nothing fills (default cross)",
     "cross, all or none",
     [](HostCommandLine& line, const std::string& value) {
         for (const FillModeName& known : kFillModes) {
             if (value == known.name) {
                 line.OptionsToSet().broker.fill = known.mode;
                 return true;
             }
         }
         return false;
     }},
    {"--call-counts", "FILE",
     "at the end, write each host operation the plug-in called with its count, one per line (soak runs)",
     "a path",
     [](HostCommandLine& line, const std::string& value) {
         line.CallCountsPathToSet() = value;
         // An empty file name is refused, which makes Parse fail.
         return !value.empty();
     }},
    {"--reject-orders", nullptr, "the broker answers every placement with its error 1210", nullptr,
     [](HostCommandLine& line, const std::string&) {
         line.OptionsToSet().broker.rejectOrders = true;
         return true;
     }},
};

// Compares whole names, so neither an abbreviation nor the form --port=80 is found; the value has
// to be an argument of its own. Returns null for an unknown name.
const OptionRow* FindOption(const std::string& name) {
    for (const OptionRow& row : kOptions) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

std::string HostCommandLine::ProgramFolder() {
    // readlink does not terminate the text, so the string below is built from the returned length.
    // If the link cannot be read, the current folder is used.
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) {
        return ".";
    }
    std::string exe(path, static_cast<std::size_t>(length));
    std::size_t slash = exe.rfind('/');
    // For /opt/host/vorn-host this gives /opt/host, without the closing slash, which the caller
    // adds.
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

std::string HostCommandLine::Help() {
    std::string help = std::string(kUsage) + "\n";
    for (const OptionRow& row : kOptions) {
        std::string left =
            std::string("  ") + row.name + (row.value != nullptr ? std::string(" ") + row.value : "");
        // Help texts start at column 26: "  --port N" is 10 characters long and gets 16 blanks. A
        // left part of 26 or more still gets one blank, so the two never run together.
        help += left + std::string(left.size() < 26 ? 26 - left.size() : 1, ' ') + row.help + "\n";
    }
    // Parse handles --help itself and it has no row in the table, so its line is written out here.
    help += "  --help                  this text\n";
    help += "SIGINT or SIGTERM stops the host: the plug-in is uninitialised and unloaded.\n";
    return help;
}

// Stops at the first bad argument and sets error only then; options before it have already been
// stored, so after a false result the settings are incomplete.
bool HostCommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (IsHelpOption(option)) {
            // Parsing goes on after the help option, so a bad argument later in the list still
            // makes the call fail.
            m_help = true;
            continue;
        }
        const OptionRow* row = FindOption(option);
        if (row == nullptr) {
            error = "unknown option " + option;
            return false;
        }
        // A switch takes no argument, so the next one is read as an option again. Its setter gets
        // an empty text and its result is not looked at.
        if (row->value == nullptr) {
            row->set(*this, {});
            continue;
        }
        if (i + 1 >= args.size()) {
            error = "option " + option + " needs a value";
            return false;
        }
        // The next argument is taken as the value whatever it looks like: after --plugin, --seed
        // would be read as a path. Moving i on keeps the loop from reading it as an option too.
        const std::string& value = args[++i];
        if (!row->set(*this, value)) {
            error = option + " needs " + row->wanted + ", not " + value;
            return false;
        }
    }
    // Checked after the loop, when it is certain that no argument gave a path.
    if (m_pluginPath.empty()) {
        m_pluginPath = ProgramFolder() + "/" + kDefaultPlugin;
    } else if (m_pluginPath.find('/') == std::string::npos) {
        // A file in the current folder, as every other path is read; dlopen would search the library path.
        m_pluginPath = "./" + m_pluginPath;
    }
    // Has to follow the loop, since it needs to know all three delay options.
    ApplyServerIdDelays();
    return true;
}

void HostCommandLine::WipeTradePassword() {
    TradePassword::Wipe(m_options.broker.password);
}

// For each market its own option wins, then the one for both, then the value already in the broker
// options. With --svr-id-ms 50 and --us-svr-id-ms 10, HK gets 50 and US gets 10; with
// --hk-svr-id-ms 70 alone, US keeps its preset.
void HostCommandLine::ApplyServerIdDelays() {
    BrokerOptions& broker = m_options.broker;
    broker.hkServerIdMs = m_serverIdDelays.hk.value_or(m_serverIdDelays.both.value_or(broker.hkServerIdMs));
    broker.usServerIdMs = m_serverIdDelays.us.value_or(m_serverIdDelays.both.value_or(broker.usServerIdMs));
}

}  // namespace hostsim
