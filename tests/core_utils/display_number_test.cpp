#include "core/utils/display_number.h"

#include <gtest/gtest.h>

// A record with no number of its own is shown by its id's first eight characters; a number it was
// given is shown as it is.
TEST(DisplayNumber, AnIdIsShownShortAndANumberAsItIs)
{
    const struct {
        const char *text, *shown;
    } cases[] = {
        {"8f98c424-0d00-5088-8f8c-6635c03f138a", "8f98c424"},
        {" 982DBF84-A348-5E50-8AFA-E3634408DC32 ", "982dbf84"},
        {"37cfd4f0f1ec52b0981186ef68912345", "37cfd4f0"},
        {"INV-2026-0042", "INV-2026-0042"},
        {"1042", "1042"},
        {"", ""},
        {"8f98c424-0d00", "8f98c424-0d00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DisplayNumber::of(QString::fromLatin1(c.text)).toStdString(), c.shown) << c.text;
}
