#pragma once

#include <functional>

class QGridLayout;
class QGroupBox;
class QLabel;
class QRadioButton;
class QString;
class QWidget;

// The "QM5 Meter" frame of a measurement window: "Units" and the units label
// (named `unitsLabelName`) in row 0 of its grid, "Range" and the options
// OptionR1 (0.1) and OptionR2 (1.0) in row 1; a window may add rows below. A
// click on an option calls `rangeClicked` with the option's range.
struct MeterFrame {
    QGroupBox *frame;
    QGridLayout *grid;
    QLabel *unitsLabel;
    QRadioButton *range01;
    QRadioButton *range10;
};

MeterFrame makeMeterFrame(
    QWidget *window, const QString &unitsLabelName, std::function<void(float)> rangeClicked);
