// The host's session (HostSession.inc) as built against the classes and against the shim,
// and the shim's own cases; declared in types that both builds share.
#pragma once

#include <string>
#include <vector>

#include "memservice/MemService.h"
#include "tests/shim/ShimFailure.h"

namespace shimtest {

// The session's lines, through the library's own classes.
std::vector<std::string> RunThroughClasses(zimem::CMemService& service, bool callBacks);
// The same session's lines, through the shim; its failures throw ShimFailure.
std::vector<std::string> RunThroughShim(zimem::CMemService& service, bool callBacks);

// The README's host example through the shim: the price text and the tick text it shows.
std::vector<std::string> ShowSymbolThroughShim(zimem::CMemService& service);

// A price text through the shim with a host format helper that throws from FormatPrice.
std::string PriceTextWithThrowingHelper(zimem::CMemService& service, const char* symbol);

} // namespace shimtest
