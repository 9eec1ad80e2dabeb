// CString's searching, substrings, trimming and formatting with any positions and lengths,
// each compared with the same operation written over std::string.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzInput.h"
#include "platform/String.h"

namespace {

void Expect(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "CString: %s\n", what);
        std::abort();
    }
}

// Compares by length rather than up to a zero byte, so embedded zeros count, and also requires the
// terminator right after the last character.
bool Same(const CString& text, const std::string& expected) {
    return text.GetLength() == static_cast<int>(expected.size()) &&
           std::string(text.GetString(), static_cast<std::size_t>(text.GetLength())) == expected &&
           text.GetString()[text.GetLength()] == '\0';
}

// A start equal to the length gives -1 here, while FindText accepts it.
int FindChar(const std::string& text, char ch, int start) {
    if (start < 0 || start >= static_cast<int>(text.size()))
        return -1;
    const std::size_t found = text.find(ch, static_cast<std::size_t>(start));
    return found == std::string::npos ? -1 : static_cast<int>(found);
}

// The wanted text is cut at its first zero byte because Find receives it as a C string. An empty
// needle is found where the search starts: in "abc" from 3 the answer is 3.
int FindText(const std::string& text, const std::string& wanted, int start) {
    if (start < 0 || start > static_cast<int>(text.size()))
        return -1;
    const std::string needle = wanted.substr(0, wanted.find('\0'));
    const std::size_t found = text.find(needle, static_cast<std::size_t>(start));
    return found == std::string::npos ? -1 : static_cast<int>(found);
}

// A negative first becomes 0 without shortening the count: "hello" with (-2, 3) gives "hel", and
// (3, 10) gives "lo". The subtraction length - from cannot overflow, and no sum of first and count
// is formed.
std::string Mid(const std::string& text, int first, int count) {
    const long long length = static_cast<long long>(text.size());
    long long from = first < 0 ? 0 : first;
    if (count < 0 || from >= length)
        return std::string();
    const long long taken = count > length - from ? length - from : count;
    return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(taken));
}

// Strips the six ASCII white space characters; a zero byte is not among them and stops the
// trimming.
std::string TrimRight(std::string text) {
    while (!text.empty() && std::string(" \t\n\r\v\f").find(text.back()) != std::string::npos)
        text.pop_back();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    // The model that text is checked against. Each operation that changes one must change the
    // other in the same way, or later passes compare different contents.
    std::string reference = input.Text(64, 0xFF);
    CString text(reference.data(), static_cast<int>(reference.size()));
    Expect(Same(text, reference), "construction");
    while (!input.Empty()) {
        const int length = static_cast<int>(reference.size());
        switch (input.Byte() % 12) {
        case 0: {
            const char ch = static_cast<char>(input.Byte());
            const int start = input.Offset(length);
            Expect(text.Find(ch, start) == FindChar(reference, ch, start), "Find(char)");
            break;
        }
        case 1: {
            const std::string wanted = input.Text(8, 0xFF);
            const int start = input.Offset(length);
            Expect(text.Find(wanted.c_str(), start) == FindText(reference, wanted, start),
                   "Find(text)");
            break;
        }
        case 2: {
            const char ch = static_cast<char>(input.Byte());
            // Searches the whole length, so a match beyond an embedded zero byte counts.
            const std::size_t found = reference.rfind(ch);
            Expect(text.ReverseFind(ch) ==
                       (found == std::string::npos ? -1 : static_cast<int>(found)),
                   "ReverseFind");
            break;
        }
        case 3: {
            const int first = input.Offset(length);
            const int count = input.Offset(length);
            Expect(Same(text.Mid(first, count), Mid(reference, first, count)), "Mid(first, count)");
            break;
        }
        case 4: {
            const int first = input.Offset(length);
            // The full length serves as the count, since Mid caps it at what is left after first.
            Expect(Same(text.Mid(first), Mid(reference, first, length)), "Mid(first)");
            break;
        }
        case 5: {
            const int count = input.Offset(length);
            Expect(Same(text.Left(count), Mid(reference, 0, count)), "Left");
            break;
        }
        case 6:
            text.TrimRight();
            reference = TrimRight(reference);
            Expect(Same(text, reference), "TrimRight");
            break;
        case 7: {
            // The text formatted into itself, as far as its first zero byte.
            const int precision = input.Offset(length);
            // The arguments point into the buffer that Format replaces, so the result must be
            // complete before the old text is overwritten or freed. With "abc" and precision 2 the
            // outcome is "ab|abc".
            text.Format("%.*s|%s", precision, text.GetString(), text.GetString());
            const std::string plain = reference.substr(0, reference.find('\0'));
            // printf treats a negative precision as if none were given, so the whole text up to
            // its zero byte is printed.
            const std::string cut =
                precision < 0 ? plain : plain.substr(0, static_cast<std::size_t>(precision));
            reference = cut + "|" + plain;
            Expect(Same(text, reference), "Format of itself");
            break;
        }
        case 8: {
            // The remainder keeps the width between -4095 and 4095, so the number always fits in
            // expected. A negative width aligns left: -5 with 42 gives "42" and three spaces.
            const int width = input.Offset(length) % 4096;
            const int value = input.Int();
            text.Format("%*d", width, value);
            char expected[8192];
            std::snprintf(expected, sizeof expected, "%*d", width, value);
            reference = expected;
            Expect(Same(text, reference), "Format of a number");
            break;
        }
        case 9: {
            const std::string more = input.Text(40, 0xFF);
            // Built with an explicit length, so zero bytes in the added text are appended too.
            text += CString(more.data(), static_cast<int>(more.size()));
            reference += more;
            Expect(Same(text, reference), "append");
            break;
        }
        case 10: {
            CString copy(text);
            CString moved(static_cast<CString&&>(copy));
            // The source of the move must end up empty, while text, from which copy was made, must
            // still equal the reference after the assignments below.
            Expect(Same(moved, reference) && copy.IsEmpty(), "copy and move");
            text = moved;
            CString& same = text;
            // Assigns text to itself through a reference; the content must survive, even if
            // assignment releases the old buffer.
            text = same;
            Expect(Same(text, reference), "assignment");
            break;
        }
        default: {
            const std::string other = input.Text(20, 0xFF);
            const CString theirs(other.data(), static_cast<int>(other.size()));
            const int order = text.Compare(theirs);
            const int expected = reference.compare(other);
            // Only the signs are compared, as the size of a nonzero result carries no meaning. The
            // reference orders by unsigned bytes over the full lengths, zero bytes included.
            Expect((order < 0) == (expected < 0) && (order > 0) == (expected > 0), "Compare");
            break;
        }
        }
        // Formatting the text into itself can take n characters to 2n + 1, so repeated passes
        // would grow it exponentially. Both sides are emptied together to stay equal.
        if (reference.size() > 4096) {
            reference.clear();
            text.Empty();
        }
    }
    return 0;
}
