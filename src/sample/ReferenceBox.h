#pragma once

class QLineEdit;
class QString;
class QWidget;

// The sample reference of the batch windows: typed in their `Reference` box and
// shown in column 0 of their table, up to 25 characters.
namespace ReferenceBox {

constexpr int MaxLength = 25;

// A reference as wide as one is likely to be typed: 25 wide capitals. Boxes and
// table columns that hold a reference show this text whole.
QString widest();

// The `Reference` box: at most MaxLength characters, wide enough to show
// widest() without scrolling.
QLineEdit *make(QWidget *parent);

} // namespace ReferenceBox
