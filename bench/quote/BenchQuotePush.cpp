// Fan-out of the tick push (1033): 64 connections, each registered for the tick pushes of 100 stocks, with
// the simulated market ticking every 10 ms, through the plug-in loaded in this process as vorn-host loads
// it (the same simulated host, no call record). Reported: pushes delivered per second and the delay from the
// market's move to the client's receipt, and the same figures of the floor: one thread writing the same
// push texts, a market tick's worth every 10 ms, to the same number of loopback sockets read the same way.
//
// The market's move is the moment the market's tick hands its first push of that tick to the host's feed
// (the bench stands between the market and the feed and notes, for each stock that traded, the sequence of
// its new ticks and that moment). A push's delay is its receipt minus the move of the newest tick it carries.
// Every push is checked per connection and stock: its ticks follow the last tick received without a gap or a
// repeat, and once the market stops every connection has every stock's last tick.
//
// Usage: bench_quote_push [seconds measured] (default 5)
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/Utf8.h"
#include "hostsim/market/MarketListener.h"
#include "hostsim/market/MarketRecords.h"
#include "hostsim/services/QuoteFeed.h"
#include "support/LoopbackConnect.h"
#include "support/MarketRelay.h"
#include "support/PluginHarness.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kConnections = 64;
constexpr int kStocksEach = 100;
constexpr int kTickMs = 10;
constexpr int kTickPushType = 4;
constexpr int kReaders = 4;
constexpr int kMaxTicksAsked = 200;                // what one tick push carries at most
constexpr std::int64_t kWarmUpNs = 1'000'000'000;  // pushes before this are not measured
constexpr std::int64_t kDrainNs = 20'000'000'000;  // how long the clients may take to read the rest
constexpr std::int64_t kFloorTicks = 10;           // market moves whose texts the floor replays
constexpr std::int64_t kSampleNs = 2'000'000'000;  // texts sampled for the floor after the warm-up ...
constexpr std::size_t kSampleTexts = 2000;         // ... and at most this many per connection
constexpr std::string_view kEnd = "\r\n\r\n";

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Stands between the market and the host's feed. Forwards everything, tick pushes only while open, and
// notes the move of each new tick of a stock that is pushed (window thread; read once the market stopped).
class MoveClock : public testsupport::MarketRelay {
public:
    struct Move {
        std::int64_t ns;
        std::uint64_t tick;
    };

    MoveClock(hostsim::SimMarket& market, hostsim::QuoteFeed& feed) : MarketRelay(feed), m_market(market) {}

    void Open() { m_open = true; }
    void Close() { m_open = false; }

    void OnPushDue(SOCKET socket, INT64 stockId, int pushType) override {
        if (pushType == kTickPushType) {
            if (!m_open) return;
            NoteMove(stockId);
            ++m_pushesDue;
        }
        MarketRelay::OnPushDue(socket, stockId, pushType);
    }

    // After the market stopped pushing.
    const Move* MoveOf(INT64 stockId, std::int64_t sequence) const {
        const auto found = m_stocks.find(stockId);
        if (found == m_stocks.end()) return nullptr;
        const auto move = found->second.moves.find(sequence);
        return move == found->second.moves.end() ? nullptr : &move->second;
    }
    // The newest tick of the stock that a push was due for (0: none).
    std::int64_t LastSequence(INT64 stockId) const {
        const auto found = m_stocks.find(stockId);
        return found == m_stocks.end() ? 0 : found->second.known;
    }
    std::uint64_t PushesDue() const { return m_pushesDue.load(); }

private:
    struct StockMoves {
        std::uint64_t notedTick = 0;
        std::int64_t known = 0;
        std::unordered_map<std::int64_t, Move> moves;
    };

    void NoteMove(INT64 stockId) {
        const std::uint64_t tick = m_market.TicksRun();
        if (tick != m_tick) {
            m_tick = tick;
            m_moveNs = NowNs();
        }
        StockMoves& stock = m_stocks[stockId];
        if (stock.notedTick == tick) return;
        stock.notedTick = tick;
        for (const hostsim::TickRecord& record : m_market.TicksOf(stockId, stock.known, kMaxTicksAsked)) {
            stock.moves[record.sequence] = {m_moveNs, tick};
            stock.known = std::max(stock.known, record.sequence);
        }
    }

    hostsim::SimMarket& m_market;
    std::atomic<bool> m_open{false};
    std::atomic<std::uint64_t> m_pushesDue{0};
    std::uint64_t m_tick = 0;
    std::int64_t m_moveNs = 0;
    std::unordered_map<INT64, StockMoves> m_stocks;
};

// The value of a JSON string member "key":"digits" at or after from; npos in at when there is none.
std::string_view TextMember(std::string_view message, std::string_view key, std::size_t& at) {
    at = message.find(key, at);
    if (at == std::string_view::npos) return {};
    const std::size_t from = at + key.size();
    const std::size_t end = message.find('"', from);
    at = end;
    return message.substr(from, end - from);
}

std::int64_t NumberOf(std::string_view text) {
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// One tick push as the client sees it.
struct TickPush {
    int stock = -1;  // index in the registered stocks; -1: not a tick push of one of them
    std::int64_t first = 0;
    std::int64_t newest = 0;
    bool consecutive = true;  // its sequences rise by one
};

class StockIndex {
public:
    void Add(int market, const std::string& code) {
        m_index.emplace(std::to_string(market) + ":" + code, static_cast<int>(m_index.size()));
    }
    int Find(std::string_view market, std::string_view code) const {
        std::string key;
        key.append(market).append(":").append(code);
        const auto found = m_index.find(key);
        return found == m_index.end() ? -1 : found->second;
    }
    int Size() const { return static_cast<int>(m_index.size()); }

private:
    std::unordered_map<std::string, int> m_index;
};

TickPush ReadTickPush(std::string_view message, const StockIndex& stocks) {
    TickPush push;
    std::size_t at = 0;
    if (TextMember(message, R"("Protocol":")", at) != "1033") return push;
    at = 0;
    const std::string_view market = TextMember(message, R"("Market":")", at);
    at = 0;
    const std::string_view code = TextMember(message, R"("StockCode":")", at);
    push.stock = stocks.Find(market, code);
    at = 0;
    bool any = false;
    while (true) {
        const std::string_view sequence = TextMember(message, R"("Sequence":")", at);
        if (at == std::string_view::npos) break;
        const std::int64_t value = NumberOf(sequence);
        if (!any) {
            push.first = value;
        } else if (value != push.newest + 1) {
            push.consecutive = false;
        }
        push.newest = value;
        any = true;
    }
    if (!any) push.stock = -1;
    return push;
}

// What a reader notes of a received message: the connection, its index on the connection, the stock and
// newest sequence of a tick push, and the receipt.
struct Receipt {
    int connection;
    std::int64_t index;
    int stock;
    std::int64_t sequence;
    std::int64_t ns;
};

struct Checks {
    long pushes = 0;
    long gaps = 0;       // a push that does not start right after the last tick received
    long repeats = 0;    // a push that starts at or before the last tick received
    long unordered = 0;  // a push whose own sequences do not rise by one
    long others = 0;     // messages that are no tick push of a registered stock
};

// Reads a share of the connections: splits messages, checks tick pushes per (connection, stock), notes
// receipts from fromNs on (and, for the floor, samples the texts of the first moves). Ends when done()
// holds for every connection it reads, or at the deadline; wake makes it look again.
class Reader {
public:
    Reader(std::vector<int> fds, std::vector<int> connections, int stocks, const StockIndex& index)
        : m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          m_fds(std::move(fds)),
          m_connections(std::move(connections)),
          m_index(index),
          m_pending(m_fds.size()),
          m_counts(m_fds.size(), 0),
          m_last(m_fds.size(), std::vector<std::int64_t>(static_cast<std::size_t>(stocks), 0)) {}

    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() {
        if (m_wake >= 0) close(m_wake);
    }

    // Makes Run look at its end condition again (any thread).
    void Wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(m_wake, &one, sizeof one);
    }

    template <class Done>
    void Run(std::int64_t fromNs, std::int64_t deadlineNs, std::int64_t sampleUntilNs, Done&& done) {
        std::vector<pollfd> polled;
        for (int fd : m_fds) polled.push_back({fd, POLLIN, 0});
        polled.push_back({m_wake, POLLIN, 0});
        std::vector<char> buffer(1 << 18);
        while (true) {
            bool all = true;
            for (std::size_t i = 0; i < m_fds.size() && all; ++i) all = done(m_connections[i], *this, i);
            const std::int64_t now = NowNs();
            if (all || now >= deadlineNs) return;
            const int waitMs =
                static_cast<int>(std::min<std::int64_t>((deadlineNs - now) / 1'000'000 + 1, 1000));
            if (poll(polled.data(), polled.size(), waitMs) <= 0) continue;
            for (std::size_t i = 0; i < m_fds.size(); ++i) {
                if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
                const ssize_t n = recv(m_fds[i], buffer.data(), buffer.size(), MSG_DONTWAIT);
                if (n <= 0) continue;
                Feed(i, std::string_view(buffer.data(), static_cast<std::size_t>(n)), NowNs(), fromNs,
                     sampleUntilNs);
            }
            if (polled.back().revents & POLLIN) {
                std::uint64_t value = 0;
                [[maybe_unused]] const ssize_t n = read(m_wake, &value, sizeof value);
            }
        }
    }

    std::int64_t Count(std::size_t i) const { return m_counts[i]; }
    std::int64_t Last(std::size_t i, int stock) const { return m_last[i][static_cast<std::size_t>(stock)]; }
    const Checks& Results() const { return m_checks; }
    const std::vector<Receipt>& Receipts() const { return m_receipts; }
    // The texts sampled per connection, with the receipt of each (connection order of this reader).
    const std::vector<std::vector<std::pair<std::string, Receipt>>>& Samples() const { return m_samples; }
    const std::vector<int>& Connections() const { return m_connections; }

private:
    void Feed(std::size_t i, std::string_view bytes, std::int64_t now, std::int64_t fromNs,
              std::int64_t sampleUntilNs) {
        std::string& text = m_pending[i];
        text.append(bytes);
        std::size_t start = 0;
        for (std::size_t end = text.find(kEnd); end != std::string::npos; end = text.find(kEnd, start)) {
            const std::string_view message(text.data() + start, end - start);
            Take(i, message, now, fromNs, sampleUntilNs);
            start = end + kEnd.size();
        }
        text.erase(0, start);
    }

    void Take(std::size_t i, std::string_view message, std::int64_t now, std::int64_t fromNs,
              std::int64_t sampleUntilNs) {
        const std::int64_t index = m_counts[i]++;
        const TickPush push = ReadTickPush(message, m_index);
        if (push.stock < 0) {
            ++m_checks.others;
            return;
        }
        std::int64_t& last = m_last[i][static_cast<std::size_t>(push.stock)];
        if (!push.consecutive) ++m_checks.unordered;
        if (last != 0 && push.first <= last) ++m_checks.repeats;
        if (last != 0 && push.first > last + 1) ++m_checks.gaps;
        last = std::max(last, push.newest);
        const Receipt receipt{m_connections[i], index, push.stock, push.newest, now};
        if (now < fromNs) return;
        ++m_checks.pushes;
        m_receipts.push_back(receipt);
        if (now < sampleUntilNs) {
            if (m_samples.empty()) m_samples.resize(m_fds.size());
            if (m_samples[i].size() < kSampleTexts) m_samples[i].emplace_back(std::string(message), receipt);
        }
    }

    int m_wake;
    std::vector<int> m_fds;
    std::vector<int> m_connections;
    const StockIndex& m_index;
    std::vector<std::string> m_pending;
    std::vector<std::int64_t> m_counts;
    std::vector<std::vector<std::int64_t>> m_last;
    Checks m_checks;
    std::vector<Receipt> m_receipts;
    std::vector<std::vector<std::pair<std::string, Receipt>>> m_samples;
};

struct Figures {
    double pushesPerSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    double maxMs = 0;
    long delays = 0;  // receipts with a known move
};

Figures FiguresOf(std::vector<double> delaysMs, long pushes, double seconds) {
    Figures figures;
    figures.pushesPerSecond = static_cast<double>(pushes) / seconds;
    figures.delays = static_cast<long>(delaysMs.size());
    if (delaysMs.empty()) return figures;
    std::sort(delaysMs.begin(), delaysMs.end());
    figures.p50Ms = delaysMs[delaysMs.size() / 2];
    figures.p99Ms = delaysMs[delaysMs.size() * 99 / 100];
    figures.maxMs = delaysMs.back();
    return figures;
}

// The readers' shares: connection c goes to reader c % kReaders.
std::vector<std::unique_ptr<Reader>> MakeReaders(const std::vector<int>& fds, const StockIndex& index) {
    std::vector<std::unique_ptr<Reader>> readers;
    for (int r = 0; r < kReaders; ++r) {
        std::vector<int> share;
        std::vector<int> connections;
        for (int c = r; c < static_cast<int>(fds.size()); c += kReaders) {
            share.push_back(fds[static_cast<std::size_t>(c)]);
            connections.push_back(c);
        }
        readers.push_back(
            std::make_unique<Reader>(std::move(share), std::move(connections), index.Size(), index));
    }
    return readers;
}

// Registers the connection for the tick pushes of every stock (one write of all requests) and reads until
// every registration is answered; false when one is not.
bool RegisterAll(int fd, const std::vector<std::pair<int, std::string>>& stocks) {
    std::string lines;
    for (const auto& [market, code] : stocks) {
        lines += R"({"Version":"1","Protocol":"1008","ReqParam":{"StockPushType":")" +
                 std::to_string(kTickPushType) + R"(","Market":")" + std::to_string(market) +
                 R"(","StockCode":")" + code + "\"}}\r\n";
    }
    for (std::size_t sent = 0; sent < lines.size();) {
        const ssize_t n = send(fd, lines.data() + sent, lines.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    std::string text;
    char buffer[65536];
    std::size_t answered = 0;
    std::size_t start = 0;
    while (answered < stocks.size()) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        text.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end = text.find(kEnd, start); end != std::string::npos;
             end = text.find(kEnd, start)) {
            const std::string_view message(text.data() + start, end - start);
            if (message.find(R"("Protocol":"1008")") != std::string_view::npos) {
                if (message.find(R"("ErrCode":"0")") == std::string_view::npos) {
                    std::fprintf(stderr, "bench_quote_push: registration refused: %.*s\n",
                                 static_cast<int>(message.size()), message.data());
                    return false;
                }
                ++answered;
            }
            start = end + kEnd.size();
        }
    }
    return true;
}

struct PluginRun {
    StockIndex index;  // the registered stocks
    Figures figures;
    double offeredPerSecond = 0;  // tick pushes the market handed to the plug-in
    Checks checks;
    long missingAtEnd = 0;  // (connection, stock) pairs without the stock's last tick once drained
    // Per connection, per sampled move (in tick order), the texts received for it.
    std::vector<std::vector<std::string>> floorTexts;
};

bool RunPlugin(double seconds, PluginRun& run) {
    hostsim::SimHostOptions options;
    options.tickMs = kTickMs;
    options.heartbeatMs = 0;
    options.recordCalls = false;
    e2e::PluginHarness plugin(std::string{}, options);
    std::string error;
    if (!plugin.Start(error)) {
        std::fprintf(stderr, "bench_quote_push: %s\n", error.c_str());
        return false;
    }
    hostsim::SimHost& host = plugin.Host();
    hostsim::QuoteFeed feed(host.Callbacks(), host.Recorder());
    MoveClock moves(host.Market(), feed);
    plugin.RunOnWindowThread([&] { host.Market().SetListener(&moves); });

    const auto& universe = host.Universe().Stocks();
    StockIndex& index = run.index;
    std::vector<std::pair<int, std::string>> stocks;
    std::vector<INT64> stockIds;
    for (const auto& stock : universe) {
        if (static_cast<int>(stocks.size()) == kStocksEach) break;
        if (host.Market().StateOf(stock.market) != hostsim::MARKET_OPEN) continue;
        stocks.emplace_back(stock.market, WideToUtf8(stock.code.c_str()));
        stockIds.push_back(stock.id);
        index.Add(stock.market, stocks.back().second);
    }
    std::vector<int> fds;
    for (int c = 0; c < kConnections; ++c) {
        const int fd = testsupport::ConnectLoopback(plugin.Port());
        if (fd < 0 || !RegisterAll(fd, stocks)) {
            std::fprintf(stderr, "bench_quote_push: connection %d could not register\n", c);
            return false;
        }
        fds.push_back(fd);
    }
    std::printf(
        "%d connections x %zu stocks registered for tick pushes (1008, StockPushType %d); market "
        "tick %d ms\n",
        kConnections, stocks.size(), kTickPushType, kTickMs);

    const std::vector<std::unique_ptr<Reader>> readers = MakeReaders(fds, index);
    std::atomic<bool> closed{false};
    const std::int64_t opened = NowNs();
    const std::int64_t from = opened + kWarmUpNs;
    const std::int64_t to = from + static_cast<std::int64_t>(seconds * 1e9);
    const std::int64_t sampleUntil = from + kSampleNs;
    // Once the market is closed every connection must reach each stock's last tick.
    auto drained = [&](int, Reader& reader, std::size_t i) {
        if (!closed.load()) return false;
        for (std::size_t s = 0; s < stockIds.size(); ++s)
            if (reader.Last(i, static_cast<int>(s)) < moves.LastSequence(stockIds[s])) return false;
        return true;
    };
    std::vector<std::thread> threads;
    for (const auto& reader : readers)
        threads.emplace_back([&, r = reader.get()] { r->Run(from, to + kDrainNs, sampleUntil, drained); });
    plugin.RunOnWindowThread([&] { moves.Open(); });
    std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(from)));
    const std::uint64_t dueAtStart = moves.PushesDue();
    std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(to)));  // the measured time
    const std::uint64_t dueAtEnd = moves.PushesDue();
    plugin.RunOnWindowThread([&] { moves.Close(); });
    closed = true;
    for (const auto& reader : readers) reader->Wake();
    for (std::thread& t : threads) t.join();
    run.offeredPerSecond = static_cast<double>(dueAtEnd - dueAtStart) / seconds;

    // Figures of the measured window only (pushes received after it were drained, not measured).
    std::vector<double> delays;
    long pushes = 0;
    std::uint64_t firstSampleTick = 0;
    for (const auto& owned : readers) {
        const Reader& reader = *owned;
        const Checks& c = reader.Results();
        run.checks.gaps += c.gaps;
        run.checks.repeats += c.repeats;
        run.checks.unordered += c.unordered;
        run.checks.others += c.others;
        run.checks.pushes += c.pushes;
        for (const Receipt& receipt : reader.Receipts()) {
            if (receipt.ns >= to) continue;
            ++pushes;
            const auto* move =
                moves.MoveOf(stockIds[static_cast<std::size_t>(receipt.stock)], receipt.sequence);
            if (move != nullptr) delays.push_back(static_cast<double>(receipt.ns - move->ns) / 1e6);
        }
        for (const auto& samples : reader.Samples()) {
            for (const auto& [text, receipt] : samples) {
                const auto* move =
                    moves.MoveOf(stockIds[static_cast<std::size_t>(receipt.stock)], receipt.sequence);
                if (move != nullptr && (firstSampleTick == 0 || move->tick < firstSampleTick))
                    firstSampleTick = move->tick;
            }
        }
        for (std::size_t i = 0; i < reader.Connections().size(); ++i)
            for (std::size_t s = 0; s < stockIds.size(); ++s)
                if (reader.Last(i, static_cast<int>(s)) < moves.LastSequence(stockIds[s])) ++run.missingAtEnd;
    }
    run.figures = FiguresOf(std::move(delays), pushes, seconds);

    // The floor's texts: each connection's pushes of kFloorTicks whole moves, from the second sampled move on
    // (the first may have begun before the sampling).
    run.floorTexts.assign(kConnections, std::vector<std::string>(static_cast<std::size_t>(kFloorTicks)));
    for (const auto& owned : readers) {
        const Reader& reader = *owned;
        const auto& samples = reader.Samples();
        for (std::size_t i = 0; i < samples.size(); ++i) {
            for (const auto& [text, receipt] : samples[i]) {
                const auto* move =
                    moves.MoveOf(stockIds[static_cast<std::size_t>(receipt.stock)], receipt.sequence);
                if (move == nullptr || move->tick <= firstSampleTick) continue;
                const std::uint64_t slot = move->tick - firstSampleTick - 1;
                if (slot < static_cast<std::uint64_t>(kFloorTicks))
                    run.floorTexts[static_cast<std::size_t>(reader.Connections()[i])][slot]
                        .append(text)
                        .append(kEnd);
            }
        }
    }
    plugin.RunOnWindowThread([&] { host.Market().SetListener(nullptr); });
    for (int fd : fds) close(fd);
    plugin.Stop();
    return true;
}

// Messages in a text of whole messages.
std::int64_t MessagesIn(const std::string& text) {
    std::int64_t count = 0;
    for (std::size_t at = text.find(kEnd); at != std::string::npos; at = text.find(kEnd, at + kEnd.size()))
        ++count;
    return count;
}

// One thread writes each connection's texts of one move every 10 ms (blocking writes; when it falls behind
// it writes the next move at once), replaying the sampled moves in turn; the clients are read as above.
Figures RunFloor(double seconds, const PluginRun& run, const StockIndex& index, long& lostOrLate) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, kConnections) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("bench_quote_push: floor listener");
        std::exit(1);
    }
    std::vector<int> clients;
    std::vector<int> served;
    for (int c = 0; c < kConnections; ++c) {
        clients.push_back(testsupport::ConnectLoopback(ntohs(address.sin_port)));
        served.push_back(accept(listener, nullptr, nullptr));
    }
    close(listener);

    // Per connection, where each replayed move's messages start in the connection's message count.
    std::vector<std::vector<std::int64_t>> perMove(kConnections);
    for (int c = 0; c < kConnections; ++c)
        for (const std::string& text : run.floorTexts[static_cast<std::size_t>(c)])
            perMove[static_cast<std::size_t>(c)].push_back(MessagesIn(text));

    const std::int64_t start = NowNs();
    const std::int64_t from = start + kWarmUpNs;
    const std::int64_t to = from + static_cast<std::int64_t>(seconds * 1e9);
    const std::size_t moves = static_cast<std::size_t>((to - start) / (kTickMs * 1'000'000)) + 1;
    std::vector<std::int64_t> moveNs(moves, 0);
    std::atomic<std::size_t> written{0};
    std::thread writer([&] {
        for (std::size_t m = 0; m < moves; ++m) {
            const std::int64_t due = start + static_cast<std::int64_t>(m) * kTickMs * 1'000'000;
            std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(due)));
            moveNs[m] = NowNs();
            written = m + 1;
            for (int c = 0; c < kConnections; ++c) {
                const std::string& text =
                    run.floorTexts[static_cast<std::size_t>(c)][m % static_cast<std::size_t>(kFloorTicks)];
                for (std::size_t at = 0; at < text.size();) {
                    const ssize_t n = send(served[static_cast<std::size_t>(c)], text.data() + at,
                                           text.size() - at, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    at += static_cast<std::size_t>(n);
                }
            }
        }
    });
    // A connection is done when it has read every message of every move written.
    std::vector<std::int64_t> expected(kConnections, 0);
    for (int c = 0; c < kConnections; ++c)
        for (std::size_t m = 0; m < moves; ++m)
            expected[static_cast<std::size_t>(c)] += perMove[static_cast<std::size_t>(c)][m % kFloorTicks];
    std::atomic<bool> finished{false};
    const std::vector<std::unique_ptr<Reader>> readers = MakeReaders(clients, index);
    std::vector<std::thread> threads;
    for (const auto& reader : readers)
        threads.emplace_back([&, r = reader.get()] {
            r->Run(from, to + kDrainNs, from, [&](int c, Reader& read, std::size_t i) {
                return finished.load() && read.Count(i) >= expected[static_cast<std::size_t>(c)];
            });
        });
    writer.join();
    finished = true;
    for (const auto& reader : readers) reader->Wake();
    for (std::thread& t : threads) t.join();

    std::vector<double> delays;
    long pushes = 0;
    lostOrLate = 0;
    for (const auto& owned : readers) {
        const Reader& reader = *owned;
        for (std::size_t i = 0; i < reader.Connections().size(); ++i) {
            const int c = reader.Connections()[i];
            if (reader.Count(i) < expected[static_cast<std::size_t>(c)]) ++lostOrLate;
        }
        // The move of a message: walk the connection's moves by their message counts.
        for (const Receipt& receipt : reader.Receipts()) {
            if (receipt.ns >= to) continue;
            ++pushes;
            const auto& counts = perMove[static_cast<std::size_t>(receipt.connection)];
            std::int64_t perCycle = 0;
            for (std::int64_t n : counts) perCycle += n;
            if (perCycle == 0) continue;
            std::int64_t rest = receipt.index % perCycle;
            std::size_t m = static_cast<std::size_t>(receipt.index / perCycle) * kFloorTicks;
            for (std::int64_t n : counts) {
                if (rest < n) break;
                rest -= n;
                ++m;
            }
            if (m < moves) delays.push_back(static_cast<double>(receipt.ns - moveNs[m]) / 1e6);
        }
    }
    for (int fd : clients) close(fd);
    for (int fd : served) close(fd);
    return FiguresOf(std::move(delays), pushes, seconds);
}

void PrintFigures(const char* road, const Figures& f) {
    std::printf("%-28s %12.0f %9.2f %9.2f %9.2f\n", road, f.pushesPerSecond, f.p50Ms, f.p99Ms, f.maxMs);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: bench_quote_push [seconds measured]\n");
        return 2;
    }
    PluginRun run;
    if (!RunPlugin(seconds, run)) return 1;
    std::int64_t floorPushes = 0;
    for (const auto& moves : run.floorTexts)
        for (const std::string& text : moves) floorPushes += MessagesIn(text);
    long floorBehind = 0;
    const Figures floor = RunFloor(seconds, run, run.index, floorBehind);

    std::printf("measured %.1f s after %.1f s of warm-up; the market offered %.0f tick pushes/s\n", seconds,
                kWarmUpNs / 1e9, run.offeredPerSecond);
    std::printf("%-28s %12s %9s %9s %9s\n", "road", "pushes/s", "p50 ms", "p99 ms", "max ms");
    PrintFigures("plug-in (move to receipt)", run.figures);
    PrintFigures("floor (one writer thread)", floor);
    std::printf("floor: %lld push texts of %lld market moves replayed in turn, one move per %d ms\n",
                static_cast<long long>(floorPushes), static_cast<long long>(kFloorTicks), kTickMs);
    std::printf("plug-in / floor: throughput %.2f (target >= 0.5), p99 delay %.2fx\n",
                run.figures.pushesPerSecond / std::max(floor.pushesPerSecond, 1.0),
                run.figures.p99Ms / std::max(floor.p99Ms, 1e-9));
    const Checks& c = run.checks;
    std::printf(
        "checks per connection and stock: %ld pushes read, %ld gaps, %ld repeats, %ld out of order, "
        "%ld other messages, %ld (connection, stock) pairs without the last tick once drained; floor: "
        "%ld connections short\n",
        c.pushes, c.gaps, c.repeats, c.unordered, c.others, run.missingAtEnd, floorBehind);
    const bool sound = c.gaps == 0 && c.repeats == 0 && c.unordered == 0 && run.missingAtEnd == 0;
    std::printf("%s\n", sound ? "nothing lost or repeated" : "FAILED: pushes lost or repeated");
    return sound ? 0 : 1;
}
