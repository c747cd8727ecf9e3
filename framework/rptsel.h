#pragma once

#include "framework/zrptsel.h"

// "Report Management Center": the report centre every launcher creates. The user sees only the embedded
// report form; without one it opens on the output jobs.
class Tfrm_rptsel : public Tfrm_zrptsel
{
    Q_OBJECT
public:
    explicit Tfrm_rptsel(QWidget *parent = nullptr);

protected:
    void FormCreate() override;
};

// Runs a report through the centre: loads it with its key value, sets the output (0 to 3) and either
// processes it at once without showing the centre, or shows the centre modally.
void run_report_centre(const QString &reportId, const QString &keyValue, int output, bool runAtOnce);
// Shows the centre modally with the report loaded (the menu's report programs).
void open_report_centre(const QString &reportId, const QString &keyValue = QString());

// Registers the centre and the report classes its unit owns, and points the list screens' print paths
// at it.
void register_report_centre();
