#include "sample/ReferenceBox.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

QString ReferenceBox::widest()
{
    return QString(MaxLength, QLatin1Char('M'));
}

QLineEdit *ReferenceBox::make(QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("Reference"));
    box->setMaxLength(MaxLength);
    // A line edit keeps 2 pixels on each side of its text and one for the
    // cursor; the style adds its frame.
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    const QSize text(
        box->fontMetrics().horizontalAdvance(widest()) + 2 * 2 + 1, box->fontMetrics().height());
    box->setMinimumWidth(
        box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, box).width());
    return box;
}
