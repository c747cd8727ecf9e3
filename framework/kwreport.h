#pragma once

#include <QString>

#include <functional>

// The report-preparation component: runs a report's three preparation steps in a fixed order, create the
// temporary table, fill it with live or test data, initialise the report. A step that is not assigned is
// skipped.
class TKWReport
{
public:
    using TNotifyEvent = std::function<void(TKWReport &sender)>;

    bool TestMode = false;
    // Run after the report has been printed on a printer.
    QString UpdateDocTableSQL;

    TNotifyEvent InitReport;
    TNotifyEvent CrtTempTable;
    TNotifyEvent WriteTempTableTestData;
    TNotifyEvent WriteTempTableLiveData;

    void Execute()
    {
        if (CrtTempTable)
            CrtTempTable(*this);
        const TNotifyEvent &fill = TestMode ? WriteTempTableTestData : WriteTempTableLiveData;
        if (fill)
            fill(*this);
        if (InitReport)
            InitReport(*this);
    }
};
