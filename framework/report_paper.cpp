#include "framework/report_paper.h"

#include "dataaccess/dm/dm_master1.h"
#include "framework/report_engine.h"

#include <QPageSize>

QSizeF report_paper_size_mm(const QString &name)
{
    static const struct
    {
        const char *name;
        QPageSize::PageSizeId id;
    } sizes[] = {{"A3", QPageSize::A3}, {"A4", QPageSize::A4},         {"A5", QPageSize::A5},
                 {"B5", QPageSize::B5}, {"LETTER", QPageSize::Letter}, {"LEGAL", QPageSize::Legal}};
    for (const auto &s : sizes)
        if (name.trimmed().compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return QPageSize(s.id).size(QPageSize::Millimeter);
    return QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
}

bool apply_workstation_paper(TReportPageSetup &page)
{
    if (!dm_master1 || !dm_master1->UseCustomPaper)
        return false;
    page.PaperName = dm_master1->PaperName;
    page.PaperMm = page.PaperName.trimmed().toUpper() == QLatin1String("CUSTOM")
                       ? QSizeF(dm_master1->PaperWidth, dm_master1->PaperHeight)
                       : report_paper_size_mm(page.PaperName);
    page.TopMm = dm_master1->MarginTop;
    page.BottomMm = dm_master1->MarginBottom;
    page.LeftMm = dm_master1->MarginLeft;
    page.RightMm = dm_master1->MarginRight;
    return true;
}
