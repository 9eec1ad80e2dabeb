/*
 * Breaks long report lines and fits tables to a given number of columns, keeping no state between
 * calls. WrapLines takes the text line by line and has an over-long line broken at blanks with a
 * hanging indent. FitTable first measures how narrow the columns can go, then either lays out one
 * table or splits the columns into several stacked ones, drawn by the same routine. Widths are
 * counted in characters through TextColumns, so that multi-byte text still lines up.
 */
#include "sim/report/TextLayout.h"

#include <algorithm>
#include <sstream>

#include <sys/ioctl.h>
#include <unistd.h>

namespace zisim {

namespace {

// Used when a terminal reports no size, since 0 would select the plain layout meant for pipes.
const int kFallbackColumns = 80;

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Where a line's second column starts: after its first run of two or more blanks that
// follows text, or after its leading blanks and two more.
std::size_t ContinuationIndent(const std::string& line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos)
        return 0;
    // The search starts past the leading blanks, so an indented line's margin is not taken for the
    // gap between columns: "  Name:  alpha" gives 9, where "alpha" starts.
    const std::size_t run = line.find("  ", start);
    if (run != std::string::npos) {
        const std::size_t after = line.find_first_not_of(' ', run);
        if (after != std::string::npos)
            return after;
    }
    return start + 2;
}

// "Name:  alpha beta" at width 14 breaks before "beta", because 13 columns are taken and 4 more
// pass 14; it continues with 7 blanks and "beta". A word wider than the width is not split and
// overruns.
std::string WrapLine(const std::string& line, int width) {
    if (TextColumns(line) <= width)
        return line + "\n";
    std::size_t indent = ContinuationIndent(line);
    // A deep indent would leave the continuation lines too little room for text.
    if (static_cast<int>(indent) > width / 2)
        indent = 2;
    std::string out;
    std::string current;
    std::size_t begin = 0;
    // Words are broken off the line as they come, keeping the line's own leading blanks.
    while (begin < line.size()) {
        std::size_t end = line.find(' ', begin);
        if (end == std::string::npos)
            end = line.size();
        const std::string word = line.substr(begin, end - begin);
        // Blanks stay with the word before them, so runs that align columns survive unless the
        // line breaks there.
        std::size_t next = line.find_first_not_of(' ', end);
        const std::string blanks =
            line.substr(end, (next == std::string::npos ? line.size() : next) - end);
        // The line must already hold text: otherwise an over-long word right after the indent
        // would first push out a blank line.
        if (!current.empty() && current.find_first_not_of(' ') != std::string::npos &&
            TextColumns(current) + TextColumns(word) > width) {
            while (!current.empty() && current.back() == ' ')
                current.pop_back();
            out += current + "\n";
            current = std::string(indent, ' ');
        }
        current += word + blanks;
        begin = next == std::string::npos ? line.size() : next;
    }
    while (!current.empty() && current.back() == ' ')
        current.pop_back();
    return out + current + "\n";
}

// Fills lines greedily: "peak stock keys" at width 10 gives "peak stock" and "keys".
std::vector<std::string> HeaderLines(const std::string& header, int width) {
    std::vector<std::string> lines;
    for (const std::string& word : Words(header)) {
        if (!lines.empty() && TextColumns(lines.back()) + 1 + TextColumns(word) <= width)
            lines.back() += " " + word;
        else
            lines.push_back(word);
    }
    return lines;
}

std::string RightAligned(const std::string& text, int width) {
    // Text wider than the column gets no padding; a negative count would turn into a huge size in
    // the string constructor.
    const int pad = width - TextColumns(text);
    return std::string(pad > 0 ? pad : 0, ' ') + text;
}

} // namespace

int TerminalColumns(int fd) {
    if (!isatty(fd))
        return 0;
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return kFallbackColumns;
}

int TextColumns(const std::string& text) {
    int columns = 0;
    for (unsigned char c : text) {
        // UTF-8 continuation bytes have 10 as their top bits and are skipped, so the two bytes of
        // "µ" count as one column.
        if ((c & 0xC0) != 0x80)
            ++columns;
    }
    return columns;
}

std::string WrapLines(const std::string& text, int width) {
    if (width <= 0)
        return text;
    std::string out;
    std::istringstream in(text);
    // A last line without a newline gains one here.
    for (std::string line; std::getline(in, line);)
        out += WrapLine(line, width);
    return out;
}

namespace {

std::string OneTable(const std::vector<std::string>& headers,
                     const std::vector<std::vector<std::string>>& rows, int width, int gap);

// The table's columns in groups no wider than `width`, each group led by the first column.
std::vector<std::vector<std::size_t>> ColumnGroups(const std::vector<int>& columns, int width) {
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::size_t> group;
    int used = 0;
    for (std::size_t i = 1; i < columns.size(); ++i) {
        // A group closes only once it holds a column, so one too wide for the terminal still gets
        // a group and overruns. Widths 6, 5, 7 and 4 at width 15 give the groups 0,1 and 0,2 and
        // 0,3: after 12 columns there is no room for 1 + 7, and after 14 none for 1 + 4.
        if (!group.empty() && used + 1 + columns[i] > width) {
            groups.push_back(group);
            group.clear();
        }
        if (group.empty()) {
            group.push_back(0);
            used = columns[0];
        }
        group.push_back(i);
        used += 1 + columns[i];
    }
    if (!group.empty())
        groups.push_back(group);
    return groups;
}

} // namespace

std::string FitTable(const std::vector<std::string>& headers,
                     const std::vector<std::vector<std::string>>& rows, int width, int gap) {
    // The least a column can take is its longest header word or its widest cell, as cells are not
    // broken.
    std::vector<int> narrowest(headers.size(), 0);
    for (std::size_t i = 0; i < headers.size(); ++i) {
        for (const std::string& word : Words(headers[i]))
            narrowest[i] = std::max(narrowest[i], TextColumns(word));
        for (const auto& row : rows) {
            if (i < row.size())
                narrowest[i] = std::max(narrowest[i], TextColumns(row[i]));
        }
    }
    // Starts at -1 because the first column has no gap before it: widths 6, 5 and 7 need 20
    // columns.
    int total = -1;
    for (int column : narrowest)
        total += column + 1;
    // A lone column cannot be split: ColumnGroups starts at the second column and would return no
    // groups, losing the table.
    if (width <= 0 || total <= width || headers.size() < 2)
        return OneTable(headers, rows, width, gap);
    // Too wide even with headers broken: one table after another, side by side no more.
    std::string out;
    for (const auto& group : ColumnGroups(narrowest, width)) {
        std::vector<std::string> part;
        for (std::size_t i : group)
            part.push_back(headers[i]);
        std::vector<std::vector<std::string>> partRows;
        for (const auto& row : rows) {
            partRows.emplace_back();
            for (std::size_t i : group)
                partRows.back().push_back(i < row.size() ? row[i] : std::string());
        }
        out += (out.empty() ? "" : "\n") + OneTable(part, partRows, width, gap);
    }
    return out;
}

namespace {

std::string OneTable(const std::vector<std::string>& headers,
                     const std::vector<std::vector<std::string>>& rows, int width, int gap) {
    const std::size_t count = headers.size();
    std::vector<int> columns(count, 0);
    std::vector<int> values(count, 0);
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < count && i < row.size(); ++i)
            values[i] = std::max(values[i], TextColumns(row[i]));
    }
    int total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        columns[i] = std::max(values[i], TextColumns(headers[i]));
        total += columns[i] + (i ? gap : 0);
    }
    // Whole headers overrun, so a column shrinks to its widest value or header word: "peak stock
    // keys" over "1,200" goes from 15 columns to 5.
    if (width > 0 && total > width) {
        gap = 1;
        for (std::size_t i = 0; i < count; ++i) {
            columns[i] = values[i];
            for (const std::string& word : Words(headers[i]))
                columns[i] = std::max(columns[i], TextColumns(word));
        }
    }
    std::vector<std::vector<std::string>> headerLines(count);
    std::size_t depth = 1;
    for (std::size_t i = 0; i < count; ++i) {
        // A header that fits is kept as it is; HeaderLines would collapse its inner blanks and
        // return no line for an empty one.
        headerLines[i] = TextColumns(headers[i]) <= columns[i]
                             ? std::vector<std::string>{headers[i]}
                             : HeaderLines(headers[i], columns[i]);
        depth = std::max(depth, headerLines[i].size());
    }
    std::string out;
    auto emit = [&](const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t i = 0; i < count; ++i)
            line += std::string(i ? gap : 0, ' ') +
                    RightAligned(i < cells.size() ? cells[i] : std::string(), columns[i]);
        // Empty cells at the end of a row leave only padding, which is dropped.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    };
    for (std::size_t level = 0; level < depth; ++level) {
        std::vector<std::string> cells(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Headers sit on the line above the values: short ones on the lowest lines.
            const std::size_t offset = depth - headerLines[i].size();
            // With a depth of 3, a one-line header has offset 2 and so appears on the third line
            // only.
            if (level >= offset)
                cells[i] = headerLines[i][level - offset];
        }
        emit(cells);
    }
    for (const auto& row : rows)
        emit(row);
    return out;
}

} // namespace

} // namespace zisim
