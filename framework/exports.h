#pragma once

#include <QString>

class QWidget;
class TKWDBGrid;

// The one grid-to-Excel writer: the rows of a grid as a minimal BIFF worksheet (framework/biff_writer.h)
// that spreadsheet programs open without a workbook around it.
class TExports
{
public:
    // Writes the grid's shown columns, in grid order, for every row of its dataset: integer fields as
    // integer cells, floating-point, currency and BCD fields as number cells, everything else as text
    // cells with the grid's display text. With titles, the column titles make the first row. An existing
    // file is replaced. The dataset stays on its current row. Refuses more rows than the format can
    // number before touching the file.
    void ExportGridToExcel(const QString &FileName, bool WithTitles, TKWDBGrid *Grid);
};

extern TExports GlobalExports;

// Opens a file the program has just written with the desktop's program for it, without waiting for the
// desktop. When the desktop has none (or it fails to open the file), an information box tells the clerk
// where the file is as soon as that is known, so that an export never seems to have done nothing; in
// languageCode ("E" English, "C" Chinese), or in the language of the messages (message_language.h) as it
// is at the call when it is empty. A screen that speaks one language whatever the session's passes it
// here rather than holding a MessageLanguage, which would be gone by the time the desktop answers.
void open_written_file(const QString &path, const QString &languageCode = QString());

// Where every file dialog of the program opens (the exports, the backup and its restore, a picture or
// a document to take in): the folder the clerk last wrote a file to during this run, or else the clerk's
// documents folder, or else the home folder; never the program's own folder, the working directory or
// the temporary folder its server works in.
QString file_dialog_folder();
// Where an export is proposed: fileName in file_dialog_folder().
QString export_proposed_path(const QString &fileName);
// The save dialog of every export of a report or a grid: titled "导出" ("Export" when captions are
// English), opening at proposed, offering filter. The name chosen; empty when cancelled.
QString ask_export_file_name(QWidget *parent, const QString &proposed, const QString &filter);
// Notes the folder of a file just written where the clerk chose, so the next dialog opens there.
void remember_export_folder(const QString &path);
