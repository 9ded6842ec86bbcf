/*
 * Builds all plates once from a fixed table and then answers lookups by ID, by code and by plate
 * set. Each row becomes a plate whose fixed members come first, followed by drawn ones if the row
 * asks for them. The plates sit in one vector, and the lookup maps hold positions in it. The draws
 * depend only on the universe and the plate's ID, so the same universe gives the same plates.
 */
#include "hostsim/market/Plates.h"

#include <algorithm>
#include <array>

#include "hostsim/market/SeededRandom.h"

namespace hostsim {

namespace {

constexpr std::uint64_t kPlateStream = 0x706C617465;  // the plates' own random stream

// A member names its own market because a plate can hold stocks of another one: BK0475 is listed
// in market 3 and has 000001 of market 4.
struct MemberCode {
    int market;
    const wchar_t* code;
};

struct PlateRow {
    INT64 platesetId;
    int market;
    const wchar_t* code;
    const wchar_t* name;
    std::array<MemberCode, 3> fixed;  // unused slots have a null code
    bool drawsMore;                   // industry plates take further members drawn from the seed
};

// Set IDs: 97003xx for the US, 97006xx for Shanghai and Shenzhen together (their plates are listed in
// Shanghai), 97000xx for Hong Kong; xx00 industries, xx01 concepts, xx02 regions. Each market's xx09 set
// holds all of that market's plates. Hong Kong and the US have no region set.
constexpr std::array<PlateRow, 17> kPlateRows = {{
    {9700000, 1, L"BK1001", L"资讯科技业", {{{1, L"00700"}}}, true},
    {9700000, 1, L"BK1002", L"银行业", {{{1, L"00005"}}}, true},
    {9700000, 1, L"BK1003", L"地产建筑业", {{{1, L"00001"}}}, true},
    {9700001, 1, L"BK1101", L"蓝筹股", {{{1, L"00700"}, {1, L"00005"}, {1, L"00001"}}}, false},
    {9700001, 1, L"BK1102", L"指数基金", {{{1, L"02800"}}}, false},
    {9700001, 1, L"BK1103", L"窝轮", {{{1, L"13999"}}}, false},
    {9700001, 1, L"BK1104", L"待上市新股", {}, false},
    {9700300, 2, L"BK2001", L"半导体", {{{2, L"QLTX"}}}, true},
    {9700300, 2, L"BK2002", L"消费电子", {{{2, L"MPLE"}}}, true},
    {9700300, 2, L"BK2003", L"新能源", {{{2, L"PNSL"}}}, true},
    {9700301, 2, L"BK2101", L"科技巨头", {{{2, L"QLTX"}, {2, L"MPLE"}}}, false},
    {9700600, 3, L"BK0475", L"银行", {{{3, L"600036"}, {4, L"000001"}}}, true},
    {9700600, 3, L"BK0477", L"酿酒行业", {{{3, L"600519"}}}, true},
    {9700600, 3, L"BK0451", L"房地产", {{{4, L"000002"}}}, true},
    {9700601, 3, L"BK0500", L"沪深蓝筹", {{{3, L"600519"}, {3, L"600036"}, {4, L"000001"}}}, false},
    {9700602, 3, L"BK0158", L"深圳板块", {{{4, L"000001"}, {4, L"000002"}, {4, L"300750"}}}, false},
    {9700602, 3, L"BK0145", L"上海板块", {{{3, L"600519"}, {3, L"600036"}}}, false},
}};

// Each market's set of all its plates.
constexpr INT64 AllPlatesSet(int market) {
    // Any market other than 1 and 2 falls to the last set, so plates of a new market would land
    // there unless it gets a case of its own.
    return market == 1 ? 9700009 : market == 2 ? 9700309 : 9700609;
}

}  // namespace

PlateBook::PlateBook(const StockUniverse& universe) {
    m_plates.reserve(kPlateRows.size());
    for (std::size_t row = 0; row < kPlateRows.size(); ++row) {
        AddPlate(universe, row);
    }
}

void PlateBook::AddPlate(const StockUniverse& universe, std::size_t row) {
    const PlateRow& fixed = kPlateRows[row];
    SimPlate plate;
    plate.market = fixed.market;
    // The market fills the upper 32 bits and the row's serial the lower ones: row 0, in market 1,
    // gets 0x100100000. IDs follow table order, so inserting a row in the middle changes the IDs
    // of the rows after it and the seeds of their draws.
    plate.id = (static_cast<INT64>(fixed.market) << 32) | (kFirstPlateSerial + static_cast<INT64>(row));
    plate.code = fixed.code;
    plate.name = fixed.name;
    for (const MemberCode& member : fixed.fixed) {
        if (member.code != nullptr) {
            // The lookup result is used directly, so every code in the table must name a stock of
            // the universe.
            plate.members.push_back(universe.FindByCode(member.market, member.code)->id);
        }
    }
    if (fixed.drawsMore) {
        // Shanghai plates take members of Shenzhen too.
        DrawMembers(universe, plate, fixed.market, fixed.market == 3 ? 4 : fixed.market);
    }
    m_platesets[fixed.platesetId].push_back(plate.id);
    m_platesets[AllPlatesSet(fixed.market)].push_back(plate.id);
    // The size before the append is the position the plate is about to get, so both maps must be
    // filled before the push_back.
    m_byId[plate.id] = m_plates.size();
    m_byCode[{plate.market, plate.code}] = m_plates.size();
    m_plates.push_back(std::move(plate));
}

void PlateBook::DrawMembers(const StockUniverse& universe, SimPlate& plate, int firstMarket, int lastMarket) {
    std::vector<INT64> candidates;
    for (const SimStock& stock : universe.Stocks()) {
        const bool inMarkets = stock.market >= firstMarket && stock.market <= lastMarket;
        // Fixed members are left out of the candidates so that no stock joins the plate twice.
        if (inMarkets && stock.stockType == SIM_STOCK_EQUITY &&
            std::find(plate.members.begin(), plate.members.end(), stock.id) == plate.members.end()) {
            candidates.push_back(stock.id);
        }
    }
    SeededRandom random(
        SeededRandom::StreamSeed(universe.Seed(), kPlateStream, static_cast<std::uint64_t>(plate.id)));
    // When there are fewer candidates than kDrawnMembers, the plate takes all of them and the loop
    // ends early.
    for (int drawn = 0; drawn < kDrawnMembers && !candidates.empty(); ++drawn) {
        const std::size_t pick = static_cast<std::size_t>(random.Below(candidates.size()));
        plate.members.push_back(candidates[pick]);
        // Removing the pick keeps it from being drawn again. The others keep their order, on which
        // the next pick depends.
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
    }
}

const SimPlate* PlateBook::FindById(INT64 id) const {
    auto found = m_byId.find(id);
    // The pointer leads into m_plates, which grows only during construction, so later lookups do
    // not invalidate it.
    return found == m_byId.end() ? nullptr : &m_plates[found->second];
}

const SimPlate* PlateBook::FindByCode(int market, const std::wstring& code) const {
    auto found = m_byCode.find({market, code});
    return found == m_byCode.end() ? nullptr : &m_plates[found->second];
}

const std::vector<INT64>* PlateBook::PlatesOf(INT64 platesetId) const {
    auto found = m_platesets.find(platesetId);
    return found == m_platesets.end() ? nullptr : &found->second;
}

}  // namespace hostsim
