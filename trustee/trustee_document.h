#pragma once

#include "framework/zdocument.h"

#include <functional>

class QLineEdit;
class QToolButton;
class TdbOClientDataset;

// What the trustee document screens share on top of the document screen: English captions and
// questions, exit and line delete with their own questions, the save that closes with the clerk's
// message, and the case picker whose pick reaches the record.
class Tfrm_trusteedocument : public Tfrm_zdocument
{
    Q_OBJECT
public:
    Tfrm_trusteedocument(const TDocumentDefinition &definition, QWidget *parent = nullptr);
    ~Tfrm_trusteedocument() override;

    // Exit: refused while a line is open; "Close Now?" with Yes closes and drops what was typed.
    void btn_exitClick();
    // Delete: the definition's delete check, then "Delete this detail?".
    void btn_detaildelClick() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    static const QString kFinishEditing; // "Please finish editing !"

protected:
    // The save: the base's question, checksFirst (what the screen tests before an open line refuses the
    // save), the open-line refusal, the document stored in one request, SavedText shown and the window
    // closed. A view only closes. Returns the document's number.
    QString SaveAndClose(const std::function<void()> &checksFirst = {});
    // What the clerk is told after a save.
    virtual QString SavedText(const QString &number) const;

    // The case number editor of a panel (bound to CASENO, typed in upper case) and the job-case picker's
    // button beside it ("&2"), whose click runs onPick.
    QLineEdit *CaseNoField(QWidget *panel);
    QToolButton *CaseButton(QWidget *panel, const std::function<void()> &onPick);
    // Runs onEnter under the error guard when the clerk presses Enter in edit (its text is in its field by
    // then).
    void OnEnter(QLineEdit *edit, const std::function<void()> &onEnter);

    // The job-case picker over edit; the picked number is written into column of record (the picker
    // itself writes into the edit only).
    void PickCase(QLineEdit *edit, TdbOClientDataset *record, const char *column);
};

// The refusal of a save worded again in English, for the screens that speak English whatever the
// session's: the save waits for the server in an event loop where every other screen goes on in the
// session's language, so the English is not held across it but put in afterwards. The changed-elsewhere
// and the number-taken refusals (number: the document's number, empty when it has none); any other
// message comes back as it is.
QString english_save_refusal(const QString &message, const QString &number);
