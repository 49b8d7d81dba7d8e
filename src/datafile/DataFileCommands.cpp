#include "datafile/DataFileCommands.h"

#include "app/ActivityLog.h"
#include "app/AppState.h"
#include "app/StatusLine.h"
#include "datafile/CsvExport.h"
#include "datafile/DataFileIO.h"
#include "dataset/DataSetModel.h"
#include "dataset/DataSetSession.h"
#include "dataset/DataSetWindow.h"
#include "platform/BusyPointer.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"

#include <QDir>

#include <optional>

const QString DataFileCommands::Filter
    = QStringLiteral("Ferrodex Files (*.SUS)|*.sus|All Files (*.*)|*.*");
const QString DataFileCommands::CsvFilter
    = QStringLiteral("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*");

namespace {
void showError(Prompter &prompter, const QString &text)
{
    prompter.ask({ QStringLiteral("Error"), text, PromptButtons::Ok, PromptAnswer::Ok });
}

// The name a data set's windows go by in a message.
QString dataSetName(const QString &activeSensor)
{
    return SensorCode::isSensor(activeSensor) ? activeSensor : QStringLiteral("drift test");
}

// Why a file stopped reading at its first number, and how to read it: its
// numbers have the decimal separator `likely`, files are read with `used`. The
// data set that opened holds none of the file's readings, and saving it over
// the file would lose them. The choices are named as the main menu and the
// number format dialog name them.
QString otherSeparatorText(const QString &path, const QString &used, const QString &likely)
{
    const QString choice
        = likely == QLatin1String(",") ? QStringLiteral("Comma (,)") : QStringLiteral("Period (.)");
    return QStringLiteral("The numbers in this file cannot be read with the decimal separator set "
                          "for file reading (\"%1\"): the file was most likely written with "
                          "\"%2\".")
               .arg(used, likely)
        + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(path)
        + QStringLiteral("\r\n\r\nThe data set has opened without its readings. Saving it to "
                         "this file would replace them: save any new readings under another "
                         "name.\r\n\r\nTo read the file, close this data set, choose %1 for "
                         "File reading under Change Number Format, and open the file again.")
              .arg(choice);
}
} // namespace

DataFileCommands::DataFileCommands(
    DataSetSession &session, const AppContext &context, std::function<QDateTime()> now)
    : m_session(session)
    , m_context(context)
    , m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
}

void DataFileCommands::open()
{
    const AppContext &context = m_context;
    context.status->setInstructions(QString());
    const std::optional<QString> path
        = context.files->openFileName(QStringLiteral("Open"), Filter, 0);
    if (!path) {
        context.status->setInstructions(QStringLiteral("File open cancelled"));
        return;
    }
    if (OpenDataFile(*path))
        context.files->rememberFolder(*path);
}

bool DataFileCommands::OpenDataFile(const QString &path)
{
    const AppContext &context = m_context;
    AppState &state = *context.state;
    std::optional<DataFileContent> content;
    {
        BusyGuard busy(*context.busy);
        content = readDataFile(path, state);
    }
    // An opened data set has not been saved to a path yet, and the path of a
    // file that failed to open is not kept: the next Save asks for a name.
    state.DataFilePath.clear();

    switch (content->outcome) {
    case ReadOutcome::NotDataFile:
        // OK and Cancel; the answer is not used.
        context.prompter->ask({ QStringLiteral("Error"), content->failureText(),
            PromptButtons::OkCancel, PromptAnswer::Ok });
        return false;
    case ReadOutcome::HeaderError:
        // The status line keeps to "File open error"; why the file could not be
        // opened (a named pipe, a folder, no permission) goes to the log.
        if (context.log && !content->accessProblem.isEmpty())
            context.log->append(
                QStringLiteral("file"), path + QStringLiteral(": ") + content->accessProblem);
        context.status->setInstructions(content->failureText());
        return false;
    case ReadOutcome::Ok:
    case ReadOutcome::SectionError:
        break;
    }

    // A file that fails part way still opens with the rows read before the
    // failure (and only those), so the readable data can be saved elsewhere.
    const AppState before = state;
    if (content->outcome == ReadOutcome::SectionError)
        context.status->setInstructions(content->failureText());
    content->applyTo(state);
    if (!m_session.load(*content)) {
        // No windows for this kind of data set: leave the state as it was, so
        // nothing of the file reaches the settings.
        const QString name = dataSetName(state.ActiveSensor);
        state = before;
        showError(
            *context.prompter, QStringLiteral("Ferrodex cannot open %1 data files yet.").arg(name));
        return false;
    }
    state.DataFilePath.clear();
    // The windows write their own status texts as they open; the reading error
    // is shown again so the user knows the data set is incomplete.
    if (content->outcome == ReadOutcome::SectionError)
        context.status->setInstructions(content->failureText());
    // Told over the window that opened, which the user would otherwise take
    // for the file's data set. DataFilePath stays empty: Save asks for a name.
    if (!content->likelySeparator.isEmpty())
        showError(*context.prompter,
            otherSeparatorText(path, state.DecimalSeparatorFileRead, content->likelySeparator));
    return true;
}

void DataFileCommands::save()
{
    if (m_context.state->DataFilePath.isEmpty()) {
        saveAs();
        return;
    }
    saveToPath();
}

void DataFileCommands::saveAs()
{
    const AppContext &context = m_context;
    const std::optional<QString> path
        = context.files->saveFileName(QStringLiteral("Save As"), Filter, 0);
    if (!path) {
        context.status->setInstructions(QStringLiteral("File save cancelled"));
        return;
    }
    context.state->DataFilePath = *path;
    saveToPath();
}

bool DataFileCommands::confirmUncorrected(const QString &cancelledStatus)
{
    const AppContext &context = m_context;
    if (!context.state->UncorrectedReadings)
        return true;
    const Prompt warning { QStringLiteral("Warning"),
        QStringLiteral(
            "If corrections are required before saving these data, cancel and correct now."),
        PromptButtons::OkCancel, PromptAnswer::Cancel };
    if (context.prompter->ask(warning) == PromptAnswer::Ok)
        return true;
    context.status->setInstructions(cancelledStatus);
    return false;
}

void DataFileCommands::saveToPath()
{
    const AppContext &context = m_context;
    AppState &state = *context.state;
    if (!confirmUncorrected(QStringLiteral("Saving cancelled")))
        return;
    DataSetWindow *window = m_session.window();
    if (!window) {
        // Save is enabled only while a data set's window is open; without its
        // table there is nothing that could be written.
        showError(*context.prompter, QStringLiteral("There is no open data set to save."));
        context.status->setInstructions(QStringLiteral("File save failed"));
        return;
    }
    std::optional<QString> failure;
    {
        BusyGuard busy(*context.busy);
        failure = WriteDataFile(state.DataFilePath, state, window->model().cellText(), m_now());
        if (!failure) {
            context.status->setInstructions(QStringLiteral("Data saved"));
            window->focusDataWindow();
        }
    }
    if (failure) {
        showError(*context.prompter,
            fileAccessErrorText(*failure, state.DataFilePath) + QStringLiteral("\r\n\r\n")
                + QStringLiteral("Please resave your data"));
        context.status->setInstructions(QStringLiteral("File save failed"));
        return;
    }
    context.files->rememberFolder(state.DataFilePath);
    // The recovery file stays while the window is open; it learns of the save.
    m_session.markSaved(state.DataFilePath);
}

void DataFileCommands::exportCsv()
{
    const AppContext &context = m_context;
    const QString cancelled = QStringLiteral("CSV export cancelled");
    const QString failed = QStringLiteral("CSV export failed");
    if (!confirmUncorrected(cancelled))
        return;
    const std::optional<QString> path = context.files->exportFileName(
        QStringLiteral("Export as CSV"), CsvFilter, QStringLiteral("csv"));
    if (!path) {
        context.status->setInstructions(cancelled);
        return;
    }
    // Read after the dialog: the window that holds the data set is the one open now.
    DataSetWindow *window = m_session.window();
    if (!window) {
        showError(*context.prompter, QStringLiteral("There is no open data set to export."));
        context.status->setInstructions(failed);
        return;
    }
    const AppState &state = *context.state;
    std::optional<QString> failure;
    {
        BusyGuard busy(*context.busy);
        context.status->setInstructions(QStringLiteral("Exporting data to CSV"));
        failure = WriteCsvFile(*path, state, window->model().cellText(),
            csvLayoutForScreen(state.DecimalSeparatorScreen), window->model().readingSpreads());
        if (!failure) {
            context.status->setInstructions(QStringLiteral("Data exported to CSV"));
            window->focusDataWindow();
        }
    }
    if (failure) {
        showError(*context.prompter, fileAccessErrorText(*failure, *path));
        context.status->setInstructions(failed);
        return;
    }
    context.files->rememberFolder(*path);
}
