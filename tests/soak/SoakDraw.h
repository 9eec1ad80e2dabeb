// The soak's random choices, drawn inside a RapidCheck generator: numbers, the market's
// texts, managers and stock keys to name, and the payloads and records of notifications.
// Each shrinks towards its first choice, so that a shrunk step keeps only what it needs.
#pragma once

#include <string>

#include "tests/soak/SoakStep.h"

namespace zisoak {

// A number in [0, count).
int Pick(int count);
// True `percent` times in a hundred; shrinks towards false.
bool Chance(int percent);
// Mostly the first few host texts, so that steps keep meeting the same symbols.
std::string HostText();
std::string SecondText();
std::string SymbolId();
// Up to six host texts, comma-separated.
std::string List();
// A manager slot, mostly the first.
int Slot();
KeyRef Key();
// DoZQSDataNotify's message and payload.
void MakePayload(SoakStep& step);
// The records of a tick notification, their count, and how the applied vector starts.
void MakeRecords(SoakStep& step);

} // namespace zisoak
