/*
 * Types digits into a shown phone section and checks which numbers it refuses and which it merely
 * marks, then at which widths its two inputs stand side by side.
 */
#include "views/suppliers/widgets/supplier_phone_section.h"

#include "core/widgets/my_text_field.h"
#include "core/widgets/phone_input_separated.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Digits go in as key events, so the field's own input handling takes part; an empty string sends
// no key.
void type(PhoneInputSeparated *input, const QString &digits)
{
    input->field()->setFocus();
    QTest::keyClicks(input->field(), digits);
}

} // namespace

TEST(SupplierPhoneSectionTest, RequiredAndOptionalFirstPhone)
{
    struct Case {
        bool required;
        QString first, second;
        bool refused;
        bool secondMarked;
    };
    const QList<Case> cases{
        {true, "", "", true, false},
        {true, "123456", "", true, false},
        {true, "0599123456", "", false, false},
        {false, "", "", false, false},
        {false, "", "123456", false, true},
    };
    for (const Case &c : cases) {
        SupplierPhoneSection section(c.required);
        section.resize(900, 200);
        section.show();
        type(section.firstPhone(), c.first);
        type(section.secondPhone(), c.second);
        EXPECT_EQ(section.validate().has_value(), c.refused) << c.first.toStdString();
        // validity() is optional, so an input without a verdict does not count as marked. In the
        // last case "123456" marks the second input, yet validate() still returns nothing.
        EXPECT_EQ(section.secondPhone()->validity() == std::optional<bool>(false), c.secondMarked);
    }
}

TEST(SupplierPhoneSectionTest, SideBySideOnlyOnDesktopWindows)
{
    SupplierPhoneSection narrow;
    narrow.resize(800, 200);
    narrow.show();
    EXPECT_FALSE(narrow.isSideBySide());
    SupplierPhoneSection wide;
    wide.resize(1300, 200);
    wide.show();
    EXPECT_TRUE(wide.isSideBySide());
}
