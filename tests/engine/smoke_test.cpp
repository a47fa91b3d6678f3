/*
 * Checks that the engine tests build, and that FindCataloguePosition(43) returns 2.
 */
#include <gtest/gtest.h>
#include "catalogue.h"
TEST(Smoke, Builds) { EXPECT_EQ(FindCataloguePosition(43), 2); }
