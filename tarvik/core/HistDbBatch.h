#pragma once
// What one stock file contributes to one history database file: built by the data-file parsers,
// moved (never copied) into the write tasks and written by the database writers.

#include <cstdint>
#include <string>
#include <vector>

struct KLineRowData {
    uint32_t time_key = 0;
    float open_price = 0;
    float close_price = 0;
    float highest_price = 0;
    float lowest_price = 0;
    float pe = 0;
    float turnover_rate = 0;
    int64_t volume = 0;
    double turnover = 0;
    char update_time[20] = {};
};

struct KLineStockData {
    int64_t stock_id = 0;
    int kline_type = 0;
    int market = 0;
    std::string stock_code;
    std::vector<KLineRowData> rows;  // ascending by time_key, one row per time_key
};

// Order of KLineDbBatch::stocks: stock_id (signed), then kline_type.
struct KLineStockLess {
    bool operator()(const KLineStockData& a, const KLineStockData& b) const {
        if (a.stock_id != b.stock_id) return a.stock_id < b.stock_id;
        return a.kline_type < b.kline_type;
    }
};

struct KLineDbBatch {
    KLineDbBatch() = default;
    KLineDbBatch(const KLineDbBatch&) = delete;
    KLineDbBatch& operator=(const KLineDbBatch&) = delete;
    KLineDbBatch(KLineDbBatch&&) = default;
    KLineDbBatch& operator=(KLineDbBatch&&) = default;

    std::wstring db_path;
    std::vector<KLineStockData> stocks;  // ordered by KLineStockLess
};

struct ExRightRowData {
    int64_t stock_id = 0;
    uint32_t ex_date = 0;
    uint32_t ert_flag = 0;
    uint32_t split_base = 0;
    uint32_t split_ert = 0;
    uint32_t join_base = 0;
    uint32_t join_ert = 0;
    uint32_t bonus_stk_base = 0;
    uint32_t bonus_stk_ert = 0;
    uint32_t allot_base = 0;
    uint32_t allot_ert = 0;
    double allot_price = 0;
    uint32_t into_shr_base = 0;
    uint32_t into_ert = 0;
    uint32_t stk_add_base = 0;
    uint32_t stk_add_ert = 0;
    double stk_add_price = 0;
    uint32_t dividend_base = 0;
    double dividend_amount = 0;
    uint32_t dividend_special_base = 0;
    double dividend_special_amount = 0;
    double fwd_factor_a = 0;
    double fwd_factor_b = 0;
    double bwd_factor_a = 0;
    double bwd_factor_b = 0;
    char sc_txt[160] = {};
    char tc_txt[160] = {};
    char update_time[20] = {};
};

struct ExRightStockData {
    int64_t stock_id = 0;
    int market = 0;
    std::string stock_code;
    std::vector<ExRightRowData> rows;  // ascending by ex_date, one row per ex_date
};

struct ExRightDbBatch {
    ExRightDbBatch() = default;
    ExRightDbBatch(const ExRightDbBatch&) = delete;
    ExRightDbBatch& operator=(const ExRightDbBatch&) = delete;
    ExRightDbBatch(ExRightDbBatch&&) = default;
    ExRightDbBatch& operator=(ExRightDbBatch&&) = default;

    std::wstring db_path;
    std::vector<ExRightStockData> stocks;  // in order of first appearance
};
