#include "app/GuideWindow.h"

#include "app/GuideSections.h"
#include "app/WindowPlacement.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QKeySequence>
#include <QListWidget>
#include <QPaintDevice>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

// The page view. The screenshots are as wide as the windows they show (up to
// a thousand pixels); each is drawn at its own size when it fits, and when it
// does not, a copy scaled smoothly to the width of the view takes its place,
// so a picture is always seen whole and sharp, without scrolling sideways.
// (The document would scale the picture itself, by repeating or dropping
// pixels, which makes the small text in a screenshot hard to read.)
class GuideBrowser : public QTextBrowser {
public:
    explicit GuideBrowser(QWidget *parent)
        : QTextBrowser(parent)
    {
        // The page is only read; fitting the pictures is no edit to undo.
        document()->setUndoRedoEnabled(false);
    }

    // `page` is the page shown: while the browser announces a new page, its
    // source() still names the one before.
    void fitImages(const QUrl &page)
    {
        m_page = page;
        // In steps, so that resizing the window makes a few copies, not one for
        // every pixel of the way.
        const int room = std::max(120,
            (viewport()->width() - int(2 * document()->documentMargin()) - PictureIndent)
                / WidthStep * WidthStep);
        // The document enlarges a picture as it enlarges the text on a screen
        // of more than Qt's standard 96 dots per inch; a copy that says it has
        // as many pixels per point is drawn pixel for pixel.
        const QPaintDevice *device = document()->documentLayout()->paintDevice();
        const qreal scale = device ? device->logicalDpiY() / 96.0 : 1.0;
        // Positions first: changing a fragment's format may merge or split the
        // fragments being walked.
        std::vector<std::pair<int, QTextImageFormat>> changes;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.charFormat().isImageFormat())
                    continue;
                QTextImageFormat image = fragment.charFormat().toImageFormat();
                QString picture = image.property(PictureProperty).toString();
                if (picture.isEmpty())
                    picture = page.resolved(QUrl(image.name())).toString();
                const QImage natural = naturalImage(QUrl(picture));
                if (natural.isNull())
                    continue;
                const int width = std::min(natural.width(), room);
                QUrl shown(picture);
                shown.setQuery(QStringLiteral("width=%1").arg(width));
                if (image.name() == shown.toString())
                    continue;
                QImage copy = width < natural.width()
                    ? natural.scaledToWidth(width, Qt::SmoothTransformation)
                    : natural;
                copy.setDevicePixelRatio(scale);
                document()->addResource(QTextDocument::ImageResource, shown, copy);
                image.setName(shown.toString());
                image.setProperty(PictureProperty, picture);
                changes.emplace_back(fragment.position(), image);
            }
        }
        QTextCursor cursor(document());
        for (const auto &[position, image] : changes) {
            cursor.setPosition(position);
            cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QTextBrowser::resizeEvent(event);
        if (event->size().width() != event->oldSize().width() && m_page.isValid())
            fitImages(m_page);
    }

private:
    // Room for the indent of a picture inside a list item.
    static constexpr int PictureIndent = 48;
    static constexpr int WidthStep = 32;
    // The address of the picture a scaled copy was made from.
    static constexpr int PictureProperty = QTextFormat::UserProperty + 1;

    QImage naturalImage(const QUrl &url)
    {
        const auto known = m_pictures.constFind(url);
        if (known != m_pictures.constEnd())
            return *known;
        const QVariant data = QTextBrowser::loadResource(QTextDocument::ImageResource, url);
        const QImage image = data.canConvert<QImage>() ? data.value<QImage>()
                                                       : QImage::fromData(data.toByteArray());
        m_pictures.insert(url, image);
        return image;
    }

    QUrl m_page;
    QHash<QUrl, QImage> m_pictures;
};

GuideWindow::GuideWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmGuide"));
    setWindowTitle(QStringLiteral("Ferrodex Guide"));
    // A help window left open does not keep the application running.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_back = new QPushButton(QStringLiteral("&Back"), this);
    m_back->setObjectName(QStringLiteral("GuideBack"));
    m_back->setEnabled(false);
    m_forward = new QPushButton(QStringLiteral("&Forward"), this);
    m_forward->setObjectName(QStringLiteral("GuideForward"));
    m_forward->setEnabled(false);
    auto *home = new QPushButton(QStringLiteral("C&ontents"), this);
    home->setObjectName(QStringLiteral("GuideHome"));
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("GuideClose"));
    for (QPushButton *button : { m_back, m_forward, home, close })
        button->setAutoDefault(false);

    m_contents = new QListWidget(this);
    m_contents->setObjectName(QStringLiteral("GuideContents"));
    for (const GuideSections::Page &page : GuideSections::pages()) {
        auto *item = new QListWidgetItem(page.title, m_contents);
        item->setData(Qt::UserRole, page.file);
    }
    m_browser = new GuideBrowser(this);
    m_browser->setObjectName(QStringLiteral("GuideText"));
    // Addresses on the web open in the desktop's browser; the pages' links to
    // each other are followed here.
    m_browser->setOpenExternalLinks(true);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    m_contents->setMinimumWidth(m_contents->sizeHintForColumn(0) + 24);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addWidget(home);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);

    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QPushButton::setEnabled);
    connect(home, &QPushButton::clicked, this, [this] { showPage(GuideSections::startPage()); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
        &QWidget::close);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &GuideWindow::pageShown);
    connect(m_contents, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            showPage(item->data(Qt::UserRole).toString());
    });

    // Wide enough for most pictures at their own size, within the screen.
    QSize size(980, 720);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 0.9);
    resize(size);
    centreOnFirstShow(this);
}

void GuideWindow::showPage(const QString &file)
{
    const QUrl url = GuideSections::pageUrl(file);
    if (m_browser->source() == url)
        return;
    m_browser->setSource(url, QTextDocument::MarkdownResource);
}

QUrl GuideWindow::source() const
{
    return m_browser->source();
}

QTextBrowser *GuideWindow::browser() const
{
    return m_browser;
}

void GuideWindow::pageShown(const QUrl &url)
{
    m_browser->fitImages(url);
    // The contents list follows the page, also when a link or Back brought it.
    const QString file = url.fileName();
    for (int row = 0; row < m_contents->count(); ++row) {
        if (m_contents->item(row)->data(Qt::UserRole).toString() != file)
            continue;
        if (m_contents->currentRow() != row) {
            const QSignalBlocker quiet(m_contents);
            m_contents->setCurrentRow(row);
        }
        return;
    }
    const QSignalBlocker quiet(m_contents);
    m_contents->setCurrentRow(-1);
}
