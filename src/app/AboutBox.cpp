/*
 * Draws the program's pictures in code and builds the About box from them. Each picture function
 * paints a fresh pixmap with a QPainter, using two shared accent colours, so nothing is loaded
 * from files. The version line is built from a build-time version macro and the platform chosen at
 * compile time. The dialog lays out the icon, name, version, maker's lines and product picture on
 * a white background and fixes its size to its layout's hint.
 */
#include "app/AboutBox.h"

#include "app/WindowKind.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Accent colours shared by the logo, the product picture and the icon.
const QColor Deep(18, 52, 86);
const QColor Rust(170, 70, 30);
} // namespace

QPixmap MainArtwork::strip()
{
    // A column of rock strata in earth colours.
    QPixmap pix(90, 400);
    QPainter p(&pix);
    const QColor bands[] = { QColor(120, 86, 60), QColor(160, 120, 80), QColor(90, 70, 55),
        QColor(190, 150, 100), QColor(70, 60, 50), QColor(140, 100, 70) };
    int y = 0;
    for (int i = 0; y < pix.height(); ++i) {
        // Band heights cycle between 22 and 52 pixels: i = 0 gives 22, 1 gives 28, 2 gives 34 and
        // 3 gives 40. The loop stops once y reaches 400, and the last band is clipped at the
        // pixmap's edge.
        const int h = 22 + (i * 37) % 31;
        p.fillRect(0, y, pix.width(), h, bands[i % 6]);
        y += h;
    }
    p.setPen(QPen(QColor(40, 30, 20, 120), 1));
    // Sixteen slightly slanted strokes, each falling 7 pixels across the width, the last running
    // from y 380 to y 387.
    for (int i = 0; i < 16; ++i)
        p.drawLine(0, 25 * i + 5, pix.width(), 25 * i + 12);
    return pix;
}

QPixmap MainArtwork::logo()
{
    QPixmap pix(90, 60);
    pix.fill(Qt::white);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Deep, 3));
    p.drawEllipse(QPointF(30, 30), 20, 20);
    p.setPen(QPen(Rust, 3));
    QPainterPath wave;
    wave.moveTo(10, 30);
    wave.cubicTo(25, 5, 35, 55, 50, 30);
    wave.cubicTo(60, 15, 75, 45, 85, 30);
    p.drawPath(wave);
    return pix;
}

QPixmap MainArtwork::product(qreal scale)
{
    // A meter box with a display and a sensor loop, drawn on a 140 x 100 grid.
    QPixmap pix(qRound(140 * scale), qRound(100 * scale));
    pix.fill(Qt::white);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    p.setBrush(QColor(220, 220, 215));
    p.setPen(QPen(Deep, 2));
    p.drawRoundedRect(10, 30, 80, 55, 6, 6);
    p.setBrush(QColor(40, 70, 40));
    p.drawRect(20, 40, 60, 18);
    p.setPen(QColor(140, 255, 140));
    p.drawText(QRect(20, 40, 60, 18), Qt::AlignCenter, QStringLiteral("12.3"));
    p.setPen(QPen(Rust, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(115, 55), 18, 18);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(90, 70, 100, 65);
    return pix;
}

QPixmap MainArtwork::icon()
{
    // A transparent background so only the disc and its mark show wherever the icon is placed.
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Deep);
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 28, 28);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(9, 20, 16, 10);
    p.drawLine(16, 10, 23, 20);
    return pix;
}

QString aboutVersionLine()
{
#if defined(Q_OS_WIN)
    const QString platform = QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    const QString platform = QStringLiteral("macOS");
#else
    const QString platform = QStringLiteral("Linux");
#endif
    // The platform word is fixed at compile time, so each build names the system it was built for,
    // not the one it runs on.
    return QStringLiteral("Version ") + QStringLiteral(FERRODEX_VERSION) + QStringLiteral(" for ")
        + platform;
}

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent)
{
    // Object names are set on the dialog, the version label, the maker label and the OK button so
    // they can be found by name.
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Ferrodex"));
    makeFixedDialog(*this);

    auto *name = new QLabel(QStringLiteral("Ferrodex"), this);
    QFont big = name->font();
    big.setPointSize(18);
    big.setBold(true);
    name->setFont(big);
    auto *icon = new QLabel(this);
    icon->setPixmap(MainArtwork::icon());
    auto *version = new QLabel(aboutVersionLine(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    auto *maker = new QLabel(QStringLiteral("Kestrand Instruments Ltd\n"
                                            "Unit 4, Quarry Lane Business Park\n"
                                            "Millbrook, MB2 7QX\n"
                                            "Telephone +44 1632 960 418\n"
                                            "Fax +44 1632 960 419\n"
                                            "E-mail support@kestrand.example\n"
                                            "Web www.kestrand.example"),
        this);
    maker->setObjectName(QStringLiteral("lblMaker"));
    auto *picture = new QLabel(this);
    picture->setPixmap(MainArtwork::product());
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *title = new QHBoxLayout;
    title->addWidget(icon);
    title->addWidget(name);
    title->addStretch(1);
    auto *text = new QVBoxLayout;
    text->addLayout(title);
    text->addWidget(version);
    text->addSpacing(8);
    text->addWidget(maker);
    text->addStretch(1);
    auto *body = new QHBoxLayout;
    body->addWidget(picture, 0, Qt::AlignTop);
    body->addLayout(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    body->setSpacing(16);
    layout->addLayout(body);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // White like the main window, so the pictures sit on their own background.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Fixing the size only after every widget and the palette are set makes the dialog exactly as
    // large as its layout asks and stops it being resized.
    setFixedSize(sizeHint());
}
