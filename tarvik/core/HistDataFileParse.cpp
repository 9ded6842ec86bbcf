#include "tarvik/core/HistDataFileParse.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "common/Utf8.h"
#include "pluginpb/Kline.pb.h"
#include "pluginpb/exright.pb.h"
#include "tarvik/core/HistDataLogger.h"
#include "tarvik/core/HistDbPath.h"
#include "tarvik/core/HistTextUtil.h"

namespace {

const char kModule[] = "HistDataDispatcher";
const char kMarketModule[] = "HistCodeMarket";

// The exit flag is tested at every record whose index in its group is a multiple of this.
constexpr int kExitCheckEvery = 100;
// Scales of the integers in the records: K-line prices in 1e-9, pe, turnover rate and turnover in
// thousandths (the turnover rate of a percentage), ex-right prices, amounts and factors in 1e-5.
constexpr double kKLinePriceScale = 1000000000.0;
constexpr float kThousandths = 1000.0f;
constexpr float kPercent = 100.0f;
constexpr float kExRightAmountScale = 100000.0f;
constexpr double kExRightFactorScale = 100000.0;

enum class FrameResult {
    Group,
    End,
};

// The framing of a data file; closes the file when destroyed.
class DataFileFrames {
public:
    explicit DataFileFrames(const char* path) : m_file(std::fopen(path, "rb")) {
        if (m_file && std::fseek(m_file, 0, SEEK_END) == 0) {
            long size = std::ftell(m_file);
            m_left = size > 0 ? size : 0;
            std::rewind(m_file);
        }
    }
    ~DataFileFrames() {
        if (m_file) std::fclose(m_file);
    }
    DataFileFrames(const DataFileFrames&) = delete;
    DataFileFrames& operator=(const DataFileFrames&) = delete;

    bool IsOpen() const { return m_file != nullptr; }

    bool ReadHeader(int32_t& groupCount) {
        unsigned char word[2];
        unsigned char count[4];
        if (!ReadExact(word, sizeof(word)) || !ReadExact(count, sizeof(count))) return false;
        groupCount = BigEndian32(count);
        return true;
    }

    // A failure is logged; End also covers the end of the file.
    FrameResult NextGroup(std::string& bytes) {
        unsigned char lengthBytes[4];
        if (!ReadExact(lengthBytes, sizeof(lengthBytes))) return FrameResult::End;
        int32_t length = BigEndian32(lengthBytes);
        if (length < 1) {
            WriteHistLog(HIST_LOG_ERROR, kModule, __LINE__, L"group length <= 0");
            return FrameResult::End;
        }
        // A length beyond the bytes left is a short read; nothing is allocated for it.
        if (length > m_left) {
            WriteHistLog(HIST_LOG_ERROR, kModule, __LINE__, L"read PB buf failed.");
            return FrameResult::End;
        }
        bytes.resize(static_cast<size_t>(length));
        if (!ReadExact(bytes.data(), bytes.size())) {
            WriteHistLog(HIST_LOG_ERROR, kModule, __LINE__, L"read PB buf failed.");
            return FrameResult::End;
        }
        return FrameResult::Group;
    }

private:
    static int32_t BigEndian32(const unsigned char* b) {
        return static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) |
                                    b[3]);
    }

    bool ReadExact(void* buffer, size_t size) {
        size_t got = std::fread(buffer, 1, size, m_file);
        m_left -= static_cast<long>(got);
        return got == size;
    }

    FILE* m_file;
    long m_left = 0;
};

template <size_t N>
void ApplyTextRule(const std::string& source, char (&field)[N]) {
    std::string text = source;
    ReplaceQuoteChars(text);
    CutUtf8Text(text, N - 1);
    std::memcpy(field, text.data(), text.size());
    field[text.size()] = '\0';
}

void LogEmptyMarketCode(int64_t stockId, int market, const std::string& code) {
    if (market != 0 && !code.empty()) return;
    std::wstring wideCode = Utf8ToWide(code.c_str());
    WriteHistLogFormat(HIST_LOG_ERROR, kMarketModule, __LINE__,
                       L"cache empty market code: id=%lld, nMarket=%d, code=%ls",
                       static_cast<long long>(stockId), market, wideCode.c_str());
}

// Settles a stock's rows after a read: rows [0, settled) are in key order with one row per key, the rest
// as they came. Of the rows of one key the first with the greatest update_time is kept: that is the
// row that replacing a stored row only by a greater update_time, record by record, leaves.
template <class Row, class KeyOf>
void SettleRows(std::vector<Row>& rows, size_t settled, KeyOf keyOf) {
    if (rows.size() == settled) return;
    const auto less = [&](const Row& a, const Row& b) { return keyOf(a) < keyOf(b); };
    const auto tail = rows.begin() + static_cast<std::ptrdiff_t>(settled);
    if (!std::is_sorted(tail, rows.end(), less)) std::stable_sort(tail, rows.end(), less);
    // Stable: of equal keys the settled row stays first, as it came first.
    if (tail != rows.begin() && !less(*(tail - 1), *tail))
        std::inplace_merge(rows.begin(), tail, rows.end(), less);
    auto kept = rows.begin();
    for (auto run = rows.begin(); run != rows.end();) {
        auto winner = run;
        auto next = run + 1;
        for (; next != rows.end() && keyOf(*next) == keyOf(*run); ++next) {
            if (std::strcmp(winner->update_time, next->update_time) < 0) winner = next;
        }
        if (kept != winner) *kept = *winner;
        ++kept;
        run = next;
    }
    rows.erase(kept, rows.end());
}

// The batches while one data file is read: a batch is found by its path and a stock by its key through
// hash maps, new ones are appended, and rows are appended as they come; Settle() then puts the stocks
// and rows in their order once. Each record so costs the same however many stocks a batch holds.
template <class Traits>
class BatchMerge {
public:
    using Batch = typename Traits::Batch;
    using Stock = typename Traits::Stock;
    using StockKey = typename Traits::StockKey;

    explicit BatchMerge(std::vector<Batch>& batches) : m_batches(batches), m_states(batches.size()) {
        for (size_t i = 0; i < batches.size(); ++i) m_batchOfPath.emplace(batches[i].db_path, i);
    }

    Stock& FindOrAddStock(const std::wstring& path, const StockKey& key, int market,
                          const std::string& code) {
        const auto [batchAt, newBatch] = m_batchOfPath.try_emplace(path, m_batches.size());
        if (newBatch) {
            m_batches.emplace_back();
            m_batches.back().db_path = path;
            m_states.emplace_back();
        }
        Batch& batch = m_batches[batchAt->second];
        BatchState& state = m_states[batchAt->second];
        if (!state.indexed) Index(batch, state);
        const auto [stockAt, newStock] =
            state.stockOfKey.try_emplace(key, StockSlot{batch.stocks.size(), false});
        if (newStock) batch.stocks.push_back(Traits::MakeStock(key, market, code));
        StockSlot& slot = stockAt->second;
        Stock& stock = batch.stocks[slot.index];
        if (!slot.touched) {
            slot.touched = true;
            state.touched.push_back(TouchedStock{slot.index, stock.rows.size()});
        }
        return stock;
    }

    void Settle() {
        for (size_t b = 0; b < m_states.size(); ++b) {
            BatchState& state = m_states[b];
            if (!state.indexed) continue;
            std::vector<Stock>& stocks = m_batches[b].stocks;
            for (const TouchedStock& touched : state.touched)
                SettleRows(stocks[touched.index].rows, touched.settledRows, Traits::RowKey);
            Traits::OrderStocks(stocks, state.settledStocks);
        }
    }

private:
    struct StockSlot {
        size_t index;
        bool touched;  // rows added in this read
    };
    struct TouchedStock {
        size_t index;
        size_t settledRows;
    };
    struct BatchState {
        bool indexed = false;
        size_t settledStocks = 0;  // the stocks of earlier reads, in order
        std::unordered_map<StockKey, StockSlot, typename Traits::StockKeyHash> stockOfKey;
        std::vector<TouchedStock> touched;
    };

    static void Index(const Batch& batch, BatchState& state) {
        state.indexed = true;
        state.settledStocks = batch.stocks.size();
        state.stockOfKey.reserve(batch.stocks.size());
        for (size_t i = 0; i < batch.stocks.size(); ++i)
            state.stockOfKey.emplace(Traits::KeyOf(batch.stocks[i]), StockSlot{i, false});
    }

    std::vector<Batch>& m_batches;
    std::vector<BatchState> m_states;
    std::unordered_map<std::wstring, size_t> m_batchOfPath;
};

float ScalePrice(uint64_t raw) {
    return static_cast<float>(static_cast<double>(raw) / kKLinePriceScale);
}

double ScaleAmount(uint64_t raw) {
    return static_cast<double>(static_cast<float>(raw) / kExRightAmountScale);
}

double ScaleFactor(int64_t raw) {
    return static_cast<double>(raw) / kExRightFactorScale;
}

struct KLineTraits {
    using Group = APKline::KlineGroup;
    using Batch = KLineDbBatch;
    using Stock = KLineStockData;
    static constexpr const wchar_t* kFailText = L"parse hist kline failed.";

    struct StockKey {
        int64_t stockId;
        int klineType;
        bool operator==(const StockKey&) const = default;
    };
    struct StockKeyHash {
        size_t operator()(const StockKey& key) const {
            return std::hash<int64_t>()(key.stockId) * 31 + static_cast<size_t>(key.klineType);
        }
    };

    static int RecordCount(const Group& group) { return group.kline_record_size(); }
    static StockKey KeyOf(const Stock& stock) { return StockKey{stock.stock_id, stock.kline_type}; }
    static uint32_t RowKey(const KLineRowData& row) { return row.time_key; }

    static Stock MakeStock(const StockKey& key, int market, const std::string& code) {
        Stock stock;
        stock.stock_id = key.stockId;
        stock.kline_type = key.klineType;
        stock.market = market;
        stock.stock_code = code;
        return stock;
    }

    // The stocks of earlier reads are in order and the new ones (unique keys) follow them.
    static void OrderStocks(std::vector<Stock>& stocks, size_t settled) {
        const auto tail = stocks.begin() + static_cast<std::ptrdiff_t>(settled);
        std::sort(tail, stocks.end(), KLineStockLess());
        std::inplace_merge(stocks.begin(), tail, stocks.end(), KLineStockLess());
    }

    template <class Merge>
    static void AddRecord(const Group& group, int k, const char (&updateTime)[20], Merge& merge) {
        const APKline::KlineItem& item = group.kline_record(k);
        const int64_t stockId = static_cast<int64_t>(item.stock_id());
        const int market = static_cast<int>(static_cast<uint32_t>(item.market_code()));
        const int klineType = static_cast<int>(group.kline_type());
        LogEmptyMarketCode(stockId, market, item.stock_code());
        std::wstring path;
        if (!GetKLDbPath(klineType, market, stockId, path)) return;
        Stock& stock = merge.FindOrAddStock(path, StockKey{stockId, klineType}, market, item.stock_code());
        KLineRowData row;
        row.time_key = item.time_key();
        row.open_price = ScalePrice(item.open_price());
        row.close_price = ScalePrice(item.close_price());
        row.highest_price = ScalePrice(item.highest_price());
        row.lowest_price = ScalePrice(item.lowest_price());
        row.pe = static_cast<float>(item.pe()) / kThousandths;
        row.turnover_rate = static_cast<float>(item.turnover_rate()) / kThousandths / kPercent;
        row.volume = static_cast<int64_t>(item.volume());
        row.turnover = static_cast<double>(static_cast<float>(item.turnover()) / kThousandths);
        std::memcpy(row.update_time, updateTime, sizeof(row.update_time));
        stock.rows.push_back(row);
    }
};

struct ExRightTraits {
    using Group = ExRightGroup;
    using Batch = ExRightDbBatch;
    using Stock = ExRightStockData;
    using StockKey = int64_t;
    using StockKeyHash = std::hash<int64_t>;
    static constexpr const wchar_t* kFailText = L"parse exright hist data failed.";

    static int RecordCount(const Group& group) { return group.exright_record_size(); }
    static StockKey KeyOf(const Stock& stock) { return stock.stock_id; }
    static uint32_t RowKey(const ExRightRowData& row) { return row.ex_date; }

    static Stock MakeStock(StockKey stockId, int market, const std::string& code) {
        Stock stock;
        stock.stock_id = stockId;
        stock.market = market;
        stock.stock_code = code;
        return stock;
    }

    // Unlike K-line stocks (kept ordered by stock and K-line type), ex-right stocks have no type and stay
    // in the order they first appeared in.
    static void OrderStocks(std::vector<Stock>&, size_t) {}

    static ExRightRowData MakeRow(const ExRight_Item& item, int64_t stockId, const char (&updateTime)[20]) {
        ExRightRowData row;
        row.stock_id = stockId;
        row.ex_date = item.ex_date();
        row.ert_flag = item.ert_flag();
        row.split_base = item.split_base();
        row.split_ert = item.split_ert();
        row.join_base = item.join_base();
        row.join_ert = item.join_ert();
        row.bonus_stk_base = item.bonus_stk_base();
        row.bonus_stk_ert = item.bonus_stk_ert();
        row.allot_base = item.allot_base();
        row.allot_ert = item.allot_ert();
        row.allot_price = ScaleAmount(item.allot_price());
        row.into_shr_base = item.into_shr_base();
        row.into_ert = item.into_ert();
        row.stk_add_base = item.stk_add_base();
        row.stk_add_ert = item.stk_add_ert();
        row.stk_add_price = ScaleAmount(item.stk_add_price());
        row.dividend_base = item.dividend_base();
        row.dividend_amount = ScaleAmount(item.dividend_amount());
        row.dividend_special_base = item.dividend_special_base();
        row.dividend_special_amount = ScaleAmount(item.dividend_special_amount());
        row.fwd_factor_a = ScaleFactor(item.fwd_factor_a());
        row.fwd_factor_b = ScaleFactor(item.fwd_factor_b());
        row.bwd_factor_a = ScaleFactor(item.bwd_factor_a());
        row.bwd_factor_b = ScaleFactor(item.bwd_factor_b());
        ApplyTextRule(item.sc_txt(), row.sc_txt);
        ApplyTextRule(item.tc_txt(), row.tc_txt);
        std::memcpy(row.update_time, updateTime, sizeof(row.update_time));
        return row;
    }

    template <class Merge>
    static void AddRecord(const Group& group, int k, const char (&updateTime)[20], Merge& merge) {
        const ExRight_Item& item = group.exright_record(k);
        const int64_t stockId = static_cast<int64_t>(item.stock_id());
        const int market = static_cast<int>(static_cast<uint32_t>(item.market_code()));
        LogEmptyMarketCode(stockId, market, item.stock_code());
        std::wstring path;
        if (!GetExrDbPath(market, path)) return;
        merge.FindOrAddStock(path, stockId, market, item.stock_code())
            .rows.push_back(MakeRow(item, stockId, updateTime));
    }
};

enum class ReadResult {
    Done,    // the counted groups were read
    Failed,  // a group could not be read or parsed, or the file ended first
    Exited,  // the exit flag was set
};

template <class Traits>
ReadResult ReadGroups(DataFileFrames& frames, int32_t groupCount, BatchMerge<Traits>& merge,
                      const std::atomic<bool>* exitFlag) {
    int32_t counted = 0;
    std::string bytes;
    while (frames.NextGroup(bytes) == FrameResult::Group) {
        typename Traits::Group group;
        if (!group.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
            WriteHistLog(HIST_LOG_ERROR, kModule, __LINE__, L"parse PB buf failed.");
            return ReadResult::Failed;
        }
        const int records = Traits::RecordCount(group);
        if (records == 0) continue;  // an empty group is not counted
        char updateTime[20] = {};  // whole, so that rows compare equal byte for byte
        ApplyTextRule(group.update_time(), updateTime);
        for (int k = 0; k < records; ++k) {
            Traits::AddRecord(group, k, updateTime, merge);
            if (k % kExitCheckEvery == 0 && exitFlag && exitFlag->load()) return ReadResult::Exited;
        }
        if (++counted == groupCount) return ReadResult::Done;
    }
    return ReadResult::Failed;
}

template <class Traits>
bool ParseDataFile(const char* path, std::vector<typename Traits::Batch>& batches,
                   const std::atomic<bool>* exitFlag) {
    DataFileFrames frames(path);
    if (!frames.IsOpen()) return false;
    int32_t groupCount = 0;
    if (!frames.ReadHeader(groupCount)) return false;
    if (groupCount <= 0) {
        WriteHistLog(HIST_LOG_ERROR, kModule, __LINE__, L"group count <= 0");
        return false;
    }
    BatchMerge<Traits> merge(batches);
    const ReadResult read = ReadGroups(frames, groupCount, merge, exitFlag);
    // Whatever ended the read, the rows read so far stay, in order.
    merge.Settle();
    if (read == ReadResult::Failed) WriteHistLog(HIST_LOG_ERROR, kModule, __LINE__, Traits::kFailText);
    return read == ReadResult::Done;
}

}  // namespace

void ReplaceQuoteChars(std::string& text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\'' || c == '"'; }, '!');
}

bool ParseKLDataFile(const char* path, std::vector<KLineDbBatch>& batches,
                     const std::atomic<bool>* exitFlag) {
    return ParseDataFile<KLineTraits>(path, batches, exitFlag);
}

bool ParseExrDataFile(const char* path, std::vector<ExRightDbBatch>& batches,
                      const std::atomic<bool>* exitFlag) {
    return ParseDataFile<ExRightTraits>(path, batches, exitFlag);
}
