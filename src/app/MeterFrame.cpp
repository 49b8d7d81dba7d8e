/*
 * Builds a measurement window's "QM5 Meter" group box with a units label and two range options. It
 * returns pointers to the parts, so the window can set the units text and add grid rows below.
 */
#include "app/MeterFrame.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

MeterFrame makeMeterFrame(
    QWidget *window, const QString &unitsLabelName, std::function<void(float)> rangeClicked)
{
    auto *meter = new QGroupBox(QStringLiteral("QM5 Meter"), window);
    auto *unitsLabel = new QLabel(meter);
    unitsLabel->setObjectName(unitsLabelName);
    auto *range01 = new QRadioButton(QStringLiteral("0.1"), meter);
    range01->setObjectName(QStringLiteral("OptionR1"));
    auto *range10 = new QRadioButton(QStringLiteral("1.0"), meter);
    range10->setObjectName(QStringLiteral("OptionR2"));
    // The button group makes the two options exclusive within the frame.
    auto *rangeGroup = new QButtonGroup(meter);
    rangeGroup->addButton(range01);
    rangeGroup->addButton(range10);
    auto *grid = new QGridLayout(meter);
    grid->setHorizontalSpacing(16);
    grid->addWidget(new QLabel(QStringLiteral("Units"), meter), 0, 0);
    grid->addWidget(unitsLabel, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Range"), meter), 1, 0);
    grid->addWidget(range01, 1, 1);
    grid->addWidget(range10, 1, 2);
    // Column 3 takes the spare width, so the labels and options keep their natural widths at the
    // left.
    grid->setColumnStretch(3, 1);
    // The window is the connection context, so the calls stop when it is destroyed; each lambda
    // holds its own copy of the callback.
    QObject::connect(
        range01, &QRadioButton::clicked, window, [rangeClicked] { rangeClicked(0.1f); });
    QObject::connect(
        range10, &QRadioButton::clicked, window, [rangeClicked] { rangeClicked(1.0f); });
    return { meter, grid, unitsLabel, range01, range10 };
}
