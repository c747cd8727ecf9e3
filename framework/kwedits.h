#pragma once

#include <QDateEdit>
#include <QDoubleSpinBox>

class TFieldLink;
class TdbOClientDataset;

// The in-house edits: date edits with English day and month names in their calendar, and currency
// edits with two decimals and thousands separators. The data-aware kinds bind to a dataset field
// through TFieldLink.

// A date edit 23 pixels high with a drop-down calendar; dates show in the system's date format, and an
// empty edit (the null date) shows nothing.
class TKWDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit TKWDateEdit(QWidget *parent = nullptr);

    // Empty: the date zero of the system, which a data-aware edit writes as null.
    void clear() override;
    bool isEmpty() const;

protected:
    // Tab leaves the edit for the next control, as from every other editor of a form; the year, month
    // and day are reached with the arrow keys, the cursor and the separators typed between them.
    bool focusNextPrevChild(bool next) override;
    // A date is typed the way it shows: "2026/02/15", "2026-02-15", "2026.2.15" or "20260215". A
    // separator ends the part being typed (a part filled to its width has moved on by itself), and a part
    // that makes no date (13 as a month, 30 February) is refused there, with a message, instead of being
    // bent into a near date.
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void refuseTyped(const QString &message);

    QString m_typed; // the digits typed into the part m_typedSection so far
    int m_typedSection = -1;
    bool m_inKeyPress = false;    // a key (not Tab) is being handled
    QDate m_beforeTyping;         // the date before the clerk began typing, since the edit took the focus
    bool m_wholeDateNext = false; // the edit has just taken the focus: typing starts at the first part
    bool m_focusByClick = false;  // the focus came with a click whose press is still to arrive
};

class TKWDBDateEdit : public TKWDateEdit
{
    Q_OBJECT
public:
    explicit TKWDBDateEdit(QWidget *parent = nullptr);
    void setDataField(TdbOClientDataset *dataset, const QString &fieldName);
    TFieldLink *fieldLink() const { return m_link; }

private:
    TFieldLink *m_link = nullptr;
};

// The data-aware date edit of the record screens: framed, date only, editable.
class TKWcxDBDateEdit : public TKWDBDateEdit
{
    Q_OBJECT
public:
    explicit TKWcxDBDateEdit(QWidget *parent = nullptr);
};

// A right-aligned amount edit: value 0 at start, two decimals, shown with the display format
// ",0.00;-,0.00" (1234.5 shows as 1,234.50, -3 as -3.00).
class TKWCurrencyEdit : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit TKWCurrencyEdit(QWidget *parent = nullptr);

    QString DisplayFormat() const { return m_displayFormat; }
    // Another format (",0.00##;-,0.00##"); the edit keeps as many decimals as the format can show.
    void setDisplayFormat(const QString &format);

    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &text, int &pos) const override;

private:
    QString m_displayFormat = QStringLiteral(",0.00;-,0.00");
};

class TKWDBCurrencyEdit : public TKWCurrencyEdit
{
    Q_OBJECT
public:
    explicit TKWDBCurrencyEdit(QWidget *parent = nullptr);
    void setDataField(TdbOClientDataset *dataset, const QString &fieldName);
    TFieldLink *fieldLink() const { return m_link; }

private:
    TFieldLink *m_link = nullptr;
};
