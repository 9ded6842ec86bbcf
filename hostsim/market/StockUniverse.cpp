/*
 * Builds the list of simulated stocks once, in the constructor, and then answers lookups by id or
 * by market and code. The fixed table goes in first and the drawn stocks after it, because a drawn
 * code is checked against the codes already present. Both kinds pass through Add, which gives the
 * id and files the stock's place in the list under both keys. The drawn stocks share one random
 * sequence, so adding or removing a draw changes the stocks that follow it for a given seed.
 */
#include "hostsim/market/StockUniverse.h"

#include <array>

#include "hostsim/market/SeededRandom.h"

namespace hostsim {

namespace {

struct FixedStock {
    int market;
    const wchar_t* code;
    const wchar_t* name;
    int lotSize;
    int stockType;
    int referencePrice;
    const wchar_t* ownerCode;  // underlying in the same market, or null
    bool suspended;
};

// A row that names an owner must stand below the owner's row, since the owner is looked up while
// the table is being read. Serials follow the row order within a market, so moving a row also
// changes ids.
constexpr std::array<FixedStock, 14> kFixedStocks = {{
    {1, L"00700", L"腾华控股", 100, SIM_STOCK_EQUITY, 350000, nullptr, false},
    {1, L"00005", L"汇海银行", 400, SIM_STOCK_EQUITY, 60500, nullptr, false},
    {1, L"00001", L"港岛实业", 500, SIM_STOCK_EQUITY, 45200, nullptr, false},
    {1, L"02800", L"盈丰指数基金", 500, SIM_STOCK_ETF, 19080, nullptr, false},
    {1, L"13999", L"腾华认购证", 5000, SIM_STOCK_WARRANT, 155, L"00700", false},
    {1, L"00066", L"泓远航运", 1000, SIM_STOCK_EQUITY, 8350, nullptr, true},
    {2, L"QLTX", L"量子科技", 1, SIM_STOCK_EQUITY, 120350, nullptr, false},
    {2, L"MPLE", L"枫叶电子", 1, SIM_STOCK_EQUITY, 45500, nullptr, false},
    {2, L"PNSL", L"松林能源", 1, SIM_STOCK_EQUITY, 850, nullptr, false},
    {3, L"600519", L"黔台酒业", 100, SIM_STOCK_EQUITY, 1650000, nullptr, false},
    {3, L"600036", L"招远银行", 100, SIM_STOCK_EQUITY, 32150, nullptr, false},
    {4, L"000001", L"深发银行", 100, SIM_STOCK_EQUITY, 11020, nullptr, false},
    {4, L"300750", L"宁川新能", 100, SIM_STOCK_EQUITY, 180400, nullptr, false},
    {4, L"000002", L"万通地产", 100, SIM_STOCK_EQUITY, 8870, nullptr, false},
}};

constexpr std::array<const wchar_t*, 12> kNameHeads = {L"华", L"中", L"东方", L"新", L"金", L"永",
                                                       L"恒", L"瑞", L"安",   L"广", L"海", L"长"};
constexpr std::array<const wchar_t*, 10> kNameMiddles = {L"信", L"达", L"盛", L"泰", L"联",
                                                         L"通", L"源", L"宝", L"丰", L"兴"};
constexpr std::array<const wchar_t*, 10> kNameTails = {L"科技", L"控股", L"银行", L"地产", L"能源",
                                                       L"医药", L"电子", L"集团", L"实业", L"证券"};
constexpr std::array<int, 6> kHkLots = {100, 200, 400, 500, 1000, 2000};

// Takes three draws, one for each part. Names may repeat between stocks, as only codes are checked
// for duplicates.
std::wstring DrawName(SeededRandom& random) {
    return std::wstring(kNameHeads[random.Below(kNameHeads.size())]) +
           kNameMiddles[random.Below(kNameMiddles.size())] + kNameTails[random.Below(kNameTails.size())];
}

// Pads with zeros on the left: 1000 at width 5 becomes 01000. A longer number is left whole, and
// the comparison keeps the unsigned subtraction from wrapping round.
std::wstring Digits(std::uint64_t value, std::size_t width) {
    std::wstring text = std::to_wstring(value);
    return std::wstring(width > text.size() ? width - text.size() : 0, L'0') + text;
}

std::wstring DrawCode(SeededRandom& random, int market) {
    switch (market) {
        case 1:
            // The base of 1000 keeps low codes such as 00700 out of reach, but a draw of 1800
            // gives 02800, which the fixed table already has; AddDrawnStocks sorts out such
            // clashes.
            return Digits(1000 + random.Below(8000), 5);
        case 2: {
            std::wstring code;
            for (int i = 0; i < 4; ++i) {
                code += static_cast<wchar_t>(L'A' + random.Below(26));
            }
            return code;
        }
        case 3:
            return L"60" + Digits(1000 + random.Below(8000), 4);
        default:
            return (random.Below(2) == 0 ? L"00" : L"30") + Digits(1000 + random.Below(8000), 4);
    }
}

// Only market 1 uses up a draw here; the other markets have one lot size each and leave the random
// sequence where it was.
int DrawLot(SeededRandom& random, int market) {
    if (market == 1) {
        return kHkLots[random.Below(kHkLots.size())];
    }
    return market == 2 ? 1 : 100;
}

}  // namespace

StockUniverse::StockUniverse(std::uint64_t seed) : m_seed(seed), m_random(seed) {
    AddFixedStocks();
    AddDrawnStocks();
}

INT64 StockUniverse::NextId(int market) {
    // The market fills the upper 32 bits and a serial from 1 the lower ones, so ids of different
    // markets cannot meet while serials fit in 32 bits. The first stock of market 1 gets
    // 4294967297. A market's serial starts at zero when the map first creates it.
    return (static_cast<INT64>(market) << 32) | ++m_serials[market];
}

void StockUniverse::Add(SimStock stock) {
    stock.id = NextId(stock.market);
    // The maps hold positions and not pointers, because the vector may move its elements as it
    // grows. The size before push_back is the position the new stock will have, and the code must
    // be copied into the key before the stock is moved away.
    m_byId[stock.id] = m_stocks.size();
    m_byCode[{stock.market, stock.code}] = m_stocks.size();
    m_stocks.push_back(std::move(stock));
}

void StockUniverse::AddFixedStocks() {
    for (const FixedStock& fixed : kFixedStocks) {
        SimStock stock;
        stock.market = fixed.market;
        stock.code = fixed.code;
        stock.name = fixed.name;
        stock.lotSize = fixed.lotSize;
        stock.stockType = fixed.stockType;
        stock.referencePrice = fixed.referencePrice;
        stock.suspended = fixed.suspended;
        if (fixed.ownerCode != nullptr) {
            // The owner's id is read at once, since the pointer from the lookup may dangle after
            // the next Add.
            stock.ownerId = FindByCode(fixed.market, fixed.ownerCode)->id;
        }
        Add(std::move(stock));
    }
}

void StockUniverse::AddDrawnStocks() {
    for (int market = 1; market <= 4; ++market) {
        // The counter moves only when a stock is accepted, so each market ends with exactly
        // kDrawnPerMarket drawn stocks, however many draws clash.
        for (int drawn = 0; drawn < kDrawnPerMarket;) {
            SimStock stock;
            stock.market = market;
            stock.code = DrawCode(m_random, market);
            stock.name = DrawName(m_random);
            stock.lotSize = DrawLot(m_random, market);
            // A draw of 0 gives 500, so the price stays above zero. Stock type, owner and
            // suspension are left as SimStock sets them.
            stock.referencePrice = static_cast<int>(500 + m_random.Below(500000));
            if (FindByCode(market, stock.code) == nullptr) {
                Add(std::move(stock));
                ++drawn;
            }
        }
    }
}

// The pointer leads into the stock list, which does not change after construction, so it stays
// good as long as the universe does.
const SimStock* StockUniverse::FindById(INT64 id) const {
    auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : &m_stocks[found->second];
}

const SimStock* StockUniverse::FindByCode(int market, const std::wstring& code) const {
    auto found = m_byCode.find({market, code});
    return found == m_byCode.end() ? nullptr : &m_stocks[found->second];
}

}  // namespace hostsim
