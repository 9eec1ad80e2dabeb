/*
 * Holds one table of symbols and uses it twice: as facts for the reference model and as the
 * contents of an in-memory service. The constructor passes each row through a real attribute
 * record, so the stored texts are what the fields can hold; Populate then writes those facts into
 * a service, and Lookup answers from the same map. Model and service agree only if both come from
 * a market with the same service number. The static lists supply the texts to draw and must be
 * kept in step with the table by hand.
 */
#include "tests/soak/SoakMarket.h"

#include <cstring>

#include "tests/soak/PlainText.h"

namespace zisoak {

namespace {

// Taken from the record itself, so the filling texts built from these widths follow the structure
// if it changes.
const std::size_t kIdWidth = sizeof(VUZorodir::StockAttr::szSymbolID);
const std::size_t kText2Width = sizeof(VUZorodir::StockAttr::szText2);

// 40 and 54 characters: they fill their fields without a terminating zero. Two symbols
// share the first second text, so that Search must answer the first in symbol order; the
// other ends in blanks, which the stock key trims.
const std::string kLongId(kIdWidth, 'L');
// The literal has to be exactly as long as the field. A shorter one would leave room for a
// terminating zero, and the variants in SecondTexts that are one byte short and one byte long
// would miss the boundary.
const std::string kFullText2 = "Fifty-four bytes of second text, each one of them used";
const std::string kBlankText2 = std::string(kText2Width - 3, 'W') + "   ";

// One symbol as written by hand, before its texts are fitted to the record. The id is a bare
// pointer, so it must point to a literal or to a string that outlives the row, as kLongId does.
struct Row {
    const char* id;
    std::string text2;
    std::int16_t attr112;
    bool hasAttr;
};

std::vector<Row> Rows(int serviceNumber) {
    std::vector<Row> rows = {
        {"A", "Alpha", 1, true},
        {"B", "Beta  ", 2, true},
        {"C.X", "Alpha", 1, true},
        {"C", "Gamma \t", 3, true},
        {"D.E.F", "", 2, true},
        {".Q", kFullText2, -1, true},
        {"a", "alpha", 1, true},
        {" E", " E", 4, true},
        {"F ", "Eff", 2, true},
        {"F", "Eff", 5, true},
        {"NOATTR", "Hidden", 1, false},
        {"ABCDEFGHIJKLMNOPQRS", "Nineteen ", 3, true},
        {"ABCDEFGHIJKLMNOPQRST", kFullText2, 3, true},
    };
    rows.push_back({kLongId.c_str(), kBlankText2, 2, true});
    // These edits go by position, so reordering the list above would change the wrong symbols.
    // They also move the shared second text: "Alpha" belongs to A and C.X in service 1, but to B
    // and C.X in service 2, so the first match in symbol order changes from A to B.
    if (serviceNumber == 2) {
        rows[0] = {"A", "Alpha2", 7, true};
        rows[1] = {"B", "Alpha", 2, true};
        rows.erase(rows.begin() + 4); // no D.E.F
    }
    return rows;
}

// Text shorter than the field is padded with zeros, longer text is cut, and text of exactly the
// width leaves no terminating zero. Readers must therefore stop at the width.
void CopyField(char* field, std::size_t width, const std::string& text) {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), text.size() < width ? text.size() : width);
}

} // namespace

CSoakMarket::CSoakMarket(int serviceNumber) {
    for (const Row& row : Rows(serviceNumber)) {
        VUZorodir::StockAttr attr = {};
        CopyField(attr.szSymbolID, kIdWidth, row.id);
        CopyField(attr.szText2, kText2Width, row.text2);
        // The map is keyed by the full id, while the two texts are read back from the record. Ids
        // must be unique within the rows, because a later duplicate would replace the earlier
        // facts.
        m_mapSymbols[row.id] = {row.id, plaintext::WithinWidth(attr.szSymbolID, kIdWidth),
                                plaintext::WithinWidth(attr.szText2, kText2Width), row.attr112,
                                row.hasAttr};
    }
    // The target must exist in both markets, because Lookup fetches it with at(), which throws for
    // a missing key.
    m_mapAliases["ALIAS"] = "A";
}

// Writes the facts into the service symbol by symbol. NOATTR gets its field contents too, and only
// its flag says that it has no attributes.
void CSoakMarket::Populate(zimem::CMemService& service) const {
    for (const auto& entry : m_mapSymbols) {
        const SymbolFacts& facts = entry.second;
        zimem::MemSymbol& symbol = service.AddSymbol(facts.strId, std::string(), 2);
        // Written in full, so that the texts that fill their fields stay unterminated.
        CopyField(symbol.attr.szSymbolID, kIdWidth, facts.strId);
        CopyField(symbol.attr.szText2, kText2Width, facts.strText2);
        symbol.attr.nAttr112 = facts.nAttr112;
        symbol.attr.nAttr110 = 1;
        symbol.attr.nAttr111 = 1;
        symbol.bHasAttr = facts.bHasAttr;
        // Ties the quote to the attribute value, so the same symbol can differ between services: A
        // has 1001 in service 1 and 1007 in service 2.
        symbol.mapQuoteFields[1] = 1000 + facts.nAttr112;
    }
    for (const auto& alias : m_mapAliases)
        service.AddAlias(alias.second, alias.first);
}

// Matches the whole text exactly, case and blanks included, and tries names before aliases. "D.E"
// finds nothing although D.E.F exists, and "ALIAS" yields the facts of A. The pointer refers into
// the map and stays valid while the market lives, since nothing changes the map after
// construction.
const SymbolFacts* CSoakMarket::Lookup(const std::string& text) const {
    auto found = m_mapSymbols.find(text);
    if (found != m_mapSymbols.end())
        return &found->second;
    auto alias = m_mapAliases.find(text);
    return alias == m_mapAliases.end() ? nullptr : &m_mapSymbols.at(alias->second);
}

// HostText takes three quarters of its draws from the first eight entries, here "A" to "F", so
// inserting a text before the ninth changes the mix of every run.
const std::vector<std::string>& CSoakMarket::HostTexts() {
    // The first ones are drawn most often (and are what shrinking tends towards), so that
    // entries, the store and lists meet the same few symbols again and again.
    static const std::vector<std::string> texts = {"A",
                                                   "B",
                                                   "C.X",
                                                   "C",
                                                   "UnDefine",
                                                   "Z",
                                                   "F ",
                                                   "F",
                                                   "",
                                                   "ALIAS",
                                                   "D.E.F",
                                                   "D.E",
                                                   ".Q",
                                                   "a",
                                                   " E",
                                                   "NOATTR",
                                                   "ABCDEFGHIJKLMNOPQRS",
                                                   "ABCDEFGHIJKLMNOPQRST",
                                                   kLongId};
    return texts;
}

// SecondText favours the first seven entries, up to the empty text. The list pairs trimmed and
// untrimmed forms, such as "Beta" and "Beta  ", so that searches try both.
const std::vector<std::string>& CSoakMarket::SecondTexts() {
    static const std::vector<std::string> texts = {
        "Alpha",
        "Beta",
        "Beta  ",
        "Eff",
        kFullText2,
        "UnDefine",
        "",
        "Gamma",
        "Gamma \t",
        "Alpha2",
        "alpha",
        " E",
        "Nineteen",
        "Nineteen ",
        std::string(kText2Width - 3, 'W'),
        kBlankText2,
        kFullText2.substr(0, kText2Width - 1), // one byte short of the field
        kFullText2 + "!",                      // one byte more than the field holds
        "Hidden",
        "Omega",
        "Alpha ",
    };
    return texts;
}

// Lists names only, without the alias, and includes D.E.F although service 2 lacks it. A symbol
// added to Rows needs an entry here before a refusal can be aimed at it.
const std::vector<std::string>& CSoakMarket::SymbolIds() {
    static const std::vector<std::string> ids = {"A",
                                                 "B",
                                                 "C.X",
                                                 "C",
                                                 "D.E.F",
                                                 ".Q",
                                                 "a",
                                                 " E",
                                                 "F ",
                                                 "F",
                                                 "NOATTR",
                                                 "ABCDEFGHIJKLMNOPQRS",
                                                 "ABCDEFGHIJKLMNOPQRST",
                                                 kLongId};
    return ids;
}

} // namespace zisoak
