#pragma once

#include <QString>

// What the report bases ask of the database, free of windows: the statement a report runs once it is
// printed, and the sender's and company's particulars a letter prints.

// Runs a report's configured after-print statement (the documents it marks printed); nothing for an
// empty one. Raises the request's error.
void run_after_print_statement(const QString &sql);

// The clerk a letter comes from: his name and his floor's telephone and fax (empty when unknown).
struct TLetterSender
{
    QString staffName;
    QString floorTel;
    QString floorFax;
};
TLetterSender letter_sender(const QString &userCode);

// The company's particulars of RV_RCO (empty without its row).
struct TCompanyContact
{
    QString name;
    QString address1;
    QString address2;
    QString phone;
    QString fax;
    QString email;
};
TCompanyContact company_contact();
