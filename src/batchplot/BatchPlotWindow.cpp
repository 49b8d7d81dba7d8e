/*
 * Shows the batch plot as a modeless window and keeps it in step with the data set model. Model
 * signals only restart a zero-interval single-shot timer, so a burst of cell writes ends in a
 * single refresh(). refresh() builds a new BatchChart from batchPlotContent, swaps it into the
 * view and refills the statistics table and the left-off note from that chart's content. savePng()
 * grabs the view as it appears on screen, while exportPdf() lays the same content out on a
 * BatchPlotPage. Both refresh first, then report a failure through a prompt and the status line.
 */
#include "batchplot/BatchPlotWindow.h"

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/StatusLine.h"
#include "app/WindowKind.h"
#include "batchplot/BatchChart.h"
#include "batchplot/BatchPlotPage.h"
#include "datafile/DataFileIO.h"
#include "dataset/DataSetModel.h"
#include "platform/BusyPointer.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"

#include <QAction>
#include <QChartView>
#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
// Each filter is a description and a pattern separated by "|", the form these filters take when
// handed to exportFileName.
const QString PngFilter = QStringLiteral("PNG Images (*.png)|*.png|All Files (*.*)|*.*");
const QString PdfFilter = QStringLiteral("PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*");
} // namespace

BatchPlotWindow::BatchPlotWindow(
    MainWindow &owner, const DataSetModel &model, std::function<QDateTime()> now)
    : m_owner(owner)
    , m_model(&model)
    , m_now(std::move(now))
{
    // This fallback means exportPdf can always call m_now.
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
    setObjectName(QStringLiteral("frmBatchPlot"));
    makeResizableDataSetWindow(*this, owner);
    // Closing deletes the window, and installBatchPlot's QPointer then goes null, so the next
    // command builds a new window.
    setAttribute(Qt::WA_DeleteOnClose);
    const AppState &state = *owner.context().state;
    // The title is set once from the state at construction and is not updated by refresh().
    setWindowTitle(state.ActiveSensor + QStringLiteral(" Batch Plot ") + state.BatchReference);
    buildWindow();

    // Changes of a measurement come as several cell writes: drawn once, when
    // they are done.
    m_refreshTimer.setSingleShot(true);
    // With an interval of 0 the timer fires only once the event loop gets control back, so every
    // signal sent during one change coalesces into one redraw.
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &BatchPlotWindow::refresh);
    connect(&model, &QAbstractItemModel::dataChanged, this, &BatchPlotWindow::scheduleRefresh);
    connect(&model, &QAbstractItemModel::rowsInserted, this, &BatchPlotWindow::scheduleRefresh);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &BatchPlotWindow::scheduleRefresh);
    connect(&model, &QAbstractItemModel::modelReset, this, &BatchPlotWindow::scheduleRefresh);
    connect(&model, &QAbstractItemModel::layoutChanged, this, &BatchPlotWindow::scheduleRefresh);
    // When the model is destroyed, m_model also goes null, and refresh() returns early for any
    // timer that is still pending.
    connect(&model, &QObject::destroyed, this, &QWidget::close);
    connect(&owner.session(), &DataSetSession::closed, this, &QWidget::close);
    // The first chart is drawn at once rather than on the timer.
    refresh();
}

void BatchPlotWindow::buildWindow()
{
    m_view = new QChartView(this);
    m_view->setObjectName(QStringLiteral("ChartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(480, 320);
    // Both actions belong to the view, and ActionsContextMenu lists them on a right click on the
    // chart.
    auto *pngAction = new QAction(QStringLiteral("Save as PNG..."), m_view);
    pngAction->setObjectName(QStringLiteral("SavePngAction"));
    connect(pngAction, &QAction::triggered, this, &BatchPlotWindow::savePng);
    auto *pdfAction = new QAction(QStringLiteral("Export as PDF..."), m_view);
    pdfAction->setObjectName(QStringLiteral("ExportPdfAction"));
    connect(pdfAction, &QAction::triggered, this, &BatchPlotWindow::exportPdf);
    m_view->addActions({ pngAction, pdfAction });
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);

    // There are six columns: the column name and its units, then the five cells of
    // statisticsCells.
    m_statistics = new QTableWidget(0, 6, this);
    m_statistics->setObjectName(QStringLiteral("StatisticsTable"));
    QStringList headings { QStringLiteral("Column") };
    // Capitalised as headings, except the count, which keeps its symbol.
    for (const QString &heading : statisticsHeadings())
        headings.append(
            heading == QLatin1String("n") ? heading : heading.left(1).toUpper() + heading.mid(1));
    m_statistics->setHorizontalHeaderLabels(headings);
    m_statistics->verticalHeader()->hide();
    m_statistics->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_statistics->setSelectionMode(QAbstractItemView::NoSelection);
    m_statistics->setFocusPolicy(Qt::NoFocus);
    m_statistics->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_statistics->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("LeftOffNote"));
    m_note->hide();

    m_logarithmic = new QCheckBox(QStringLiteral("&Logarithmic \u03C7lf axis"), this);
    m_logarithmic->setObjectName(QStringLiteral("LogScale"));
    // The box exists for every sensor, so refresh() can always read it. It is shown only for QM5D,
    // because batchPlotContent applies the flag to QM5D only.
    m_logarithmic->setVisible(m_owner.context().state->ActiveSensor == SensorCode::QM5D);
    connect(m_logarithmic, &QCheckBox::toggled, this, &BatchPlotWindow::refresh);
    m_pngButton = new QPushButton(QStringLiteral("Save as &PNG..."), this);
    m_pngButton->setObjectName(QStringLiteral("SavePng"));
    // This keeps Enter in the dialog from triggering a save or export.
    m_pngButton->setAutoDefault(false);
    connect(m_pngButton, &QPushButton::clicked, this, &BatchPlotWindow::savePng);
    m_pdfButton = new QPushButton(QStringLiteral("&Export as PDF..."), this);
    m_pdfButton->setObjectName(QStringLiteral("ExportPdf"));
    m_pdfButton->setAutoDefault(false);
    connect(m_pdfButton, &QPushButton::clicked, this, &BatchPlotWindow::exportPdf);
    m_closeButton = new QPushButton(QStringLiteral("&Close"), this);
    m_closeButton->setObjectName(QStringLiteral("Close"));
    m_closeButton->setAutoDefault(false);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_logarithmic);
    buttons->addStretch(1);
    buttons->addWidget(m_pngButton);
    buttons->addWidget(m_pdfButton);
    buttons->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_statistics);
    layout->addWidget(m_note);
    layout->addLayout(buttons);
    resize(860, 720);
}

void BatchPlotWindow::scheduleRefresh()
{
    // start() restarts a running timer, so repeated signals still leave only one pending refresh.
    m_refreshTimer.start();
}

void BatchPlotWindow::refresh()
{
    // A pending timed refresh is dropped, because this call already draws the latest model.
    m_refreshTimer.stop();
    if (!m_model)
        return;
    const std::optional<BatchPlotContent> content
        = batchPlotContent(*m_owner.context().state, *m_model, m_logarithmic->isChecked());
    // For a model that is not a batch, the previous chart and statistics stay as they are.
    if (!content)
        return;
    auto *chart = new BatchChart(*content);
    // Hovers on the samples series, and on the uncertain-sample series when there is one, both go
    // to hovered().
    connect(chart->samples(), &QScatterSeries::hovered, this, &BatchPlotWindow::hovered);
    if (chart->uncertainSamples())
        connect(
            chart->uncertainSamples(), &QScatterSeries::hovered, this, &BatchPlotWindow::hovered);
    QChart *old = m_view->chart();
    // The old chart is deleted only after the view holds the new one, so the view never shows a
    // deleted chart. On the first call, the old chart is the one the view started with.
    m_view->setChart(chart);
    // The view lets go of the chart it showed before.
    delete old;
    m_chart = chart;
    showStatistics();
}

void BatchPlotWindow::showStatistics()
{
    const BatchPlotContent &content = m_chart->content();
    const QString separator = m_owner.context().state->DecimalSeparatorScreen;
    // Rows are reset to the new number of columns, and every cell gets a new item, which replaces
    // the old one.
    m_statistics->setRowCount(int(content.statistics.size()));
    for (int row = 0; row < content.statistics.size(); ++row) {
        const BatchPlotContent::Statistics &s = content.statistics.at(row);
        QStringList cells { s.column + QStringLiteral(" (") + s.units + QLatin1Char(')') };
        cells << statisticsCells(s, separator);
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            item->setTextAlignment(Qt::AlignCenter);
            m_statistics->setItem(row, column, item);
        }
    }
    // The height is made to fit the header and rows exactly, because the vertical scroll bar is
    // off. For example, a 25-pixel header and three rows of 30 give 25 + 90 + 4 = 119.
    const int height = m_statistics->horizontalHeader()->height()
        + m_statistics->rowCount() * m_statistics->verticalHeader()->defaultSectionSize() + 4;
    m_statistics->setFixedHeight(height);
    // The text is set even when nothing is left off, but it is shown only when leftOff is
    // positive.
    m_note->setText(QString::number(content.leftOff)
        + QStringLiteral(" samples with \u03C7lf of 0 or less are not on the logarithmic axis."));
    m_note->setVisible(content.leftOff > 0);
}

void BatchPlotWindow::hovered(const QPointF &point, bool state)
{
    // A false state means the pointer left the point.
    if (!state) {
        QToolTip::hideText();
        return;
    }
    // An empty reference, where no sample matches the point, shows no tooltip.
    const QString reference = m_chart->referenceAt(point);
    if (!reference.isEmpty())
        QToolTip::showText(QCursor::pos(), reference, m_view);
}

void BatchPlotWindow::reportFailure(
    const QString &reason, const QString &path, const QString &status)
{
    const AppContext &context = m_owner.context();
    // A modal error prompt with only an OK button; the status line is updated afterwards.
    context.prompter->ask({ QStringLiteral("Error"), fileAccessErrorText(reason, path),
        PromptButtons::Ok, PromptAnswer::Ok });
    context.status->setInstructions(status);
}

void BatchPlotWindow::savePng()
{
    const AppContext &context = m_owner.context();
    // The file dialog runs its own event loop, during which the window can be closed and deleted.
    // `self` going null tells the code to stop without touching members.
    const QPointer<BatchPlotWindow> self(this);
    const std::optional<QString> path = context.files->exportFileName(
        QStringLiteral("Save Plot as PNG"), PngFilter, QStringLiteral("png"));
    if (!self)
        return;
    if (!path) {
        context.status->setInstructions(QStringLiteral("PNG export cancelled"));
        return;
    }
    // This draws any change still waiting on the timer, so the file matches the model.
    refresh();
    std::optional<QString> failure;
    {
        // The busy pointer lasts only while the file is written, and ends before any error prompt
        // appears.
        BusyGuard busy(*context.busy);
        // The chart as the window shows it, at the size it has on screen.
        failure = writePngFile(*path, m_view->grab().toImage());
    }
    if (failure) {
        reportFailure(*failure, *path, QStringLiteral("PNG export failed"));
        return;
    }
    context.status->setInstructions(QStringLiteral("Plot saved as PNG"));
    // The folder is remembered only after a successful save.
    context.files->rememberFolder(*path);
}

void BatchPlotWindow::exportPdf()
{
    const AppContext &context = m_owner.context();
    const QPointer<BatchPlotWindow> self(this);
    const std::optional<QString> path = context.files->exportFileName(
        QStringLiteral("Export Plot as PDF"), PdfFilter, QStringLiteral("pdf"));
    if (!self)
        return;
    if (!path) {
        context.status->setInstructions(QStringLiteral("PDF export cancelled"));
        return;
    }
    refresh();
    std::optional<QString> failure;
    {
        BusyGuard busy(*context.busy);
        const AppState &state = *context.state;
        // The page holds its own chart built from the same content. It is destroyed at the end of
        // this scope, before any error prompt.
        BatchPlotPage page(m_chart->content(), state, m_now(), state.DecimalSeparatorScreen);
        failure = writeBatchPlotPdf(*path, page);
    }
    if (failure) {
        reportFailure(*failure, *path, QStringLiteral("PDF export failed"));
        return;
    }
    context.status->setInstructions(QStringLiteral("Plot exported to PDF"));
    context.files->rememberFolder(*path);
}
