#pragma once

#include "framework/zlst3.h"
#include "shell/document_numbering_rules.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTreeWidget;

// The sequence summary of a document type: for a year and one of its prefixes, each month's counter
// beside the number of documents of that month stored with the prefix.
class Tfrm_zdocdtl2 : public Tfrm_zlst3
{
    Q_OBJECT
public:
    explicit Tfrm_zdocdtl2(QWidget *parent = nullptr);

    void SetupForm() override;
    // The comparison for the chosen year and prefix; nothing while no prefix is chosen.
    void SpinYearChange();

    QLineEdit *EditDocID = nullptr;
    QLineEdit *EditSeqMethod = nullptr;
    QSpinBox *SpinYear = nullptr;
    QComboBox *ComboPrefix = nullptr;
    QTreeWidget *ListSummary = nullptr;
    QLabel *LabelTotalUsed = nullptr;
    QLabel *LabelTotalTransaction = nullptr;

private:
    DocNumbering m_doc;
    bool m_loading = false;
};
