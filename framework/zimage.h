#pragma once

#include "framework/zform.h"

#include <QStringList>

class QFrame;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
struct TImageDraft;

// Edits the picture of one record (RV_IMAGE, JPEG in the blob). A changed picture is stored under a new
// id and the old row goes. Save stores nothing itself: it leaves the statements in Statements(), which
// the record-edit form sends with the record's own save.
class Tfrm_zimage : public Tfrm_zform
{
    Q_OBJECT
public:
    explicit Tfrm_zimage(QWidget *parent = nullptr);

    QString ImageID;    // the id loaded, after Save the id to store
    QString NewImageID; // the id a changed picture of a stored one is saved under
    bool Changed = false;
    bool Shown = false;

    void LoadImage(const QString &imageId);
    // A new picture chosen earlier in this command and not stored yet: shown as it was chosen. Its id
    // is not stored, so a further change keeps the id and nothing of it is deleted.
    void LoadDraft(const QString &imageId, const TImageDraft &draft);
    // The picture as the editor holds it now.
    TImageDraft Draft() const;
    void SetEditable(const QString &flag);
    QString GetImageID() const;
    QStringList Statements() const { return m_deletes + m_inserts; }
    // Save's statements apart: those that delete a stored picture, and the insert of the new one.
    QStringList DeleteStatements() const { return m_deletes; }
    QStringList InsertStatements() const { return m_inserts; }

    // The picture button after the file dialog: a bitmap is converted to JPEG first.
    void ChooseImageFile(const QString &path);
    void btn_okClick();
    void btn_cancelClick();
    void btn_clearClick();
    void FitPicture();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    QToolButton *btn_ok = nullptr;
    QToolButton *btn_cancel = nullptr;
    QToolButton *btn_clear = nullptr;
    QToolButton *btn_location = nullptr;
    QLabel *lbl_ImageID = nullptr;
    QLabel *lbl_Ref = nullptr;
    QLineEdit *EditImageID = nullptr;
    QLineEdit *EditImageLocation = nullptr;
    QSlider *TrackBarContentWidth = nullptr;
    QSlider *TrackBarContentHeight = nullptr;
    QFrame *ImagePanel = nullptr;
    QLabel *ImageContent = nullptr;

    static constexpr int MaxSide = 533;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString pictureFile() const;
    QByteArray m_picture; // the JPEG shown
    QStringList m_deletes;
    QStringList m_inserts;
    bool m_draft = false; // loaded from a draft: its id is not stored
};
