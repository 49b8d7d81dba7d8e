#include "printing/ListingPainter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

std::optional<QString> paintListing(QPainter &painter, QPagedPaintDevice &device,
    const DataListing &listing, const std::function<void()> &beforeFooter)
{
    // A printer offers no font of its own here (a painter starts with the
    // application's font): the listing takes the system's fixed-pitch font, the
    // font of a line printer, so that the labels padded with blanks line up as
    // they do in the text listing. Letters are shaped one by one: a ligature
    // would turn "fi" in a path into one glyph that a PDF reader cannot find.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter.setFont(font);
    // Metrics of the font on this device, not on the screen. A column is the
    // average width of the printable ASCII characters, measured as the texts
    // are measured: the font's own average width differs from the advances in
    // the fifth digit, and a text of 14 characters measured against it could end
    // just short of the next zone, with the next text printed right against it.
    const QFontMetricsF metrics(painter.font(), &device);
    QString printable;
    for (char c = ' '; c <= '~'; ++c)
        printable += QLatin1Char(c);
    const qreal column = metrics.horizontalAdvance(printable) / printable.size();
    const qreal zoneWidth = Printout::ZoneColumns * column;
    const qreal lineHeight = metrics.lineSpacing();
    const qreal pageHeight = device.height();
    qreal top = 0;
    for (int i = 0; i < listing.lines.size(); ++i) {
        if (i == listing.footerStart && beforeFooter)
            beforeFooter();
        if (top > 0 && top + lineHeight > pageHeight) {
            if (!device.newPage())
                return QStringLiteral("The printer could not start a new page");
            top = 0;
        }
        qreal x = 0;
        const ListingLine &line = listing.lines.at(i);
        for (int t = 0; t < line.size(); ++t) {
            if (t > 0)
                x = (std::floor(x / zoneWidth + 1e-9) + 1) * zoneWidth;
            painter.drawText(QPointF(x, top + metrics.ascent()), line.at(t));
            x += metrics.horizontalAdvance(line.at(t));
        }
        top += lineHeight;
    }
    if (listing.footerStart >= listing.lines.size() && beforeFooter)
        beforeFooter();
    return std::nullopt;
}
