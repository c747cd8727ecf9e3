#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// One worksheet written as an .xlsx workbook: row 1 the headings (none when empty), then one row per
// entry of rows. A cell's type follows its value: integers and floating values are numbers, everything
// else is text, so a number kept as a string (an HCB number "0012/2020") keeps its leading zeros. Dates
// are written as "yyyy/mm/dd" text (with the time when there is one); null values leave the cell empty.
// An existing file is replaced. Raises with the writer's reason when the file cannot be written.
void write_xlsx_sheet(const QString &fileName, const QString &sheetName, const QStringList &headings,
                      const QList<QVariantList> &rows);
