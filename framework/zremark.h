#pragma once

#include "framework/zform.h"

#include <QStringList>

class QFontComboBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QSpinBox;
class QToolButton;
struct TRemarkDraft;

// Enter pressed in a remark memo that keeps to a line limit (0: none): on a line before the last the
// caret moves to the start of the next line instead of adding one; on the last line a new line is refused
// once the memo holds limit lines. True when the key is used up so.
bool remark_line_limit_takes_enter(QPlainTextEdit *memo, int limit);

// Edits the remark of one record (RV_REMARK2) with its font, line limit and width. Save stores nothing
// itself: it leaves the statements that store the remark in Statements(), which the record-edit form
// sends with the record's own save, so a record that is then cancelled keeps its remark as it was.
class Tfrm_zremark : public Tfrm_zform
{
    Q_OBJECT
public:
    explicit Tfrm_zremark(QWidget *parent = nullptr);

    // The id being edited and, after Save, the id to store in the record (empty: no remark any more).
    QString RemarkID;

    void LoadRemark(const QString &remarkId);
    // A remark edited earlier in this command and not stored yet: shown as it was last edited.
    void LoadDraft(const QString &remarkId, const TRemarkDraft &draft);
    // The remark as the editor holds it now.
    TRemarkDraft Draft() const;
    void SetEditable(const QString &flag);
    void SetContentWidth(int pixels);
    // What Save prepared for the record's save request.
    QStringList Statements() const { return m_statements; }

    void btn_okClick();
    void btn_cancelClick();
    // The reference search: picks a remark of the library and appends its text.
    void EditRefRemarkButtonClick();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    QLineEdit *EditRefRemark = nullptr;
    QToolButton *btn_refsearch = nullptr;
    QLineEdit *EditRemarkID = nullptr;
    QToolButton *btn_ok = nullptr;
    QToolButton *btn_cancel = nullptr;
    QFontComboBox *ComboFontName = nullptr;
    QComboBox *ComboFontSize = nullptr;
    QSpinBox *SpinLineLimit = nullptr;
    QSlider *TrackBarContentWidth = nullptr;
    QPlainTextEdit *MemoRemarkContent = nullptr;

    static constexpr int MaxContentWidth = 600;

private:
    void applyFont(const QString &name, int size);
    void setMemoWidth(int width);

    QStringList m_statements;
};
