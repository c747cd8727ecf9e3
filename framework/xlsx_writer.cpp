/*
 * Writes a table of QVariant rows to one .xlsx worksheet through libxlsxwriter. write_cell chooses
 * a number or a string cell for each value, cell_text turns the other values into text, and
 * shown_width measures that text so every column can be sized once all rows are written. The first
 * failing call stops the writing; the workbook is still closed, the partial file removed and the
 * error raised.
 */
#include "framework/xlsx_writer.h"

#include "dataaccess/routines/app_error.h"

#include <QDateTime>
#include <QFile>

#include <xlsxwriter.h>

namespace {

QString cell_text(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    case QMetaType::QDateTime: {
        const QDateTime t = value.toDateTime();
        // A midnight time counts as a plain date, so a QDateTime of 2020-03-05 00:00 is written as
        // "2020/03/05".
        return t.time() == QTime(0, 0) ? t.date().toString(QStringLiteral("yyyy/MM/dd"))
                                       : t.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    }
    default:
        return value.toString();
    }
}

lxw_error write_cell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QVariant &value)
{
    // Invalid and null values write no cell and report success, so an empty value never stops the
    // export.
    if (!value.isValid() || value.isNull())
        return LXW_NO_ERROR;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
        return worksheet_write_number(sheet, row, col, value.toDouble(), nullptr);
    default:
        break;
    }
    const QString text = cell_text(value);
    if (text.isEmpty())
        return LXW_NO_ERROR;
    return worksheet_write_string(sheet, row, col, text.toUtf8().constData(), nullptr);
}

// How wide a cell's text shows, in the widths of a digit: a Chinese character takes two.
int shown_width(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    // Doubles and floats are measured as two-decimal text: 1234.5 becomes "1234.50", seven wide.
    // Other values are measured by their cell text.
    const QString text = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float
                             ? QString::number(value.toDouble(), 'f', 2)
                             : cell_text(value);
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

} // namespace

void write_xlsx_sheet(const QString &fileName, const QString &sheetName, const QStringList &headings,
                      const QList<QVariantList> &rows)
{
    // The writer builds the file on close; an old file is removed first so a failure never leaves the
    // previous export looking like the new one.
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        raise_error(QStringLiteral("The file (%1) cannot be replaced.").arg(fileName));
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook *book = workbook_new(path.constData());
    if (!book)
        raise_error(QStringLiteral("The file (%1) cannot be written.").arg(fileName));
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
    // A missing sheet is turned into an error here, so the loops below write nothing and the
    // failure is raised after the close.
    lxw_error error = sheet ? LXW_NO_ERROR : LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    lxw_row_t row = 0;
    if (sheet && !headings.isEmpty()) {
        for (int c = 0; c < headings.size() && !error; ++c)
            error = write_cell(sheet, row, lxw_col_t(c), headings.at(c));
        ++row;
    }
    // Each column as wide as its widest cell, so that nothing is cut on the screen or in print.
    QList<int> widths(headings.size(), 0);
    for (int c = 0; c < headings.size(); ++c)
        widths[c] = shown_width(headings.at(c));
    for (const QVariantList &values : rows) {
        if (!sheet || error)
            break;
        for (int c = 0; c < values.size() && !error; ++c) {
            error = write_cell(sheet, row, lxw_col_t(c), values.at(c));
            // A row with more cells than there are headings grows the width list, so its extra
            // columns are sized as well.
            if (c >= widths.size())
                widths.resize(c + 1, 0);
            widths[c] = qMax(widths[c], shown_width(values.at(c)));
        }
        ++row;
    }
    // Widths are clamped to 8..100 and padded by 2: a widest cell of 3 gives 10, and one of 150
    // gives 102.
    for (int c = 0; sheet && !error && c < widths.size(); ++c)
        error =
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qBound(8, widths[c], 100) + 2, nullptr);
    // The workbook is closed even after an error, so it is always finished; a close error is
    // reported only when nothing failed before it.
    const lxw_error closed = workbook_close(book);
    if (!error)
        error = closed;
    if (error) {
        QFile::remove(fileName);
        raise_error(QStringLiteral("The file (%1) cannot be written: %2")
                        .arg(fileName, QString::fromUtf8(lxw_strerror(error))));
    }
}
