// Text for a terminal of a given width: the terminal's width, long report lines wrapped, and
// tables fitted. A width of 0 means no terminal: the plain layout, unchanged, for logs and
// pipes, so that scripts that read the output see the same lines whatever runs them.
#pragma once

#include <string>
#include <vector>

namespace zisim {

// The columns of the terminal on `fd`, or 0 when `fd` is not a terminal.
int TerminalColumns(int fd);

// Breaks every line longer than `width` at blanks; its continuation lines are indented to
// where the line's text starts after its label (a run of two or more blanks), so that a
// report's second column stays a column.
std::string WrapLines(const std::string& text, int width);

// A table with its columns right-aligned under their headers. With width 0, or room enough,
// each header takes one line and columns are `gap` apart; on a narrower terminal the headers
// break into words over several lines and the gap narrows to one.
std::string FitTable(const std::vector<std::string>& headers,
                     const std::vector<std::vector<std::string>>& rows, int width, int gap = 2);

// Text's width on a terminal: UTF-8 characters, not bytes.
int TextColumns(const std::string& text);

} // namespace zisim
