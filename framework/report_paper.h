#pragma once

#include <QSizeF>
#include <QString>

struct TReportPageSetup;

// A named paper's size in millimetres ("A3", "A4", "A5", "B5", "LETTER", "LEGAL"; any other name A4).
QSizeF report_paper_size_mm(const QString &name);

// The workstation's own page setup (paper setup, kept in the data module) onto a report's page, when
// the workstation uses one: the paper by name, or the custom width and height for "CUSTOM", and the
// four margins. False, and the page as designed, otherwise.
bool apply_workstation_paper(TReportPageSetup &page);
