// The README's table of missing values, read from the README itself: every row's getters are
// called in every state the row names, and each must give what the row says. So the table
// cannot drift from the code, and a getter missing from it is noticed too.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"
#include "stockkey/StockKey2.h"

namespace {

// What a stock key is like when a getter is called: bound, quoted, tick series 1 subscribed,
// a format helper at hand, unless a state says otherwise.
struct Situation {
    bool bBound = true;
    bool bQuoted = true;
    bool bHelper = true;
    bool bAttr = true;
    int nTickId = 1;             // the tick id asked for; only 1 is subscribed
    std::int32_t nValue = 59850; // the quote field's and the tick field's value
    int nAttrField = 110;
    int nKind = 1;
};

const std::map<std::string, std::function<void(Situation&)>> kStates = {
    {"no key", [](Situation& s) { s.bBound = false; }},
    {"no quote", [](Situation& s) { s.bQuoted = false; }},
    {"no format helper", [](Situation& s) { s.bHelper = false; }},
    {"no attribute record", [](Situation& s) { s.bAttr = false; }},
    {"tick id not subscribed", [](Situation& s) { s.nTickId = 2; }},
    {"value 0", [](Situation& s) { s.nValue = 0; }},
    {"value -1", [](Situation& s) { s.nValue = -1; }},
    {"field id 113", [](Situation& s) { s.nAttrField = 113; }},
    {"kind 3", [](Situation& s) { s.nKind = 3; }},
};

// A getter's result as the table writes it: a number, or a text in quotes.
std::string Number(double value) {
    std::ostringstream out;
    out.precision(17);
    out << value;
    return out.str();
}
std::string Text(const CString& text) {
    return "\"" + std::string(static_cast<const char*>(text)) + "\"";
}

const int kField = 1;
const int kUntouchedSpread = 77;

using Getter = std::function<std::string(CStockKey2&, VUZorodir::IFormatHelper*, const Situation&)>;
const std::map<std::string, Getter> kGetters = {
    {"GetField", [](CStockKey2& k, auto, auto&) { return Number(k.GetField(kField)); }},
    {"GetPriceField", [](CStockKey2& k, auto, auto&) { return Number(k.GetPriceField(kField)); }},
    {"GetVolumeField", [](CStockKey2& k, auto, auto&) { return Number(k.GetVolumeField(kField)); }},
    {"GetFieldString",
     [](CStockKey2& k, auto f, auto&) { return Text(k.GetFieldString(f, kField, 0, 0)); }},
    {"GetPriceFieldString",
     [](CStockKey2& k, auto f, auto&) { return Text(k.GetPriceFieldString(f, kField)); }},
    {"GetVolumeFieldString",
     [](CStockKey2& k, auto f, auto&) { return Text(k.GetVolumeFieldString(f, kField, 0, 0)); }},
    {"GetAttrField",
     [](CStockKey2& k, auto, auto& s) { return Number(k.GetAttrField(s.nAttrField)); }},
    {"GetAttrFieldString",
     [](CStockKey2& k, auto, auto& s) { return Text(k.GetAttrFieldString(s.nKind, -1, -1)); }},
    {"GetDecimalPoint", [](CStockKey2& k, auto, auto&) { return Number(k.GetDecimalPoint()); }},
    {"GetDBLotSize",
     [](CStockKey2& k, auto, auto&) { return Number(k.GetDBLotSize(VUZorodir::FREQ_DAY)); }},
    {"FindSpread",
     [](CStockKey2& k, auto f, auto&) {
         int spread = kUntouchedSpread;
         const LONG result = k.FindSpread(f, 59850, &spread);
         return spread == kUntouchedSpread ? Number(result) : "spread written";
     }},
    {"GetPriceDiffString",
     [](CStockKey2& k, auto f, auto&) { return Text(k.GetPriceDiffString(f, 59850, 59000)); }},
    {"GetTickField",
     [](CStockKey2& k, auto, auto& s) { return Number(k.GetTickField(s.nTickId, 0, 0)); }},
    {"GetTickSize", [](CStockKey2& k, auto, auto& s) { return Number(k.GetTickSize(s.nTickId)); }},
    {"GetTickPriceField",
     [](CStockKey2& k, auto, auto& s) { return Number(k.GetTickPriceField(s.nTickId, 0, 0)); }},
    {"GetTickVolumeField",
     [](CStockKey2& k, auto, auto& s) { return Number(k.GetTickVolumeField(s.nTickId, 0, 0)); }},
    {"GetTickFieldString",
     [](CStockKey2& k, auto f, auto& s) {
         return Text(k.GetTickFieldString(f, s.nTickId, 0, 0, 0, 0));
     }},
    {"GetTickPriceFieldString",
     [](CStockKey2& k, auto f, auto& s) {
         return Text(k.GetTickPriceFieldString(f, s.nTickId, 0, 0, 0, 0));
     }},
    {"GetTickVolumeFieldString",
     [](CStockKey2& k, auto f, auto& s) {
         return Text(k.GetTickVolumeFieldString(f, s.nTickId, 0, 0, 0, 0));
     }},
};

// Calls the getter on a stock key set up as `situation` says, over a service of its own
// that must be balanced afterwards.
std::string Call(const Getter& getter, const Situation& situation) {
    zimem::CMemService service;
    service.AddSymbol("S1", "Text", 2).bHasAttr = situation.bAttr;
    service.SetQuoteField("S1", kField, situation.nValue);
    service.SetTickField("S1", 1, 0, 0, situation.nValue);
    service.Symbol("S1").mapTicks[1].nSize = 3;
    zimem::CMemFormatHelper format;
    std::string result;
    {
        CStockKey2 key;
        if (situation.bBound) {
            EXPECT_TRUE(key.Create(&service, "S1", false));
            EXPECT_TRUE(key.RefTickID(1));
            if (situation.bQuoted) {
                EXPECT_TRUE(key.UpdateQuote());
            }
        }
        result = getter(key, situation.bHelper ? &format : nullptr, situation);
    }
    EXPECT_TRUE(service.Balanced()) << service.Report();
    return result;
}

struct Row {
    std::string strLine;
    std::vector<std::string> vecGetters;
    std::vector<std::string> vecStates;
    std::string strGives; // the leading number or quoted text of the last column
};

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The rows of the table under "## Missing values" that begin with a getter's name.
std::vector<Row> ReadTable() {
    std::ifstream readme(ZI_SOURCE_DIR "/README.md");
    std::vector<Row> rows;
    std::string line;
    bool inSection = false;
    const std::regex name("`(\\w+)`");
    const std::regex literal("^(-?[0-9]+(\\.[0-9]+)?|\"[^\"]*\")");
    while (std::getline(readme, line)) {
        if (line.rfind("## ", 0) == 0)
            inSection = line == "## Missing values";
        if (!inSection || line.rfind("| `", 0) != 0)
            continue;
        std::vector<std::string> cells;
        std::stringstream split(line.substr(1));
        for (std::string cell; std::getline(split, cell, '|');)
            cells.push_back(Trim(cell));
        Row row;
        row.strLine = line;
        if (cells.size() >= 3) {
            for (std::sregex_iterator it(cells[0].begin(), cells[0].end(), name), end; it != end;
                 ++it)
                row.vecGetters.push_back((*it)[1]);
            std::stringstream states(cells[1]);
            for (std::string state; std::getline(states, state, ';');)
                row.vecStates.push_back(Trim(state));
            std::smatch gives;
            if (std::regex_search(cells[2], gives, literal))
                row.strGives = gives[1];
        }
        rows.push_back(row);
    }
    return rows;
}

// Numbers compare as numbers: the table writes -1.0 where the getter gives -1.
std::string Normal(const std::string& gives) {
    if (gives.empty() || gives[0] == '"')
        return gives;
    return Number(std::strtod(gives.c_str(), nullptr));
}

TEST(MissingValuesTable, EveryRowHoldsInEveryStateItNames) {
    const std::vector<Row> rows = ReadTable();
    ASSERT_GT(rows.size(), 10u) << "no table of missing values in README.md";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.strLine);
        ASSERT_FALSE(row.vecGetters.empty());
        ASSERT_FALSE(row.strGives.empty()) << "the last column gives no number or text";
        for (const std::string& getterName : row.vecGetters) {
            auto getter = kGetters.find(getterName);
            ASSERT_NE(getter, kGetters.end()) << "no such getter: " << getterName;
            for (const std::string& stateName : row.vecStates) {
                auto state = kStates.find(stateName);
                ASSERT_NE(state, kStates.end()) << "no such state: " << stateName;
                Situation situation;
                state->second(situation);
                EXPECT_EQ(Call(getter->second, situation), Normal(row.strGives))
                    << getterName << " in state " << stateName;
            }
        }
    }
}

TEST(MissingValuesTable, NamesEveryGetter) {
    std::set<std::string> named;
    for (const Row& row : ReadTable())
        named.insert(row.vecGetters.begin(), row.vecGetters.end());
    for (const auto& getter : kGetters)
        EXPECT_EQ(named.count(getter.first), 1u) << getter.first << " has no row";
}

// The states really are different situations: in the plain one, no getter gives what the
// table lists as its missing value, so each row's state is what makes the difference.
TEST(MissingValuesTable, PlainStateGivesNoMissingValue) {
    for (const Row& row : ReadTable()) {
        SCOPED_TRACE(row.strLine);
        for (const std::string& getterName : row.vecGetters) {
            auto getter = kGetters.find(getterName);
            ASSERT_NE(getter, kGetters.end());
            EXPECT_NE(Call(getter->second, Situation()), Normal(row.strGives)) << getterName;
        }
    }
}

} // namespace
