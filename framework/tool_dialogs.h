#pragma once

#include <QDialog>

class QCalendarWidget;
class QLineEdit;

// The small tools of every screen's popup menu: a desk calculator and a month calendar.

class TCalculatorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TCalculatorDialog(QWidget *parent = nullptr);

    // Feeds one key as the buttons do: digits, ".", "+", "-", "*", "/", "=", "C".
    void press(const QString &key);
    QString display() const;

private:
    void applyPending();

    QLineEdit *m_display;
    double m_accumulator = 0;
    QString m_pendingOp;
    bool m_startNew = true;
};

class TCalendarDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TCalendarDialog(QWidget *parent = nullptr);
    QCalendarWidget *calendar() const { return m_calendar; }

private:
    QCalendarWidget *m_calendar;
};
