/*
 * Builds the random parts of a soak step by dereferencing RapidCheck generators, which works only
 * while RapidCheck is generating a value. Texts, slots and key references are chosen through Pick
 * and Chance, while the payload and record makers also draw from weighted or listed values and
 * write straight into the step they are given. The texts come from CSoakMarket's lists, whose
 * order matters here because fixed counts favour their leading entries.
 */
#include "tests/soak/SoakDraw.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <rapidcheck.h>

#include "tests/soak/SoakMarket.h"

namespace zisoak {

namespace {

// A 19-byte record of message 2 naming roughly `text`: padded with zeros, with trailing
// white space, with bytes behind its zero, with a leading blank, or filling the record.
void AppendRecord(std::vector<unsigned char>& payload, const std::string& text) {
    unsigned char record[19] = {};
    std::string written = text;
    switch (Pick(5)) {
    case 1:
        written += Chance(50) ? "  " : " \t";
        break;
    case 2:
        written += std::string(1, '\0') + "JUNK";
        break;
    case 3:
        written = " " + written;
        break;
    case 4:
        written = "ABCDEFGHIJKLMNOPQRSTUVW"; // fills the record with no zero byte
        break;
    default:
        break;
    }
    // Cuts at 19 bytes, so a suffix can vanish: the 20-letter host text loses its T, and the
    // filling text of case 4 ends up spelling the market's 19-letter symbol.
    std::memcpy(record, written.data(), written.size() < 19 ? written.size() : 19);
    payload.insert(payload.end(), record, record + 19);
}

} // namespace

// The count must be at least 1, since an empty range has nothing to draw.
int Pick(int count) {
    return *rc::gen::inRange(0, count);
}

// The top of the range counts as true: for 20 percent, draws of 80 to 99 do. A draw shrinking to 0
// therefore turns false.
bool Chance(int percent) {
    return Pick(100) >= 100 - percent;
}

std::string HostText() {
    const std::vector<std::string>& texts = CSoakMarket::HostTexts();
    return texts[static_cast<std::size_t>(Chance(75) ? Pick(8)
                                                     : Pick(static_cast<int>(texts.size())))];
}

std::string SecondText() {
    const std::vector<std::string>& texts = CSoakMarket::SecondTexts();
    return texts[static_cast<std::size_t>(Chance(60) ? Pick(7)
                                                     : Pick(static_cast<int>(texts.size())))];
}

std::string SymbolId() {
    const std::vector<std::string>& ids = CSoakMarket::SymbolIds();
    return ids[static_cast<std::size_t>(Chance(70) ? Pick(4) : Pick(static_cast<int>(ids.size())))];
}

// A drawn text may itself be empty, so lists such as "A,,B" occur.
std::string List() {
    const int tokens = Pick(7);
    std::string list;
    for (int i = 0; i < tokens; ++i) {
        if (i > 0)
            list += ",";
        list += HostText();
    }
    return list;
}

int Slot() {
    return Chance(60) ? 0 : Pick(3);
}

KeyRef Key() {
    KeyRef key;
    const int kind = Pick(10);
    // Seven in ten keys name a pool entry, two a loose key and one a null key.
    if (kind < 7) {
        key.eKind = KeyRef::kPool;
        key.nSlot = Slot();
        key.strSymbol = HostText();
        key.nIndex = Chance(80) ? Pick(6) : -1;
    } else if (kind < 9) {
        key.eKind = KeyRef::kLoose;
        key.nSlot = Pick(2);
    } else {
        key.eKind = KeyRef::kNull;
    }
    return key;
}

void MakePayload(SoakStep& step) {
    step.nMessage = *rc::gen::weightedElement<unsigned>({{5, 1u}, {5, 2u}, {1, 0u}, {1, 3u}});
    step.bPayload = !Chance(8);
    if (step.nMessage == 1) {
        const std::int16_t value =
            *rc::gen::elementOf(std::vector<std::int16_t>{1, 2, 3, -1, 4, 5, 7, 0, -32768});
        step.vecPayload = {static_cast<unsigned char>(value & 0xFF),
                           static_cast<unsigned char>((value >> 8) & 0xFF)};
        return;
    }
    // Messages other than 1 start with a four-byte count, low byte first. A count of 3 gives 4 + 3
    // * 19 = 61 bytes; the counts 0, -1, 11 and 2147483647 get no records at all.
    const std::int32_t count =
        Chance(85) ? 1 + Pick(10)
                   : *rc::gen::elementOf(std::vector<std::int32_t>{0, -1, 11, 2147483647});
    const std::uint32_t raw = static_cast<std::uint32_t>(count);
    step.vecPayload = {static_cast<unsigned char>(raw), static_cast<unsigned char>(raw >> 8),
                       static_cast<unsigned char>(raw >> 16),
                       static_cast<unsigned char>(raw >> 24)};
    // Exactly as long as the count says, so that reading further is caught.
    for (std::int32_t i = 0; count >= 1 && count <= 10 && i < count; ++i)
        AppendRecord(step.vecPayload, HostText());
}

void MakeRecords(SoakStep& step) {
    const int records = Pick(5);
    for (int i = 0; i < records; ++i) {
        const int tickId = *rc::gen::elementOf(std::vector<int>{1, 2, 5, 7});
        step.vecRecords.push_back({tickId, Pick(1000), Pick(1000)});
    }
    // The count never exceeds the records present. With 3 records the rarer branch gives 0 to 3,
    // or one less, down to -1.
    step.nCount = Chance(80) ? records : Pick(records + 1) - (Chance(30) ? 1 : 0);
    step.bFlag1 = Chance(5);  // null records
    step.bFlag2 = Chance(20); // the applied vector already holds an element
}

} // namespace zisoak
