#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <mutex>

#include "platform/WinTypes.h"

class IHostQuoteData;

// A stock as the API names it: market and at most 15 bytes of code, the rest zero.
struct StockKey {
    std::int32_t market = 0;
    char code[16] = {};

    StockKey() = default;
    StockKey(std::int32_t marketValue, const char* codeText);
    bool operator<(const StockKey& other) const;  // code bytes first, then market
};

struct StockIDEntry {
    StockKey key;
    INT64 stockId = 0;
    std::int32_t lotSize = 0;
    std::uint32_t fetchTick = 0;
};

// Process-wide map between the host's stock ids and (market, code), filled from the host on demand and
// trusted for 12 hours per entry.
class CStockIDCache {
public:
    static constexpr std::uint32_t kValidityMs = 43200000;

    static void CreateInstance(IHostQuoteData* quoteData);
    static void DestroyInstance();
    static INT64 GetStockID(const char* code, int market);
    static INT64 GetStockIDW(const wchar_t* code, int market);

    INT64 FindStockID(const char* code, int market);
    bool FindStockKey(INT64 stockId, StockKey* out);

private:
    CStockIDCache() = default;
    ~CStockIDCache();

    StockIDEntry* Lookup(INT64 stockId, const StockKey* key);
    bool AskStockInfo(INT64 stockId, std::uint32_t now, StockIDEntry& entry);
    StockIDEntry* FetchById(INT64 stockId, std::uint32_t now);
    StockIDEntry* FetchByKey(const StockKey& key, std::uint32_t now);
    StockIDEntry* AddEntry(const StockIDEntry& entry);
    static bool IsFresh(const StockIDEntry& entry, std::uint32_t now);
    void RemoveEntry(StockIDEntry* entry);
    void Clear();

    IHostQuoteData* m_pQuoteData = nullptr;
    std::list<StockIDEntry> m_entries;
    std::map<INT64, StockIDEntry*> m_byId;
    std::map<StockKey, StockIDEntry*> m_byKey;
    std::recursive_mutex m_lock;
};

extern CStockIDCache* g_pStockIDCache;
