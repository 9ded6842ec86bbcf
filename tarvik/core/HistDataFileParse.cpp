#include "tarvik/core/HistDataFileParse.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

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

template <class Batch>
Batch& FindOrAddBatch(std::vector<Batch>& batches, const std::wstring& path) {
    for (Batch& batch : batches) {
        if (batch.db_path == path) return batch;
    }
    batches.emplace_back();
    batches.back().db_path = path;
    return batches.back();
}

// Inserts the row in key order; an equal key is replaced only by a greater update_time.
template <class Row, class KeyOf>
void MergeRow(std::vector<Row>& rows, const Row& row, KeyOf keyOf) {
    auto it = std::lower_bound(rows.begin(), rows.end(), row,
                               [&](const Row& a, const Row& b) { return keyOf(a) < keyOf(b); });
    if (it == rows.end() || keyOf(*it) != keyOf(row))
        rows.insert(it, row);
    else if (std::strcmp(it->update_time, row.update_time) < 0)
        *it = row;
}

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
    static constexpr const wchar_t* kFailText = L"parse hist kline failed.";

    static int RecordCount(const Group& group) { return group.kline_record_size(); }

    static KLineStockData& FindOrAddStock(KLineDbBatch& batch, int64_t stockId, int klineType, int market,
                                          const std::string& code) {
        KLineStockData key;
        key.stock_id = stockId;
        key.kline_type = klineType;
        auto& stocks = batch.stocks;
        auto it = std::lower_bound(stocks.begin(), stocks.end(), key, KLineStockLess());
        if (it != stocks.end() && it->stock_id == stockId && it->kline_type == klineType) return *it;
        key.market = market;
        key.stock_code = code;
        stocks.push_back(std::move(key));
        std::stable_sort(stocks.begin(), stocks.end(), KLineStockLess());
        KLineStockData probe;
        probe.stock_id = stockId;
        probe.kline_type = klineType;
        return *std::lower_bound(stocks.begin(), stocks.end(), probe, KLineStockLess());
    }

    static void AddRecord(const Group& group, int k, const char (&updateTime)[20],
                          std::vector<Batch>& batches) {
        const APKline::KlineItem& item = group.kline_record(k);
        const int64_t stockId = static_cast<int64_t>(item.stock_id());
        const int market = static_cast<int>(static_cast<uint32_t>(item.market_code()));
        const int klineType = static_cast<int>(group.kline_type());
        LogEmptyMarketCode(stockId, market, item.stock_code());
        std::wstring path;
        if (!GetKLDbPath(klineType, market, stockId, path)) return;
        KLineStockData& stock =
            FindOrAddStock(FindOrAddBatch(batches, path), stockId, klineType, market, item.stock_code());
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
        MergeRow(stock.rows, row, [](const KLineRowData& r) { return r.time_key; });
    }
};

struct ExRightTraits {
    using Group = ExRightGroup;
    using Batch = ExRightDbBatch;
    static constexpr const wchar_t* kFailText = L"parse exright hist data failed.";

    static int RecordCount(const Group& group) { return group.exright_record_size(); }

    // Unlike K-line stocks (kept ordered by stock and K-line type), ex-right stocks have no type and stay
    // in the order they first appeared in.
    static ExRightStockData& FindOrAddStock(ExRightDbBatch& batch, int64_t stockId, int market,
                                            const std::string& code) {
        for (ExRightStockData& stock : batch.stocks) {
            if (stock.stock_id == stockId) return stock;
        }
        batch.stocks.emplace_back();
        ExRightStockData& stock = batch.stocks.back();
        stock.stock_id = stockId;
        stock.market = market;
        stock.stock_code = code;
        return stock;
    }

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

    static void AddRecord(const Group& group, int k, const char (&updateTime)[20],
                          std::vector<Batch>& batches) {
        const ExRight_Item& item = group.exright_record(k);
        const int64_t stockId = static_cast<int64_t>(item.stock_id());
        const int market = static_cast<int>(static_cast<uint32_t>(item.market_code()));
        LogEmptyMarketCode(stockId, market, item.stock_code());
        std::wstring path;
        if (!GetExrDbPath(market, path)) return;
        ExRightStockData& stock =
            FindOrAddStock(FindOrAddBatch(batches, path), stockId, market, item.stock_code());
        MergeRow(stock.rows, MakeRow(item, stockId, updateTime),
                 [](const ExRightRowData& r) { return r.ex_date; });
    }
};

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
    int32_t counted = 0;
    bool done = false;
    std::string bytes;
    while (!done && frames.NextGroup(bytes) == FrameResult::Group) {
        typename Traits::Group group;
        if (!group.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
            WriteHistLog(HIST_LOG_ERROR, kModule, __LINE__, L"parse PB buf failed.");
            break;
        }
        const int records = Traits::RecordCount(group);
        if (records == 0) continue;  // an empty group is not counted
        char updateTime[20];
        ApplyTextRule(group.update_time(), updateTime);
        for (int k = 0; k < records; ++k) {
            Traits::AddRecord(group, k, updateTime, batches);
            if (k % kExitCheckEvery == 0 && exitFlag && exitFlag->load()) return false;
        }
        done = ++counted == groupCount;
    }
    if (!done) WriteHistLog(HIST_LOG_ERROR, kModule, __LINE__, Traits::kFailText);
    return done;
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
