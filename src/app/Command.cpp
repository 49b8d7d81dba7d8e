/*
 * Maps each Command to the object name of its menu item. The names follow the items' object names,
 * not the enum's spelling: PrintData gives mnuPrint, CheckDrift gives mnuCheck, and NewDataFile
 * gives mnuNew.
 */
#include "app/Command.h"

QString commandName(Command command)
{
    // There is no default case, so a compiler that warns on unhandled enumerators can point out a
    // Command added to the enum but not here.
    switch (command) {
    case Command::NewDataFile:
        return QStringLiteral("mnuNew");
    case Command::Close:
        return QStringLiteral("mnuClose");
    case Command::Open:
        return QStringLiteral("mnuOpen");
    case Command::Save:
        return QStringLiteral("mnuSave");
    case Command::SaveAs:
        return QStringLiteral("mnuSaveAs");
    case Command::ExportCsv:
        return QStringLiteral("mnuExportCsv");
    case Command::PrintData:
        return QStringLiteral("mnuPrint");
    case Command::PrintPlot:
        return QStringLiteral("mnuPrintPlot");
    case Command::ExportDataPdf:
        return QStringLiteral("mnuExportPdf");
    case Command::ExportPlotPdf:
        return QStringLiteral("mnuExportPlotPdf");
    case Command::BatchPlot:
        return QStringLiteral("mnuBatchPlot");
    case Command::Exit:
        return QStringLiteral("mnuExit");
    case Command::SerialPort:
        return QStringLiteral("mnuSerialPort");
    case Command::SerialSetup:
        return QStringLiteral("mnuSerialSetup");
    case Command::SerialTest:
        return QStringLiteral("mnuSerialTest");
    case Command::CheckDrift:
        return QStringLiteral("mnuCheck");
    case Command::NumberFormat:
        return QStringLiteral("mnuNumberFormat");
    case Command::Help:
        return QStringLiteral("mnuHelp");
    case Command::Guide:
        return QStringLiteral("mnuGuide");
    case Command::About:
        return QStringLiteral("mnuAbout");
    }
    // Reached only for a value outside the enumerators, such as one cast from an int; it yields an
    // empty name.
    return {};
}
