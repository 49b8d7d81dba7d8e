#include "platform/QtFileDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {
const QString Filter = QStringLiteral("Ferrodex Files (*.SUS)|*.sus|All Files (*.*)|*.*");

// What a dialog looked like when it came up.
struct Shown {
    QString folder;
    QSize size;
    int nameColumn = 0;
    // The type the dialog's list gives each file asked for in `typesOf`.
    QStringList types;
};
} // namespace

// The dialogs as a user meets them: where they open and whether file names fit.
class FileDialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void opensInDocumentsThenInTheRememberedFolder();
    void exportsAddTheirExtensionDataFilesDoNot();
    void fileTypesComeFromNamesAlone();
    void opensAtHomeWithoutDocumentsFolder();
    void showsWholeFileNames();

private:
    // Dialogs that record each dialog and then choose `m_choice`, or cancel
    // when it is empty.
    QtFileDialogs recordingDialogs();

    QString m_documents;
    QString m_choice;
    QStringList m_typesOf;
    QList<Shown> m_shown;
    std::unique_ptr<QTemporaryDir> m_workingFolder;
};

void FileDialogsTest::init()
{
    m_documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(!m_documents.isEmpty());
    QVERIFY(QDir().mkpath(m_documents));
    m_choice.clear();
    m_shown.clear();
    m_typesOf.clear();
    // Started from some folder that is none of the user's.
    m_workingFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(m_workingFolder->path()));
}

QtFileDialogs FileDialogsTest::recordingDialogs()
{
    return QtFileDialogs([this](QFileDialog &dialog) {
        Shown shown;
        shown.folder = dialog.directory().absolutePath();
        shown.size = dialog.size();
        if (const auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
            shown.nameColumn = tree->header()->sectionSize(0);
        for (const QString &file : m_typesOf)
            shown.types.append(dialog.iconProvider()->type(QFileInfo(file)));
        m_shown.append(shown);
        if (m_choice.isEmpty())
            return int(QDialog::Rejected);
        dialog.selectFile(m_choice);
        return int(QDialog::Accepted);
    });
}

void FileDialogsTest::opensInDocumentsThenInTheRememberedFolder()
{
    QtFileDialogs dialogs = recordingDialogs();
    QTemporaryDir elsewhere;
    // A file chosen where it then could not be written (the command does not
    // remember it): the next dialog does not open there.
    m_choice = QStringLiteral("/proc/lake7.sus");
    QCOMPARE(dialogs.saveFileName(QStringLiteral("Save As"), Filter, 0), m_choice);
    m_choice = elsewhere.filePath(QStringLiteral("lake7.sus"));
    QCOMPARE(dialogs.saveFileName(QStringLiteral("Save As"), Filter, 0), m_choice);
    dialogs.rememberFolder(m_choice);
    m_choice.clear();
    QCOMPARE(dialogs.openFileName(QStringLiteral("Open"), Filter, 0), std::nullopt);
    // A cancelled dialog changes nothing; a folder since removed is not offered.
    QCOMPARE(dialogs.openFileName(QStringLiteral("Open"), Filter, 0), std::nullopt);
    QVERIFY(QDir(elsewhere.path()).removeRecursively());
    QCOMPARE(dialogs.openFileName(QStringLiteral("Open"), Filter, 0), std::nullopt);

    QCOMPARE(m_shown.size(), 5);
    QCOMPARE(m_shown[0].folder, m_documents);
    QCOMPARE(m_shown[1].folder, m_documents);
    QCOMPARE(m_shown[2].folder, elsewhere.path());
    QCOMPARE(m_shown[3].folder, elsewhere.path());
    QCOMPARE(m_shown[4].folder, m_documents);
}

// "lake7" typed in Save As is saved as "lake7"; typed in an export it becomes
// "lake7.pdf", and a name that has an extension keeps it.
void FileDialogsTest::exportsAddTheirExtensionDataFilesDoNot()
{
    QtFileDialogs dialogs = recordingDialogs();
    QTemporaryDir folder;
    const QString pdfFilter = QStringLiteral("PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*");
    m_choice = folder.filePath(QStringLiteral("lake7"));
    QCOMPARE(dialogs.saveFileName(QStringLiteral("Save As"), Filter, 0), m_choice);
    QCOMPARE(dialogs.exportFileName(QStringLiteral("Export"), pdfFilter, QStringLiteral("pdf")),
        folder.filePath(QStringLiteral("lake7.pdf")));
    m_choice = folder.filePath(QStringLiteral("lake7.txt"));
    QCOMPARE(dialogs.exportFileName(QStringLiteral("Export"), pdfFilter, QStringLiteral("pdf")),
        m_choice);
}

// Qt's own list reads the start of each file to name its type, in the window's
// thread: a file such as /proc/kmsg never ends that read. Here the same name
// gives the same type whatever the file holds.
void FileDialogsTest::fileTypesComeFromNamesAlone()
{
    QTemporaryDir pdf;
    QTemporaryDir empty;
    for (const QString &name : { QStringLiteral("report"), QStringLiteral("core.sus") }) {
        for (QTemporaryDir *dir : { &pdf, &empty }) {
            QFile file(dir->filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (dir == &pdf)
                file.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< >>\nendobj\n");
            m_typesOf.append(file.fileName());
        }
    }
    // Qt's own provider tells them apart by what they hold.
    QVERIFY(QFileIconProvider().type(QFileInfo(m_typesOf[0]))
        != QFileIconProvider().type(QFileInfo(m_typesOf[1])));
    QtFileDialogs dialogs = recordingDialogs();
    QCOMPARE(dialogs.openFileName(QStringLiteral("Open"), Filter, 0), std::nullopt);
    QCOMPARE(m_shown.size(), 1);
    const QStringList &types = m_shown[0].types;
    QCOMPARE(types.size(), 4);
    QCOMPARE(types[0], types[1]);
    QCOMPARE(types[2], types[3]);
}

void FileDialogsTest::opensAtHomeWithoutDocumentsFolder()
{
    QVERIFY(QDir(m_documents).removeRecursively());
    QtFileDialogs dialogs = recordingDialogs();
    QCOMPARE(dialogs.openFileName(QStringLiteral("Open"), Filter, 0), std::nullopt);
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].folder, QDir::homePath());
}

void FileDialogsTest::showsWholeFileNames()
{
    QtFileDialogs dialogs = recordingDialogs();
    QCOMPARE(dialogs.saveFileName(QStringLiteral("Save As"), Filter, 0), std::nullopt);
    QCOMPARE(m_shown.size(), 1);
    // As large as the screen allows, up to 880 by 540.
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size() * 9 / 10;
    QCOMPARE(m_shown[0].size, QSize(880, 540).boundedTo(room));
    const QFontMetrics metrics(QApplication::font());
    QVERIFY2(m_shown[0].nameColumn
            > metrics.horizontalAdvance(QStringLiteral("Lake core batch 7, second run, top.sus")),
        qPrintable(QString::number(m_shown[0].nameColumn)));
}

QTEST_MAIN(FileDialogsTest)
#include "tst_filedialogs.moc"
