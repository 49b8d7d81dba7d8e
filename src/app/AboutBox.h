#pragma once

#include <QDialog>
#include <QPixmap>

// Pictures of the main window and the About box, drawn here in code.
namespace MainArtwork {
QPixmap strip();
QPixmap logo();
QPixmap product(qreal scale = 1.0);
QPixmap icon();
} // namespace MainArtwork

// The version line of the About box, naming the platform the program runs on.
QString aboutVersionLine();

// "About Ferrodex": name, version line, maker's lines, pictures and OK.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget *parent = nullptr);
};
