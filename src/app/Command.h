#pragma once

#include <QString>

// The main window's menu items, by what they do. Code names an item by its
// Command, so a misspelt item does not compile; each also has the object name
// the item carries (mnuSave, ...), by which scripts and tests find it. The
// sensors' own items (New Data File and Check Drift for each sensor) are named
// by their sensor code instead.
enum class Command {
    NewDataFile, // the submenu
    Close,
    Open,
    Save,
    SaveAs,
    ExportCsv,
    PrintData,
    PrintPlot,
    ExportDataPdf,
    ExportPlotPdf,
    BatchPlot,
    Exit,
    SerialPort, // the menu
    SerialSetup,
    SerialTest,
    CheckDrift, // the menu
    NumberFormat,
    Help, // the menu
    Guide,
    About,
};

// Every command, in menu order.
inline constexpr Command AllCommands[] = {
    Command::NewDataFile,
    Command::Close,
    Command::Open,
    Command::Save,
    Command::SaveAs,
    Command::ExportCsv,
    Command::PrintData,
    Command::PrintPlot,
    Command::ExportDataPdf,
    Command::ExportPlotPdf,
    Command::BatchPlot,
    Command::Exit,
    Command::SerialPort,
    Command::SerialSetup,
    Command::SerialTest,
    Command::CheckDrift,
    Command::NumberFormat,
    Command::Help,
    Command::Guide,
    Command::About,
};

// The object name of a command's menu item.
QString commandName(Command command);
