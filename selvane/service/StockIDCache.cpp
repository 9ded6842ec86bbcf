/*
 * Answers lookups in both directions from entries owned by one list, with two maps pointing into
 * it, one by id and one by key. The static id lookups go through the global instance and give 0
 * while there is none, so CreateInstance has to come first. A find takes the lock and calls
 * Lookup, which returns a fresh entry or drops a stale one and asks the host. Failed queries are
 * not stored, so the next call asks the host again.
 */
#include "selvane/service/StockIDCache.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "common/Utf8.h"
#include "platform/TickCount.h"
#include "selvane/hostapi/HostConstants.h"
#include "selvane/hostapi/IHostQuoteData.h"

CStockIDCache* g_pStockIDCache = nullptr;

StockKey::StockKey(std::int32_t marketValue, const char* codeText) : market(marketValue) {
    // strncpy zero-fills the rest and the last byte is left zero, so longer codes are cut at 15
    // bytes and operator< can compare the whole array.
    if (codeText != nullptr) std::strncpy(code, codeText, sizeof code - 1);
}

bool StockKey::operator<(const StockKey& other) const {
    const int order = std::memcmp(code, other.code, sizeof code);
    return order != 0 ? order < 0 : market < other.market;
}

void CStockIDCache::CreateInstance(IHostQuoteData* quoteData) {
    if (g_pStockIDCache != nullptr) return;
    g_pStockIDCache = new CStockIDCache;
    std::lock_guard lock(g_pStockIDCache->m_lock);
    g_pStockIDCache->m_pQuoteData = quoteData;
}

void CStockIDCache::DestroyInstance() {
    if (g_pStockIDCache == nullptr) return;
    {
        // The inner block releases the guard before the delete, since the mutex is a member of the
        // object.
        std::lock_guard lock(g_pStockIDCache->m_lock);
        g_pStockIDCache->m_pQuoteData = nullptr;
        g_pStockIDCache->Clear();
    }
    delete g_pStockIDCache;
    g_pStockIDCache = nullptr;
}

CStockIDCache::~CStockIDCache() {
    Clear();
}

INT64 CStockIDCache::GetStockID(const char* code, int market) {
    return g_pStockIDCache == nullptr ? 0 : g_pStockIDCache->FindStockID(code, market);
}

INT64 CStockIDCache::GetStockIDW(const wchar_t* code, int market) {
    std::string narrow = WideToUtf8(code);
    return GetStockID(narrow.c_str(), market);
}

INT64 CStockIDCache::FindStockID(const char* code, int market) {
    // Held through the host query and until the entry's fields are read, because another lookup
    // may remove the entry.
    std::lock_guard lock(m_lock);
    const StockKey key(market, code);
    const StockIDEntry* entry = Lookup(0, &key);
    return entry != nullptr ? entry->stockId : 0;
}

bool CStockIDCache::FindStockKey(INT64 stockId, StockKey* out) {
    std::lock_guard lock(m_lock);
    const StockIDEntry* entry = Lookup(stockId, nullptr);
    if (entry == nullptr) return false;
    if (out != nullptr) *out = entry->key;
    return true;
}

bool CStockIDCache::IsFresh(const StockIDEntry& entry, std::uint32_t now) {
    // Unsigned subtraction survives the tick counter's wrap: fetched at 4294967000 and read at
    // 704, the age is 1000 ms.
    return static_cast<std::uint32_t>(now - entry.fetchTick) <= kValidityMs;
}

// The caller holds m_lock. A nonzero stockId takes precedence over key, and the pointer returned
// is valid only until the entry is removed.
StockIDEntry* CStockIDCache::Lookup(INT64 stockId, const StockKey* key) {
    if (m_pQuoteData == nullptr) return nullptr;
    const std::uint32_t now = platform::GetTickCount();
    if (stockId != 0) {
        if (auto it = m_byId.find(stockId); it != m_byId.end()) {
            if (IsFresh(*it->second, now)) return it->second;
            RemoveEntry(it->second);
        }
        return FetchById(stockId, now);
    }
    if (key == nullptr || key->market == 0) return nullptr;
    if (auto it = m_byKey.find(*key); it != m_byKey.end()) {
        if (IsFresh(*it->second, now)) return it->second;
        RemoveEntry(it->second);
    }
    return FetchByKey(*key, now);
}

// An entry made now from the host's description of the stock: its market, code and lot size.
bool CStockIDCache::AskStockInfo(INT64 stockId, std::uint32_t now, StockIDEntry& entry) {
    int market = 0;
    int lotSize = 0;
    wchar_t code[HOST_CODE_UNITS] = {};
    wchar_t name[HOST_NAME_UNITS] = {};
    if (!m_pQuoteData->GetStockInfo(stockId, &market, code, name, &lotSize, nullptr, nullptr, nullptr)) {
        return false;
    }
    // A code that fills the whole buffer has no terminator.
    const std::wstring hostCode(code, wcsnlen(code, HOST_CODE_UNITS));
    std::string narrowCode = WideToUtf8(hostCode.c_str());
    entry = {StockKey(market, narrowCode.c_str()), stockId, lotSize, now};
    return true;
}

StockIDEntry* CStockIDCache::FetchById(INT64 stockId, std::uint32_t now) {
    StockIDEntry entry;
    return AskStockInfo(stockId, now, entry) ? AddEntry(entry) : nullptr;
}

StockIDEntry* CStockIDCache::FetchByKey(const StockKey& key, std::uint32_t now) {
    std::wstring wideCode = Utf8ToWide(key.code);
    const INT64 stockId = m_pQuoteData->GetStockIDByCode(wideCode.c_str(), key.market);
    StockIDEntry entry;
    if (stockId == 0 || !AskStockInfo(stockId, now, entry)) return nullptr;
    // Keeping the requested form lets the same request hit m_byKey next time.
    entry.key = key;  // the caller's form of the code, not the host's
    return AddEntry(entry);
}

StockIDEntry* CStockIDCache::AddEntry(const StockIDEntry& entry) {
    // List elements keep their address as others come and go, which the map pointers rely on.
    StockIDEntry* added = &m_entries.emplace_back(entry);
    m_byId[added->stockId] = added;
    m_byKey[added->key] = added;
    return added;
}

void CStockIDCache::RemoveEntry(StockIDEntry* entry) {
    // Two codes can lead to one id, and the later entry then takes over its m_byId slot; the
    // pointer test keeps removal of the older one from erasing it.
    if (auto it = m_byId.find(entry->stockId); it != m_byId.end() && it->second == entry) m_byId.erase(it);
    if (auto it = m_byKey.find(entry->key); it != m_byKey.end() && it->second == entry) m_byKey.erase(it);
    m_entries.remove_if([entry](const StockIDEntry& e) { return &e == entry; });
}

void CStockIDCache::Clear() {
    m_byId.clear();
    m_byKey.clear();
    m_entries.clear();
}
