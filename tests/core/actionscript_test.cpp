// Action scripts: the 16-byte records, whole records only and at most
// 16384, the events playback leaves out, and offsets for mouse records only.
#include <gtest/gtest.h>

#include <limits>

#include "actionscript.h"

// Three records make 3 x 16 = 48 bytes; the int32 extremes and a negative time check that each
// field comes back as the same signed 32-bit value.
TEST(ActionScript, RecordsReadAsWritten) {
    const std::vector<ActionEvent> events = {
        {actionmsg::MouseMove, 10, -3, 1000},
        {actionmsg::LButtonDown, 0x7FFFFFFF, std::numeric_limits<int32_t>::min(), -1},
        {actionmsg::KeyDown, 0x41, 0x02000000 | 'A', 1040},
    };
    const std::vector<uint8_t> bytes = SerializeActionScript(events);
    ASSERT_EQ(bytes.size(), 48u);
    // Little-endian: the first record's message, then its x.
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(bytes[4], 10);
    // The second field, -3, is stored as 0xFFFFFFFD low byte first, so byte 8 is 0xFD and byte 11
    // is 0xFF.
    EXPECT_EQ(bytes[8], 0xFD);
    EXPECT_EQ(bytes[11], 0xFF);
    const std::vector<ActionEvent> back = ParseActionScript(bytes);
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].message, events[i].message);
        EXPECT_EQ(back[i].paramL, events[i].paramL);
        EXPECT_EQ(back[i].paramH, events[i].paramH);
        EXPECT_EQ(back[i].time, events[i].time);
    }
}

// The record count is the length divided by 16, rounded down and capped at 16384; the played count
// is that minus 4, never below 0. For example, 167 bytes give 10 records and 6 played, and 80
// bytes give 5 and 1.
TEST(ActionScript, FileLengthsAndPlayedCounts) {
    struct Case {
        size_t bytes, records, played;
    };
    const Case cases[] = {
        {0, 0, 0},     {15, 0, 0},    {16, 1, 0},    {64, 4, 0},         {80, 5, 1},
        {160, 10, 6},  {167, 10, 6},  {16384 * 16, 16384, 16380},        {16385 * 16 + 3, 16384, 16380},
    };
    for (const Case& c : cases) {
        // Every byte is 0x11, since only the length matters here.
        const std::vector<uint8_t> bytes(c.bytes, 0x11);
        const std::vector<ActionEvent> events = ParseActionScript(bytes);
        EXPECT_EQ(events.size(), c.records) << c.bytes;
        EXPECT_EQ(PlayableActionCount(events.size()), c.played) << c.bytes;
    }
}

// Only mouse records move; the key records and the non-input record keep their values. Near the
// int32 limits the sums stop at the limit: max - 1 + 100 stays max, and min + 1 - 10 stays min.
TEST(ActionScript, OffsetsMoveMouseRecordsOnly) {
    std::vector<ActionEvent> events = {
        {actionmsg::MouseMove, 1, 2, 0},   {actionmsg::MButtonDblClk, 3, 4, 0},
        {actionmsg::KeyDown, 0x41, 5, 0},  {actionmsg::KeyUp, 0x41, 6, 0},
        {0x0111, 7, 8, 0},  // not an input message
        {actionmsg::RButtonUp, std::numeric_limits<int32_t>::max() - 1, std::numeric_limits<int32_t>::min() + 1, 0},
    };
    // The first record becomes 1 + 100 = 101 and 2 - 10 = -8.
    OffsetMouseEvents(events, 100, -10);
    EXPECT_EQ(events[0].paramL, 101);
    EXPECT_EQ(events[0].paramH, -8);
    EXPECT_EQ(events[1].paramL, 103);
    EXPECT_EQ(events[2].paramL, 0x41);
    EXPECT_EQ(events[2].paramH, 5);
    EXPECT_EQ(events[3].paramH, 6);
    EXPECT_EQ(events[4].paramL, 7);
    EXPECT_EQ(events[5].paramL, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(events[5].paramH, std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(IsMouseMessage(actionmsg::LButtonDown));
    EXPECT_FALSE(IsMouseMessage(0x0111));
    EXPECT_TRUE(IsKeyMessage(actionmsg::KeyUp));
}
