#pragma once

#include "framework/zdtlmas.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolButton;

// A document type (RV_DOC): how its numbers are built, with an example number rebuilt at every save,
// and the thirty prefixes its documents may be numbered with. Edited in the edit host from the
// document-type list.
class Tfrm_zdocdtl : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    explicit Tfrm_zdocdtl(QWidget *parent = nullptr);

    void Prepare_screen() override;
    void DtlBeforePost() override;

    // Takes what is typed, then shows the example number of the row as it stands.
    void btn_docexampleClick();
    // The example number of the current row built for today.
    QString doc_number_example() const;
    // Sorts the thirty pairs by prefix and description; the empty pairs go to the end.
    void SortDocumentPrefix();

    QLineEdit *EditDocID = nullptr;
    QComboBox *ComboTypeID = nullptr;
    QComboBox *ComboSeqMethod = nullptr;
    QLineEdit *EditDocIncrement = nullptr;
    QLineEdit *EditTableName = nullptr;
    QLineEdit *EditExample = nullptr;
    QToolButton *btn_docexample = nullptr;
    QGroupBox *GroupPrefix = nullptr;
    QToolButton *LabelSortPrefix = nullptr;
    QList<QLineEdit *> EditPrefix;
    QList<QLineEdit *> EditDescription;
    QCheckBox *CheckUseCoPrefix = nullptr;
    QCheckBox *CheckUsePrefix = nullptr;
    QCheckBox *CheckSystemGenerate = nullptr;
    QCheckBox *CheckCheckPeriod = nullptr;
};
