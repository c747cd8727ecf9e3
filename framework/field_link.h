#pragma once

#include "dataaccess/client/dbo_client_dataset.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QWidget;
class TDataField;

// Binds one control to one field of a dataset, as the data-aware controls did: the control shows the
// field of the dataset's current row and follows every move, reload and change of it; typing into the
// control puts the dataset into edit state, and the typed value is written into the field when the
// control is left (or Enter is pressed, or a check box is clicked). A refused write shows the field's
// message and puts the field's value back into the control.
//
// Controls: QLineEdit, QPlainTextEdit, QTextEdit, QCheckBox (with the values stored for ticked and not
// ticked, "Y" and "N" unless set), QComboBox (its text), QDateEdit and QDateTimeEdit (the in-house date
// edits show the null date empty), QDoubleSpinBox and QSpinBox (the currency edits), QLabel (shows only).
// A control the screen made read-only (set_show_only, or its own read-only flag set before the link made it
// so) stays read-only across every refresh; the link makes an edit read-only, grey and passed by Tab while
// its field cannot be written, and takes that back when it can.
// The link belongs to the control and goes with it.
class TFieldLink : public QObject
{
    Q_OBJECT
public:
    TFieldLink(QWidget *control, TdbOClientDataset *dataset, const QString &fieldName);

    QWidget *control() const { return m_control; }
    TdbOClientDataset *dataSet() const { return m_dataset; }
    QString fieldName() const { return m_fieldName; }
    // The field, or nullptr while the dataset does not have it (closed, or another statement).
    TDataField *field() const;

    void setCheckValues(const QString &checked, const QString &unchecked);

    // Field to control.
    void refresh();
    // Control to field, when the user changed the control; raises when the field refuses the value.
    void updateRecord();
    bool isModified() const { return m_modified; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVariant controlValue() const;
    void showValue(const TDataField *field);
    // The control read-only when the field is, or when the screen made it so; and the look of it.
    void applyReadOnly(bool fieldReadOnly);
    void userChanged();
    void commit();

    QPointer<QWidget> m_control;
    QPointer<TdbOClientDataset> m_dataset;
    QString m_fieldName;
    QString m_checked = QStringLiteral("Y");
    QString m_unchecked = QStringLiteral("N");
    bool m_modified = false;
    bool m_loading = false;
    bool m_readOnlyByLink = false; // the control is read-only because its field is, not by the screen
    bool m_applyingReadOnly = false;
    bool m_lookReadOnly = false; // the read-only look is on
};

// Creates the link of control to a field (replacing an earlier one) and shows the field at once.
TFieldLink *bind_field(QWidget *control, TdbOClientDataset *dataset, const QString &fieldName);
// bind_field, and a line edit without a length of its own takes its text field's width, so that nothing
// longer than the column holds can be typed and no screen repeats a column's length. The width is the
// field's as the dataset knows it, from the server's description of an open dataset or from the layout of
// a closed one; an edit the screen gave a length keeps it.
TFieldLink *bind_sized(QWidget *control, TdbOClientDataset *dataset, const QString &fieldName);
// The link of a control, nullptr when it has none.
TFieldLink *field_link_of(const QWidget *control);

// Focuses the control bound to field, the one on the active window first; nothing when no shown control
// is bound to it. The data modules' rules name the field they refuse through this (installed at start by
// install_field_focus), so that the user lands where the input must be corrected.
void focus_field_control(TDataField *field);
void install_field_focus();
