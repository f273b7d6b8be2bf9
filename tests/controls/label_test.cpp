// Labels show their caption as written: an entry's day or date, a folder's name or a hint that looks like
// markup is never taken for formatting.
#include "controls/label.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QFontMetrics>
#include <QImage>
#include <QWidget>

namespace {

const QString kMarkup = QStringLiteral("<b>bold &amp; wide");

// Laid out as plain text the caption is as wide as its characters; taken for markup it would lose "<b>"
// and "amp;" and be narrower, and a screen reader would hear "bold & wide".
TEST(LabelTest, CaptionThatLooksLikeMarkupIsShownAsWritten) {
    QWidget parent;
    QLabel* label = controls::makeLabel(&parent, "labelDay", kMarkup, QRect(0, 0, 400, 40), Qt::AlignLeft);
    const QFontMetrics metrics(label->font());
    // A pixel either way for the rounding of the text's bounds.
    EXPECT_NEAR(label->sizeHint().width(), metrics.horizontalAdvance(kMarkup), 2);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), kMarkup);

    // A caption set later, as showing an entry sets the day and the date, is plain too.
    label->setText(QStringLiteral("<i>x</i>"));
    EXPECT_NEAR(label->sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("<i>x</i>")), 2);
}

}  // namespace
