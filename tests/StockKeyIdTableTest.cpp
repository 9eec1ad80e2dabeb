// CIdTable, a stock key's tick and K-line subscriptions: it finds an id's object whether the
// ids lie side by side (found in one step) or apart (found by binary search), at the ends of
// the int range too, and walks in ascending id whatever the order of subscription; its
// Lookup, read once for a notification's run of lookups, answers each one as Find does.
#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stockkey/IdTable.h"

namespace {

struct Object {};

// An object of its own for every id, so that a lookup that confuses two ids is seen.
Object* ObjectOf(int id) {
    static std::map<int, Object> objects;
    return &objects[id];
}

struct Case {
    const char* name;
    std::vector<int> ids;    // subscribed in this order
    std::vector<int> absent; // asked for, never subscribed
};

TEST(StockKeyIdTableTest, FindsEveryIdAndNoOther) {
    const Case cases[] = {
        {"empty", {}, {0, 1, -1}},
        {"one", {5}, {4, 6, INT_MIN, INT_MAX}},
        {"side by side", {1, 2, 3, 4}, {0, 5, -1, INT_MIN}},
        {"side by side, subscribed backwards", {4, 3, 2, 1}, {0, 5}},
        {"a gap", {1, 2, 4, 5}, {3, 0, 6}},
        {"apart", {100, 1, 7, 30}, {2, 8, 99, 101, 31}},
        {"negative and zero", {-3, 0, -1, -2}, {-4, 1}},
        {"the ends of int", {INT_MAX, INT_MIN, 0}, {INT_MIN + 1, INT_MAX - 1, 1, -1}},
        {"side by side at the top", {INT_MAX - 1, INT_MAX}, {INT_MAX - 2, INT_MIN}},
        {"side by side at the bottom", {INT_MIN + 1, INT_MIN}, {INT_MIN + 2, INT_MAX}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CIdTable<Object> table;
        for (int id : test.ids) {
            table.MakeRoom();
            EXPECT_TRUE(table.Insert(id, ObjectOf(id))) << id;
        }
        const CIdTable<Object>::Lookup lookup(table);
        for (int id : test.ids) {
            EXPECT_EQ(table.Find(id), ObjectOf(id)) << id;
            EXPECT_EQ(lookup.Find(id), ObjectOf(id)) << id;
        }
        for (int id : test.absent) {
            EXPECT_EQ(table.Find(id), nullptr) << id;
            EXPECT_EQ(lookup.Find(id), nullptr) << id;
        }
        // The walk goes in ascending id.
        const std::set<int> sorted(test.ids.begin(), test.ids.end());
        std::vector<int> walked;
        for (const auto& entry : table)
            walked.push_back(entry.first);
        EXPECT_EQ(walked, std::vector<int>(sorted.begin(), sorted.end()));
    }
}

TEST(StockKeyIdTableTest, KeepsTheFirstObjectAndErasesOne) {
    CIdTable<Object> table;
    Object first;
    Object second;
    for (int id : {1, 2, 3}) {
        table.MakeRoom();
        table.Insert(id, id == 2 ? &first : ObjectOf(id));
    }
    table.MakeRoom();
    EXPECT_FALSE(table.Insert(2, &second)); // the entry keeps its own object
    EXPECT_EQ(table.Find(2), &first);
    EXPECT_EQ(table.Erase(2), &first);
    EXPECT_EQ(table.Erase(2), nullptr);
    // 1 and 3 are no longer side by side: both still found, 2 not.
    EXPECT_EQ(table.Find(1), ObjectOf(1));
    EXPECT_EQ(table.Find(3), ObjectOf(3));
    EXPECT_EQ(table.Find(2), nullptr);
    EXPECT_EQ(table.size(), 2u);
}

} // namespace
