// The freestanding standard headers of include/ against the real ones: the MSVC-ABI build
// runs these on include/ and Runtime.cpp, the MinGW build on libstdc++ and its C library,
// and the two must print the same lines. What differs between libraries (a vector's
// capacity, the magnitude of a comparison's result) is not printed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "Host.h"
#include "HostCheck.h"

namespace {

// Shared by all the checks below; HostMain turns it into the last line and the exit status.
CChecks checks;

// Counts the objects alive, so that every one the vector makes is seen to end.
struct CItem {
    static int alive;

    CItem() : value(0) { ++alive; }
    explicit CItem(int made) : value(made) { ++alive; }
    CItem(const CItem& other) : value(other.value) { ++alive; }
    // The -1 left behind tells a move from a copy. With noexcept a growing vector may move its
    // items instead of copying them.
    CItem(CItem&& other) noexcept : value(other.value) {
        other.value = -1;
        ++alive;
    }
    // Assignment neither begins nor ends an object, so the count stays. The defaulted move
    // assignment copies the number and leaves no -1.
    CItem& operator=(const CItem&) = default;
    CItem& operator=(CItem&&) = default;
    ~CItem() { --alive; }

    int value;
};
int CItem::alive = 0;

void Print(const char* what, const std::vector<CItem>& items) {
    HostPrintf("%s:", what);
    for (const CItem& item : items)
        HostPrintf(" %d", item.value);
    HostPrintf(" (%u)\n", static_cast<unsigned int>(items.size()));
    // Capacity is checked here but kept out of the printed line.
    checks.That(items.size() <= items.capacity(), "size within capacity");
}

void Vectors() {
    {
        std::vector<CItem> items;
        checks.That(items.empty() && items.begin() == items.end(), "a new vector is empty");
        for (int i = 1; i <= 5; ++i)
            items.push_back(CItem(i));
        // Its own first element, pushed while it grows.
        for (int i = 0; i < 20; ++i)
            items.push_back(items[0]);
        // 5 + 20 pushes. The later 20 pass a reference into the vector's own storage: a push that
        // ended the old items before copying its argument would read a dead one. The next check
        // sees that the 1 came through.
        checks.Equal(static_cast<int>(items.size()), 25, "size after 25 pushes");
        checks.Equal(items.back().value, 1, "the last of the pushed first elements");
        items.resize(5);
        Print("pushed", items);

        std::vector<CItem> copy(items);
        // From here the copy must print 10 2 3 4 5 6, while the original still begins with 1.
        copy[0].value = 10;
        copy.push_back(CItem(6));
        checks.Equal(items[0].value, 1, "a copy is its own");
        Print("copy", copy);
        // Assigns five items over six, so the sixth has to be ended as well; the count at the end
        // would show it.
        copy = items;
        Print("assigned", copy);

        // Two 9s are added and one is popped, which leaves 1 2 3 4 5 9: six items.
        items.resize(7, CItem(9));
        items.pop_back();
        Print("resized and popped", items);
        checks.That(items.data() == &items.front() && items.end() - items.begin() == 6,
                    "data, front, begin and end");

        std::vector<CItem> moved(std::move(items));
        checks.That(items.empty(), "a vector moved from is empty");
        Print("moved", moved);
        moved.reserve(100);
        checks.That(moved.capacity() >= 100 && moved.size() == 6, "reserve keeps the items");
        Print("reserved", moved);
        moved.clear();
        checks.That(moved.empty(), "clear empties");

        std::vector<int> numbers;
        // New ints must be zero, not leftover memory: the line reads 0 0 0 4.
        numbers.resize(3);
        numbers.push_back(4);
        HostPrintf("numbers: %d %d %d %d\n", numbers[0], numbers[1], numbers[2], numbers[3]);
    }
    // Checked outside the block, when its vectors are gone. Above 0 an item was never ended; below
    // 0 one was ended twice.
    checks.Equal(CItem::alive, 0, "items alive after the vectors");
}

void Utilities() {
    int one = 1;
    int two = 2;
    std::swap(one, two);
    std::pair<int, const char*> pair = std::make_pair(3, "three");
    std::pair<int, const char*> empty;
    CItem from(8);
    CItem to(std::move(from));
    // Prints 2 1, then 3 three, 0, and 8 from -1.
    HostPrintf("swap: %d %d; pair: %d %s, empty %d; moved: %d from %d\n", one, two, pair.first,
               pair.second, empty.first, to.value, from.value);
    checks.That(empty.second == nullptr, "a pair's members are value-initialized");
}

int Sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

void Memory() {
    char text[16] = "abcdefgh";
    // The ranges overlap with the target higher, so the copy must act as if it ran from the back:
    // "ababcdef". A plain front-to-back copy would give "abababab".
    std::memmove(text + 2, text, 6);
    HostPrintf("memmove forward: %s\n", text);
    // The overlap the other way round, giving "abcdefef"; the memset then makes it "abcdzzef",
    // still 8 long.
    std::memmove(text, text + 2, 6);
    HostPrintf("memmove back: %s\n", text);
    std::memset(text + 4, 'z', 2);
    HostPrintf("memset: %s, strlen %u\n", text, static_cast<unsigned int>(std::strlen(text)));
    // Searches all 16 bytes, as memchr does not stop at a zero; the first z is at 4.
    const char* found = static_cast<const char*>(std::memchr(text, 'z', sizeof text));
    HostPrintf("memchr: %d, none %d\n", static_cast<int>(found - text),
               std::memchr(text, 'q', 8) == nullptr);
    // The bytes 0xff and 0xe0 must compare as unsigned, above any letter: the signs are -1 0 1 and
    // 1 0 -1. Signed chars would turn the last of each around.
    HostPrintf("memcmp: %d %d %d; strcmp: %d %d %d\n", Sign(std::memcmp("ab", "ac", 2)),
               Sign(std::memcmp("ab", "ab", 2)), Sign(std::memcmp("\xff", "a", 1)),
               Sign(std::strcmp("abc", "ab")), Sign(std::strcmp("", "")),
               Sign(std::strcmp("a", "\xe0")));

    int* numbers = new (std::nothrow) int[4]();
    checks.That(numbers && numbers[3] == 0, "new (nothrow) int[4]()");
    delete[] numbers;
    // Raw bytes aligned for a CItem. They are not from the heap, so the item is ended by calling
    // its destructor, not by delete.
    alignas(CItem) unsigned char room[sizeof(CItem)];
    CItem* placed = new (room) CItem(5);
    checks.That(static_cast<void*>(placed) == room && placed->value == 5, "placement new");
    placed->~CItem();

    struct CLaidOut {
        char first;
        std::int32_t second;
    };
    // Sizes that follow the pointer are printed as words, so the line does not depend on the
    // pointer's width.
    HostPrintf("offsetof %u; int64 %u, size_t %s, ptrdiff_t %s\n",
               static_cast<unsigned int>(offsetof(CLaidOut, second)),
               static_cast<unsigned int>(sizeof(std::int64_t)),
               sizeof(std::size_t) == sizeof(void*) ? "pointer-wide" : "other",
               sizeof(std::ptrdiff_t) == sizeof(void*) ? "pointer-wide" : "other");
    std::nullptr_t none = nullptr;
    checks.That(static_cast<void*>(none) == nullptr, "nullptr_t");
}

} // namespace

int HostMain() {
    Vectors();
    Utilities();
    Memory();
    HostPrintf("%s\n", checks.Status() == 0 ? "PASS" : "FAIL");
    return checks.Status();
}
