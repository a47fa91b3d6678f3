// The blurs' divisions by a constant through a multiplication, checked
// against the division over every sum they can meet.
#include <gtest/gtest.h>

#include <cstdint>

#include "divider.h"
#include "smoothing.h"

// Every window count of the box blur whose sums fit 16 bits: a 16-bit
// multiplier is found for every count up to 185, and where one is found it
// gives every quotient of 0 .. 255 d.
TEST(Dividers, SixteenBitMultipliersGiveEveryQuotient) {
    for (uint32_t d = 2; d <= 257; ++d) {
        Divider16 div;
        const bool found = div.Find(d);
        if (d <= 185) { EXPECT_TRUE(found) << d; }
        if (!found) continue;
        for (uint32_t s = 0; s <= 255 * d; ++s) ASSERT_EQ(div(s), s / d) << d << " " << s;
    }
    EXPECT_FALSE(Divider16().Find(258));  // 258 x 255 does not fit 16 bits
}

// The float reciprocals of the divisors up to 400 and of the kernel sums of
// radii and roughnesses across the effect's range, over every sum of
// 0 .. 255 d; the 27-bit multiply and shift over the same sums.
TEST(Dividers, FloatReciprocalsAndWideMultipliersGiveEveryQuotient) {
    std::vector<uint32_t> divisors;
    for (uint32_t d = 1; d <= 400; ++d) divisors.push_back(d);
    for (auto [r, g] : {std::pair{8, 50}, {30, 45}, {60, 100}, {100, 1}, {127, 70}, {250, 100}})
        divisors.push_back(static_cast<uint32_t>(BuildGaussKernel(r, g)));
    int found = 0;
    for (uint32_t d : divisors) {
        Divider div(d);
        const bool exact = div.FindReciprocal(d);
        found += exact;
        for (uint32_t s = 0; s <= 255 * d; ++s) {
            ASSERT_EQ(div(s), s / d) << d << " " << s;
            if (exact) { ASSERT_EQ(div.ByReciprocal(s), s / d) << d << " " << s; }
        }
    }
    EXPECT_GE(found, 400);
}
