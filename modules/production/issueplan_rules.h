#pragma once

#include <QDate>
#include <QString>

struct TDocumentDefinition;

// The production plan's checks and its document, free of windows. Every check raises AppError with the
// message the clerk sees.

// The values of one plan line that line OK checks.
struct TIssuePlanLineValues
{
    QString ItemNo;
    QString WhUnitNo;
    double Qty = 0;
    double FinishQty = 0; // kept by the database from production receipts
};

// The line checks of line OK in their order.
void issueplan_check_line(const TIssuePlanLineValues &line);

// Something of the line was completed: its product is fixed and it cannot be deleted.
bool issueplan_line_completed(double finishQty);

// Raises the refusal of deleting a line of which something was completed.
void issueplan_check_line_delete(double finishQty);

// The save's date check; dateCaption is the caption of the date's label.
void issueplan_check_header(const QDate &bookDate, const QDate &today, const QString &dateCaption);

// The production plan ("ISSUEPLAN", prefix "IO") on its own tables.
const TDocumentDefinition &issueplan_document();

// The plan as its screen edits it: the number's caption and the lines' item lookup.
const TDocumentDefinition &issueplan_screen_document();
