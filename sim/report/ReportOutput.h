// A session's report written out: as text for people, wrapped to a terminal's width or in
// the plain layout, and as JSON with the same figures. Free functions only; they hold no
// state.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "sim/session/SimReport.h"

namespace zisim {

// `width`: the terminal's columns to wrap long lines at, or 0 for the plain layout.
std::string ReportText(const SimReport& report, int width = 0);
nlohmann::ordered_json ReportJson(const SimReport& report);

} // namespace zisim
