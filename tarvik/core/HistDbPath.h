#pragma once
// Where the history databases live below the data folder. Both functions create the missing folders of
// the path they return; a K-line type or market without a file gives false and creates nothing.
#include <cstdint>
#include <string>

bool GetKLDbPath(int kline_type, int market, std::int64_t stock_id, std::wstring& path);
bool GetExrDbPath(int market, std::wstring& path);
