#pragma once

#include <QString>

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

// Opens a file the program has just written with the desktop's program for it. When the desktop has none
// (or it fails to open the file), an information box tells the clerk where the file is, so that an export
// never seems to have done nothing; in the language of the messages (message_language.h). False when it
// could not be opened.
bool open_written_file(const QString &path);

// Where an export is proposed: fileName in the folder the clerk last wrote an export to during this run,
// or else in the clerk's documents folder (never the program's own folder, the working directory).
QString export_proposed_path(const QString &fileName);
// Notes the folder of a file just exported, so the next export is proposed there.
void remember_export_folder(const QString &path);
