#pragma once
// Readers of the data files inside a stock file: a 2-byte word, a big-endian group count, then groups,
// each a big-endian length and one serialized K-line or ex-right group. Rows are merged into one batch
// per history database file, one row per (stock, key); the greater update_time wins, equal keeps the first.

#include <atomic>
#include <string>
#include <vector>

#include "tarvik/core/HistDbBatch.h"

// Replaces every ' and " by !, in place.
void ReplaceQuoteChars(std::string& text);

// path: file-system path of one data file. exitFlag (may be null) is polled every 100 records; when it is
// set the parse stops with false. Rows parsed before a failure stay in the batches.
bool ParseKLDataFile(const char* path, std::vector<KLineDbBatch>& batches, const std::atomic<bool>* exitFlag);
bool ParseExrDataFile(const char* path, std::vector<ExRightDbBatch>& batches,
                      const std::atomic<bool>* exitFlag);
