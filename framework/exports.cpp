/*
 * Writes a grid's shown columns and every row of its dataset to a BIFF worksheet file, and
 * provides the helpers every export dialog shares: the folder it opens in, the save dialog itself,
 * remembering the last folder written to, and opening a written file on the desktop.
 * ExportGridToExcel posts any pending edit and fetches every packet, collects the visible columns
 * in header order, checks the row limit, replaces the file and then writes the cells through a
 * callback. The last-used folder is process-wide state shared by file_dialog_folder and
 * remember_export_folder.
 */
#include "framework/exports.h"

#include "dataaccess/client/message_language.h"
#include "dataaccess/routines/child_process.h"
#include "dataaccess/routines/message_box.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dataset_field.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/biff_writer.h"
#include "framework/kwdbgrid.h"
#include "framework/ui_language.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QStandardPaths>

TExports GlobalExports;

namespace {

// Folder of the last file written where the clerk chose, kept for this run only; empty until
// remember_export_folder sets it.
QString g_lastExportFolder;

// Pairs a grid column with the index of the dataset field it shows, so that a cell can be read
// either as the grid's display text or as the raw field value.
struct ShownColumn
{
    int gridColumn;
    int fieldIndex;
};

BiffCellKind cell_kind(TFieldType type)
{
    if (is_integer_type(type))
        return BiffCellKind::Integer;
    if (is_float_type(type))
        return BiffCellKind::Number;
    return BiffCellKind::Text;
}

} // namespace

void TExports::ExportGridToExcel(const QString &FileName, bool WithTitles, TKWDBGrid *Grid)
{
    TdbOClientDataset *ds = Grid ? Grid->dataSet() : nullptr;
    if (ds && ds->Active()) {
        // Every record goes out, also those still waiting on the server, and a pending edit is posted
        // first, as moving through the rows would do.
        ds->CheckBrowseMode();
        if (ds->HasMorePackets())
            ds->FetchAll();
    }

    QList<BiffColumn> columns;
    QList<ShownColumn> shown;
    if (Grid) {
        const QHeaderView *header = Grid->horizontalHeader();
        // Walks the header in visual order, so the sheet follows the columns as the clerk arranged
        // them, and maps each one back to its logical index.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            const TDataField *field = Grid->fieldAt(column);
            // Columns with no field behind them and hidden columns are left out; columns and shown
            // grow together and stay in the same order, which the cell callback relies on.
            if (!field || Grid->isColumnHidden(column))
                continue;
            columns << BiffColumn{Grid->columnTitle(column), cell_kind(field->DataType())};
            shown << ShownColumn{column, field->Index()};
        }
    }
    // Without an active dataset the sheet has no data rows, only the title row when one is asked
    // for.
    const int rowCount = ds && ds->Active() ? ds->RowCount() : 0;
    // The title row counts toward the limit: with titles, a rowCount equal to MaxRows gives
    // MaxRows + 1 and is refused before the file is touched.
    if (rowCount + (WithTitles ? 1 : 0) > BiffWriter::MaxRows)
        raise_error(QStringLiteral("Too many rows for an Excel file: %1 rows, at most %2.")
                        .arg(rowCount + (WithTitles ? 1 : 0))
                        .arg(BiffWriter::MaxRows));

    // An existing file is removed first; if it cannot be removed, the export stops with an error
    // and nothing is written.
    if (QFile::exists(FileName) && !QFile::remove(FileName))
        raise_error(QStringLiteral("Cannot replace the file ") + FileName);
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        raise_error(QStringLiteral("Cannot create the file ") + FileName + QStringLiteral(": ")
                    + file.errorString());
    // Text cells take the grid's display text and numeric cells the raw field value, so the grid's
    // formatting never turns a number into text.
    write_biff_sheet(&file, columns, WithTitles, rowCount, [&](qint64 row, int col) -> QVariant {
        const ShownColumn &c = shown.at(col);
        if (columns.at(col).kind == BiffCellKind::Text)
            return Grid->displayText(int(row), c.gridColumn);
        return ds->FieldValue(int(row), c.fieldIndex);
    });
    file.close();
}

QString file_dialog_folder()
{
    QString folder = g_lastExportFolder;
    // Falls back one step at a time: the remembered folder, then the documents folder, then home,
    // each kept only if it exists as a directory.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return folder;
}

QString export_proposed_path(const QString &fileName)
{
    return QDir(file_dialog_folder()).filePath(fileName);
}

QString ask_export_file_name(QWidget *parent, const QString &proposed, const QString &filter)
{
    return QFileDialog::getSaveFileName(
        parent, caption_by_language(QStringLiteral("Export"), QStringLiteral("导出")), proposed, filter);
}

void remember_export_folder(const QString &path)
{
    // A blank path, as a cancelled dialog returns, leaves the remembered folder unchanged.
    if (!path.trimmed().isEmpty())
        g_lastExportFolder = QFileInfo(path).absolutePath();
}

void open_written_file(const QString &path, const QString &languageCode)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString native = QDir::toNativeSeparators(absolute);
    // The language is settled at the call and captured along with the native path, because the
    // callback may run after the caller is gone.
    const QString language = languageCode.isEmpty() ? message_language_code() : languageCode;
    open_with_desktop(QUrl::fromLocalFile(absolute), [native, language](bool opened) {
        if (opened)
            return;
        // Only "E" gives the English message; any other code gives the Chinese one.
        show_message_kind(language == QLatin1String("E")
                              ? QStringLiteral("The file is written, but no program on this computer opens "
                                               "it. It is here:\n")
                                    + native
                              : QStringLiteral("文件已经写好,但本机没有能打开它的程序。文件在:\n") + native,
                          mkInformation);
    });
}
