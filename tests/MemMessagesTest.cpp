// The service-wide messages' payloads as the in-memory service makes them: byte by byte, in
// the layout the service sends (written out here, apart from the library's constants).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "memservice/MemMessages.h"

namespace {

TEST(MemMessagesTest, PayloadsAreLaidOutByteByByte) {
    EXPECT_EQ(zimem::RenewByAttributePayload(-2), (std::vector<unsigned char>{0xFE, 0xFF}));
    EXPECT_EQ(zimem::RenewByAttributePayload(0x0102), (std::vector<unsigned char>{0x02, 0x01}));

    struct Case {
        std::vector<std::string> texts;
        std::size_t record;   // the record looked at
        std::string expected; // its 19 bytes, zeros included
    };
    const std::string full(19, 'Z');
    const Case cases[] = {
        {{"2330"}, 0, std::string("2330") + std::string(15, '\0')},
        {{"A", "BB"}, 1, std::string("BB") + std::string(17, '\0')},
        {{full + "TAIL"}, 0, full},
        {{"0001   "}, 0, std::string("0001   ") + std::string(12, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.back());
        const std::vector<unsigned char> payload = zimem::RenewListedPayload(c.texts);
        ASSERT_EQ(payload.size(), 4 + 19 * c.texts.size());
        EXPECT_EQ(payload[0], c.texts.size());
        EXPECT_EQ(payload[1] | payload[2] | payload[3], 0);
        const std::string record(payload.begin() + 4 + 19 * c.record,
                                 payload.begin() + 4 + 19 * (c.record + 1));
        EXPECT_EQ(record, c.expected);
    }
    EXPECT_EQ(zimem::RenewListedPayload({}), std::vector<unsigned char>(4, 0));
}

} // namespace
