/*
 * Checks that a PropertyBag finds names in any case, returns the caller's default for a missing
 * name, and stores only values that differ from the default passed when writing.
 */
#include "PropertyBag.h"

#include <gtest/gtest.h>

TEST(PropertyBag, NamesMatchWithoutRegardToCase) {
    const PropertyBag bag{{"max", 249}, {"TickMarks", false}};
    EXPECT_EQ(bag.ReadProperty("Max", 100).toInt(), 249);
    EXPECT_EQ(bag.ReadProperty("MAX", 100).toInt(), 249);
    EXPECT_EQ(bag.Names(), (QStringList{"max", "TickMarks"}));
    EXPECT_FALSE(bag.ReadProperty("tickMARKS", true).toBool());
}

TEST(PropertyBag, MissingNameGivesTheDefault) {
    const PropertyBag bag{{"max", 249}};
    EXPECT_EQ(bag.Names(), QStringList{"max"});
    EXPECT_EQ(bag.ReadProperty("Value", 7).toInt(), 7);
}

TEST(PropertyBag, ValueEqualToItsDefaultIsNotWritten) {
    PropertyBag bag;
    bag.WriteProperty("Max", 100, 100);
    EXPECT_TRUE(bag.Names().isEmpty());
    bag.WriteProperty("Max", 249, 100);
    EXPECT_EQ(bag.ReadProperty("max", 100).toInt(), 249);
}

// Removal matters because a skipped write would leave the old 249 in the bag, and the next read
// would return it instead of 100.
TEST(PropertyBag, WritingTheDefaultOverAnOlderValueRemovesIt) {
    PropertyBag bag{{"max", 249}, {"value", 120}};
    bag.WriteProperty("Max", 100, 100);
    EXPECT_EQ(bag.ReadProperty("Max", 100).toInt(), 100);
    EXPECT_EQ(bag.Names(), QStringList{"value"});
}

// Writing "Max" updates the "max" entry where it stands; only a name not yet present, here
// "Value", is added at the end.
TEST(PropertyBag, RewritingKeepsTheFirstSpellingAndPlace) {
    PropertyBag bag{{"max", 249}, {"_ExtentX", 5874}};
    bag.WriteProperty("Max", 7, 100);
    bag.WriteProperty("Value", 3, 0);
    EXPECT_EQ(bag.Names(), (QStringList{"max", "_ExtentX", "Value"}));
    EXPECT_EQ(bag.ReadProperty("MAX", 100).toInt(), 7);
}

// The two fives have different types, so a comparison that also looked at the type would store the
// default.
TEST(PropertyBag, NumbersOfDifferentWidthsCompareByValue) {
    PropertyBag bag;
    bag.WriteProperty("TickMarkCnt", QVariant::fromValue(qint16(5)), 5);
    EXPECT_TRUE(bag.Names().isEmpty());
}
