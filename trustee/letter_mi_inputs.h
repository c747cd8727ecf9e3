#pragma once

#include <QString>

class QDateEdit;
class QLineEdit;
class QToolButton;
class QWidget;

// The input controls both missing-income screens build their range and date inputs from.

// A text-only tool button; "..." makes the search button of an edit.
QToolButton *mi_button(QWidget *parent, const char *name, const QString &text, const QString &tip = {});
QLineEdit *mi_edit(QWidget *parent, const char *name, int maxLength);
// A date as "yyyy/MM/dd" with a calendar; 1 January 1900, the screens' empty date, can still be chosen.
QDateEdit *mi_date_edit(QWidget *parent, const char *name);
