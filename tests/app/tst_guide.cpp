// The user's guide: its pages and pictures are in the resources, every window
// has its page, and the guide opens from the Help menu and from F1 in any
// window (modal ones included) at that window's page, once per press.

#include "app/GuideOpener.h"
#include "app/GuideSections.h"
#include "app/GuideWindow.h"
#include "app/MainWindow.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/QM5TMeasureWindow.h"
#include "sample/QM5TSetupDialog.h"
#include "support/QM5TBench.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

QString resourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A key as the window system delivers it: menu shortcuts first, then the
// control with the focus, and nothing to a window a modal dialog blocks.
void systemKey(QWidget *window, int key, bool autoRepeat = false)
{
    QWindow *handle = window->window()->windowHandle();
    QVERIFY(handle);
    qt_handleKeyEvent(handle, QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    if (!autoRepeat)
        qt_handleKeyEvent(handle, QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::processEvents();
}

void activate(QWidget *window)
{
    window->activateWindow();
    // The window system's answer arrives as an event; a dialog counts as
    // active for qWaitForWindowActive while its owner still is.
    QTRY_COMPARE(QApplication::activeWindow(), window->window());
}

QList<GuideWindow *> guideWindows()
{
    QList<GuideWindow *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *guide = qobject_cast<GuideWindow *>(w))
            found.append(guide);
    return found;
}

// The one guide window when it is shown, else null.
GuideWindow *shownGuide()
{
    const QList<GuideWindow *> guides = guideWindows();
    if (guides.size() != 1 || !guides.first()->isVisible())
        return nullptr;
    return guides.first();
}

QString pageShown(const GuideWindow *guide)
{
    return guide ? guide->source().toString() : QString();
}

// The guide takes the keyboard: the page after `page` in the contents list
// is one Down key away in the list. A window that a modal dialog blocks gets
// no key, and stays at `page`.
void verifyGuideTakesKeys(GuideWindow *guide, const QString &page)
{
    const QList<GuideSections::Page> &pages = GuideSections::pages();
    int at = -1;
    for (int i = 0; i < pages.size(); ++i)
        if (pages.at(i).file == page)
            at = i;
    QVERIFY(at >= 0 && at + 1 < pages.size());
    guide->contentsList()->setFocus();
    systemKey(guide, Qt::Key_Down);
    QCOMPARE(pageShown(guide), GuideSections::pageUrl(pages.at(at + 1).file).toString());
}

// Where F1 is pressed in the F1 cases.
enum class Place { MainWindow, SetupDialog, BatchWindow, AveragedMeasurement };

} // namespace

Q_DECLARE_METATYPE(Place)

namespace {

struct Bench : QM5TBench {
    Bench()
    {
        state.AvgConfirm = false;
        makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    QM5TSetupDialog *newDataFile()
    {
        prompter.answer(PromptAnswer::Ok);
        window->menuItem(QStringLiteral("mnuQM5T"))->trigger();
        return setup();
    }

    QM5TMeasureWindow *openBatch()
    {
        QM5TSetupDialog *dialog = newDataFile();
        in<QLineEdit>(dialog, "Refer")->setText(QStringLiteral("B1"));
        prompter.answer(PromptAnswer::Ok);
        in<QPushButton>(dialog, "Command5")->click();
        return measure();
    }

    // Runs `inWindow` with the window of `place` shown and active; for the
    // averaged measurement, while it is up, modal, over the batch window.
    void at(Place place, const std::function<void(QWidget *)> &inWindow)
    {
        switch (place) {
        case Place::MainWindow:
            activate(window.get());
            inWindow(window.get());
            return;
        case Place::SetupDialog: {
            QM5TSetupDialog *dialog = newDataFile();
            QVERIFY(dialog);
            activate(dialog);
            inWindow(dialog);
            return;
        }
        case Place::BatchWindow: {
            QM5TMeasureWindow *batch = openBatch();
            QVERIFY(batch);
            activate(batch);
            inWindow(batch);
            return;
        }
        case Place::AveragedMeasurement: {
            QM5TMeasureWindow *batch = openBatch();
            QVERIFY(batch);
            bool ran = false;
            onAverageDialog([&](AveragedMeasurementDialog &dialog) {
                QVERIFY(QApplication::activeModalWidget() == &dialog);
                activate(&dialog);
                inWindow(&dialog);
                ran = true;
            });
            in<QLineEdit>(batch, "Reference")->setText(QStringLiteral("S1"));
            in<QPushButton>(batch, "Command2")->click();
            QVERIFY(ran);
            return;
        }
        }
    }
};

} // namespace

class GuideTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPageIsInTheResources_data();
    void everyPageIsInTheResources();
    void everyWindowHasItsPage_data();
    void everyWindowHasItsPage();
    void everyWindowOfTheProgramIsInTheTable();
    void picturesAndLinksResolve_data();
    void picturesAndLinksResolve();
    void helpMenuOpensTheGuide();
    void f1OpensThePageOfTheWindow_data();
    void f1OpensThePageOfTheWindow();
    void heldF1ActsOnce_data();
    void heldF1ActsOnce();
    void guideStaysUsableAfterMessageBoxes();
};

void GuideTest::everyPageIsInTheResources_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    for (const GuideSections::Page &page : GuideSections::pages())
        QTest::newRow(qPrintable(page.file)) << page.file << page.title;
}

void GuideTest::everyPageIsInTheResources()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    const QString text = resourceText(QStringLiteral(":/guide/") + file);
    QVERIFY2(!text.isEmpty(), qPrintable(file));
    // The contents list names the page by its first heading.
    QCOMPARE(text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("# ") + title);
}

void GuideTest::everyWindowHasItsPage_data()
{
    QTest::addColumn<QString>("window");
    for (const QString &name : GuideSections::windowNames())
        QTest::newRow(qPrintable(name)) << name;
}

void GuideTest::everyWindowHasItsPage()
{
    QFETCH(QString, window);
    const QString page = GuideSections::pageForWindow(window);
    QVERIFY(!page.isEmpty());
    QVERIFY2(QFile::exists(QStringLiteral(":/guide/") + page), qPrintable(page));
    bool listed = false;
    for (const GuideSections::Page &p : GuideSections::pages())
        listed = listed || p.file == page;
    QVERIFY2(listed, qPrintable(page));
}

void GuideTest::everyWindowOfTheProgramIsInTheTable()
{
    // Every window the program names frm... (its objectName), found in the
    // sources, so that a window added later without a page shows here. The
    // printed plot's page forms are no windows anyone sees.
    const QRegularExpression windowName(QStringLiteral("\"(frm[A-Za-z0-9]+)\""));
    QSet<QString> names;
    QDirIterator it(QStringLiteral(FERRODEX_SOURCE_DIR "/src"), { QStringLiteral("*.cpp") },
        QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString text = resourceText(it.next());
        for (const QRegularExpressionMatch &m : windowName.globalMatch(text))
            names.insert(m.captured(1));
    }
    names.remove(QStringLiteral("frmPrint"));
    names.remove(QStringLiteral("frmGuide"));
    QVERIFY(names.contains(QStringLiteral("frmAvgMeasure")));
    const QStringList known = GuideSections::windowNames();
    for (const QString &name : names)
        QVERIFY2(known.contains(name), qPrintable(name + QStringLiteral(" has no page")));
}

void GuideTest::picturesAndLinksResolve_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files
        = QDir(QStringLiteral(":/guide")).entryList({ QStringLiteral("*.md") }, QDir::Files);
    QVERIFY(files.size() >= GuideSections::pages().size());
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << file;
}

void GuideTest::picturesAndLinksResolve()
{
    QFETCH(QString, file);
    const QString text = resourceText(QStringLiteral(":/guide/") + file);
    const QUrl page = GuideSections::pageUrl(file);
    const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)\\s]+)\\)"));
    const QRegularExpression link(QStringLiteral("(?<!!)\\[[^\\]]*\\]\\(([^)\\s]+)\\)"));

    // Each picture is in the resources where the page's relative path leads,
    // and in the source tree where the same path leads on GitHub.
    for (const QRegularExpressionMatch &m : picture.globalMatch(text)) {
        const QString path = m.captured(1);
        const QUrl resolved = page.resolved(QUrl(path));
        QVERIFY2(QFile::exists(QLatin1Char(':') + resolved.path()),
            qPrintable(path + QStringLiteral(" is not in the resources")));
        QVERIFY2(QFile::exists(QStringLiteral(FERRODEX_SOURCE_DIR "/docs/guide/") + path),
            qPrintable(path + QStringLiteral(" is not in the source tree")));
    }
    // Links between pages lead to pages that exist.
    for (const QRegularExpressionMatch &m : link.globalMatch(text)) {
        const QUrl target(m.captured(1));
        if (!target.isRelative())
            continue;
        const QUrl resolved = page.resolved(target);
        QVERIFY2(QFile::exists(QLatin1Char(':') + resolved.path()),
            qPrintable(m.captured(1) + QStringLiteral(" leads nowhere")));
    }
}

void GuideTest::helpMenuOpensTheGuide()
{
    Bench b;
    auto *help = b.window->findChild<QMenu *>(QStringLiteral("mnuHelp"));
    QVERIFY(help);
    QStringList items;
    for (QAction *a : help->actions())
        items.append(a->text());
    QCOMPARE(items, QStringList({ "Ferrodex Guide", "About Ferrodex..." }));
    QAction *item = b.window->menuItem(QStringLiteral("mnuGuide"));
    QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F1));

    activate(b.window.get());
    item->trigger();
    GuideWindow *guide = shownGuide();
    QVERIFY(guide);
    QCOMPARE(guide->windowTitle(), QStringLiteral("Ferrodex Guide"));
    QCOMPARE(pageShown(guide), QStringLiteral("qrc:/guide/index.md"));

    // Rendered from Markdown, with its pictures, each within the width of the
    // page.
    const QTextDocument *document = guide->browser()->document();
    QCOMPARE(document->firstBlock().text(), QStringLiteral("Ferrodex Guide"));
    QCOMPARE(document->firstBlock().blockFormat().headingLevel(), 1);
    int pictures = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            ++pictures;
            const QUrl name(format.toImageFormat().name());
            const QVariant data = document->resource(QTextDocument::ImageResource, name);
            const QImage image = data.userType() == QMetaType::QImage
                ? data.value<QImage>()
                : QImage::fromData(data.toByteArray());
            QVERIFY2(!image.isNull(), qPrintable(name.toString()));
            QVERIFY2(image.width() <= guide->browser()->viewport()->width(),
                qPrintable(name.toString()));
        }
    }
    QVERIFY(pictures > 0);

    // Chosen again: the same window.
    activate(b.window.get());
    item->trigger();
    QCOMPARE(guideWindows().size(), 1);
}

void GuideTest::f1OpensThePageOfTheWindow_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("page");
    QTest::newRow("main window") << Place::MainWindow << "index.md";
    QTest::newRow("QM5T setup") << Place::SetupDialog << "qm5t.md";
    QTest::newRow("QM5T batch window") << Place::BatchWindow << "qm5t.md";
    QTest::newRow("averaged measurement, modal")
        << Place::AveragedMeasurement << "averaged-measurement.md";
}

void GuideTest::f1OpensThePageOfTheWindow()
{
    QFETCH(Place, place);
    QFETCH(QString, page);
    Bench b;
    bool checked = false;
    b.at(place, [&](QWidget *window) {
        systemKey(window, Qt::Key_F1);
        GuideWindow *guide = shownGuide();
        QVERIFY(guide);
        QCOMPARE(pageShown(guide), GuideSections::pageUrl(page).toString());
        // Usable beside the window, also while that window is modal.
        verifyGuideTakesKeys(guide, page);
        checked = true;
    });
    QVERIFY(checked);
}

void GuideTest::heldF1ActsOnce_data()
{
    QTest::addColumn<Place>("place");
    // The batch window takes F1 as a menu shortcut; the modal averaged
    // measurement, which no menu shortcut reaches, through the application.
    QTest::newRow("batch window") << Place::BatchWindow;
    QTest::newRow("averaged measurement, modal") << Place::AveragedMeasurement;
}

void GuideTest::heldF1ActsOnce()
{
    QFETCH(Place, place);
    Bench b;
    bool checked = false;
    b.at(place, [&](QWidget *window) {
        systemKey(window, Qt::Key_F1);
        GuideWindow *guide = shownGuide();
        QVERIFY(guide);
        // The reader closes the guide while the key is still held down: its
        // repeats open nothing.
        guide->close();
        activate(window);
        for (int i = 0; i < 5; ++i)
            systemKey(window, Qt::Key_F1, true);
        QVERIFY(!guide->isVisible());
        // The next press does.
        systemKey(window, Qt::Key_F1);
        QCOMPARE(shownGuide(), guide);
        QCOMPARE(guideWindows().size(), 1);
        checked = true;
    });
    QVERIFY(checked);
}

void GuideTest::guideStaysUsableAfterMessageBoxes()
{
    // F1 in a message box over the modal averaged measurement opens the guide
    // over the box. Once the box has gone, the guide stays usable for as long
    // as the averaged measurement is up, also after another box has come and
    // gone.
    Bench b;
    bool checked = false;
    b.at(Place::AveragedMeasurement, [&](QWidget *dialog) {
        {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                QStringLiteral("First"), QMessageBox::Ok, dialog);
            QTimer::singleShot(0, &box, [&box] {
                activate(&box);
                systemKey(&box, Qt::Key_F1);
                box.accept();
            });
            box.exec();
        }
        GuideWindow *guide = shownGuide();
        QVERIFY(guide);
        QCOMPARE(pageShown(guide), QStringLiteral("qrc:/guide/averaged-measurement.md"));
        {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                QStringLiteral("Second"), QMessageBox::Ok, dialog);
            QTimer::singleShot(0, &box, [&box] { box.accept(); });
            box.exec();
        }
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeModalWidget(), dialog);
        verifyGuideTakesKeys(guide, QStringLiteral("averaged-measurement.md"));
        checked = true;
    });
    QVERIFY(checked);
}

QTEST_MAIN(GuideTest)
#include "tst_guide.moc"
