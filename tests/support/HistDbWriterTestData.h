/*
 * Builds k-line and ex-right rows, stocks and batches from fixed values, so a test names only the
 * members it cares about. K-line batches are put together in three steps, rows into stocks and
 * stocks into a batch, while ex-right rows go straight into a batch of one stock.
 */
#pragma once
// Small batches for the writer tests.
#include <cstring>
#include <string>
#include <vector>

#include "tarvik/core/HistDbBatch.h"

// The other prices follow from the open price: 10 gives a close of 11, a high of 12 and a low of
// 9, and with the default volume a turnover of 1000.
inline KLineRowData MakeKLineRow(uint32_t timeKey, float price, const char* updateTime,
                                 int64_t volume = 100) {
    KLineRowData row;
    row.time_key = timeKey;
    row.open_price = price;
    row.close_price = price + 1;
    row.highest_price = price + 2;
    row.lowest_price = price - 1;
    row.pe = 12.5f;
    row.turnover_rate = 0.25f;
    row.volume = volume;
    // Rounded to float before it is widened, so the stored double is a value that a float holds
    // exactly.
    row.turnover = static_cast<double>(static_cast<float>(price * volume));
    std::strncpy(row.update_time, updateTime, sizeof(row.update_time) - 1);
    return row;
}

inline KLineStockData MakeKLineStock(int64_t stockId, int market, std::vector<KLineRowData> rows,
                                     int klineType = 2) {
    KLineStockData stock;
    stock.stock_id = stockId;
    stock.kline_type = klineType;
    stock.market = market;
    // The code is the same for every stock id, so stocks of one batch differ by id, market or line
    // type, not by code.
    stock.stock_code = "00700";
    stock.rows = std::move(rows);
    return stock;
}

inline KLineDbBatch MakeKLineBatch(const std::wstring& path, std::vector<KLineStockData> stocks) {
    KLineDbBatch batch;
    batch.db_path = path;
    batch.stocks = std::move(stocks);
    return batch;
}

// The base and ert members all hold different numbers, so a comparison can notice two that are
// swapped. The prices, amounts and factors share one value, and a swap among them does not show.
inline ExRightRowData MakeExrRow(int64_t stockId, uint32_t exDate, const char* updateTime,
                                 double amount = 1.5) {
    ExRightRowData row;
    row.stock_id = stockId;
    row.ex_date = exDate;
    row.ert_flag = 3;
    row.split_base = 10;
    row.split_ert = 20;
    row.join_base = 1;
    row.join_ert = 2;
    row.bonus_stk_base = 3;
    row.bonus_stk_ert = 4;
    row.allot_base = 5;
    row.allot_ert = 6;
    row.allot_price = amount;
    row.into_shr_base = 7;
    row.into_ert = 8;
    row.stk_add_base = 9;
    row.stk_add_ert = 11;
    row.stk_add_price = amount;
    row.dividend_base = 12;
    row.dividend_amount = amount;
    row.dividend_special_base = 13;
    row.dividend_special_amount = amount;
    row.fwd_factor_a = amount;
    row.fwd_factor_b = amount;
    row.bwd_factor_a = amount;
    row.bwd_factor_b = amount;
    std::strncpy(row.sc_txt, "sc", sizeof(row.sc_txt) - 1);
    std::strncpy(row.tc_txt, "tc", sizeof(row.tc_txt) - 1);
    std::strncpy(row.update_time, updateTime, sizeof(row.update_time) - 1);
    return row;
}

// The id is set on the stock only; the rows keep the one they were made with, so pass the same id
// to both when they should agree.
inline ExRightDbBatch MakeExrBatch(const std::wstring& path, int64_t stockId,
                                   std::vector<ExRightRowData> rows) {
    ExRightDbBatch batch;
    batch.db_path = path;
    ExRightStockData stock;
    stock.stock_id = stockId;
    stock.market = 1;
    stock.stock_code = "00700";
    stock.rows = std::move(rows);
    batch.stocks.push_back(std::move(stock));
    return batch;
}
