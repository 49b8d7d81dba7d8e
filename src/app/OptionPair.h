#pragma once

class QRadioButton;

// Checks `first` when `firstOn` and `second` when `secondOn`, or neither when
// both are false (a setting with a value no option stands for), without
// clicking them: their click handlers, which store a choice, do not run.
void selectOption(QRadioButton *first, QRadioButton *second, bool firstOn, bool secondOn);
