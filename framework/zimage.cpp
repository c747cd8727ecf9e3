/*
 * Edits a record's picture in a dialog and holds the change for the record form's save. The editor
 * loads a picture by id (from an item picture file on disk when one exists, otherwise from
 * storage), a draft the record form kept, or nothing with a fresh id. Choosing a file reads it (a
 * bitmap is first converted to a JPEG in the report temp folder), marks Changed and fits the
 * panel; the sliders set the shown width and height. Save only builds delete and insert
 * statements; ProcessImageField holds them in the record form keyed "image:" plus the id, keeps a
 * draft of the new picture and writes the resulting id into the dataset field.
 */
#include "framework/zimage.h"

#include "framework/exports.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/small_helpers.h"
#include "framework/error_guard.h"
#include "framework/form_registry.h"
#include "framework/pictures.h"
#include "framework/zdtlmas.h"
#include "framework/zimage_rules.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QToolButton *button(QWidget *parent, QLayout *layout, const char *name, const QString &text,
                    const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    layout->addWidget(b);
    return b;
}

QString converted_picture_file()
{
    // One fixed file in the report temp folder: each conversion overwrites the last one.
    return QDir(rvglobal1().RptTempPath()).filePath(QStringLiteral("bmp2jpg.jpg"));
}

bool is_bitmap(const QString &path)
{
    // ".bmp" anywhere in the path, in any case, counts: "a.BMP" does.
    return path.contains(QLatin1String(".bmp"), Qt::CaseInsensitive);
}

QByteArray read_file(const QString &path)
{
    QFile file(path);
    // An unreadable file goes to raise_error with its native path.
    if (!file.open(QIODevice::ReadOnly))
        raise_error(QStringLiteral("Cannot read the picture ") + QDir::toNativeSeparators(path));
    return file.readAll();
}

} // namespace

Tfrm_zimage::Tfrm_zimage(QWidget *parent)
    : Tfrm_zform(parent)
{
    setWindowTitle(QStringLiteral("Image Editing"));
    auto *top = new QFrame(this);
    auto *bar = new QHBoxLayout(top);
    bar->setContentsMargins(2, 2, 2, 2);
    btn_ok = button(top, bar, "btn_ok", QStringLiteral("Save"), QStringLiteral("Ctrl-Enter: Save"));
    btn_cancel = button(top, bar, "btn_cancel", QStringLiteral("Cancel"), QStringLiteral("Reject"));
    btn_clear = button(top, bar, "btn_clear", QStringLiteral("Clear"), QStringLiteral("Clear Picture"));
    bar->addStretch(1);
    insertTopWidget(top);
    addChineseCaption(btn_ok, QStringLiteral("保存"));
    addChineseCaption(btn_cancel, QStringLiteral("取消"));
    addChineseCaption(btn_clear, QStringLiteral("清除"));

    auto *layout = new QVBoxLayout(clientArea());
    auto *form = new QFormLayout;
    lbl_ImageID = new QLabel(QStringLiteral("Image ID"), clientArea());
    addChineseCaption(lbl_ImageID, QStringLiteral("图片编号"));
    EditImageID = new QLineEdit(clientArea());
    EditImageID->setObjectName(QStringLiteral("EditImageID"));
    EditImageID->setReadOnly(true);
    form->addRow(lbl_ImageID, EditImageID);
    lbl_Ref = new QLabel(QStringLiteral("Ref."), clientArea());
    addChineseCaption(lbl_Ref, QStringLiteral("路劲"));
    auto *location = new QHBoxLayout;
    EditImageLocation = new QLineEdit(clientArea());
    EditImageLocation->setObjectName(QStringLiteral("EditImageLocation"));
    EditImageLocation->setReadOnly(true);
    btn_location = new QToolButton(clientArea());
    btn_location->setText(QStringLiteral("..."));
    location->addWidget(EditImageLocation);
    location->addWidget(btn_location);
    form->addRow(lbl_Ref, location);
    layout->addLayout(form);
    TrackBarContentWidth = new QSlider(Qt::Horizontal, clientArea());
    TrackBarContentWidth->setObjectName(QStringLiteral("TrackBarContentWidth"));
    // Width runs 0 to MaxSide. The height slider is inverted: shown height is MaxSide minus its
    // position, so its start at 0 stands for a height of MaxSide.
    TrackBarContentWidth->setRange(0, MaxSide);
    TrackBarContentWidth->setValue(MaxSide);
    layout->addWidget(TrackBarContentWidth);
    auto *picture = new QHBoxLayout;
    TrackBarContentHeight = new QSlider(Qt::Vertical, clientArea());
    TrackBarContentHeight->setObjectName(QStringLiteral("TrackBarContentHeight"));
    TrackBarContentHeight->setRange(0, MaxSide);
    TrackBarContentHeight->setValue(0);
    picture->addWidget(TrackBarContentHeight);
    ImagePanel = new QFrame(clientArea());
    ImagePanel->setObjectName(QStringLiteral("ImagePanel"));
    auto *panel = new QVBoxLayout(ImagePanel);
    panel->setContentsMargins(0, 0, 0, 0);
    ImageContent = new QLabel(ImagePanel);
    ImageContent->setObjectName(QStringLiteral("ImageContent"));
    ImageContent->setScaledContents(true);
    panel->addWidget(ImageContent);
    // Top-left alignment keeps the fixed-size panel in the corner instead of centred.
    picture->addWidget(ImagePanel, 1, Qt::AlignTop | Qt::AlignLeft);
    layout->addLayout(picture, 1);

    connect(btn_ok, &QToolButton::clicked, this, guarded(this, [this] { btn_okClick(); }));
    connect(btn_cancel, &QToolButton::clicked, this, guarded(this, [this] { btn_cancelClick(); }));
    connect(btn_clear, &QToolButton::clicked, this, guarded(this, [this] { btn_clearClick(); }));
    connect(btn_location, &QToolButton::clicked, this, guarded(this, [this] {
                const QString path =
                    QFileDialog::getOpenFileName(this, QStringLiteral("Select Image"), file_dialog_folder(),
                                                 QStringLiteral("Pictures (*.jpg *.jpeg *.bmp)"));
                if (!path.isEmpty())
                    ChooseImageFile(path);
            }));
    connect(TrackBarContentWidth, &QSlider::valueChanged, this, [this](int width) {
        // Before the first show, and while FitPicture sets the sliders, a slider move does not
        // resize the panel.
        if (Shown)
            ImagePanel->setFixedWidth(width);
    });
    connect(TrackBarContentHeight, &QSlider::valueChanged, this, [this](int position) {
        if (Shown)
            ImagePanel->setFixedHeight(MaxSide - position);
    });
    enableKeyPreview();
}

void Tfrm_zimage::showEvent(QShowEvent *event)
{
    Tfrm_zform::showEvent(event);
    Shown = true;
}

void Tfrm_zimage::LoadImage(const QString &imageId)
{
    BusyCursor busy;
    if (imageId.isEmpty()) {
        // A new picture: ImageID equals NewImageID, so the save stores under it and deletes
        // nothing.
        ImageID = next_key_no(QStringLiteral("genno"));
        NewImageID = ImageID;
    } else {
        // An item picture file on disk wins over a stored picture; only the stored one carries a
        // saved width and height, and FitPicture below then sets both sliders from the picture's
        // own size when the content decodes.
        const QString itemFile = item_picture_path(imageId);
        if (!itemFile.isEmpty() && QFile::exists(itemFile)) {
            m_picture = read_file(itemFile);
            EditImageLocation->setText(itemFile);
        } else {
            if (const std::optional<TStoredPicture> stored = load_stored_picture(imageId)) {
                EditImageLocation->setText(stored->description);
                TrackBarContentWidth->setValue(stored->width);
                TrackBarContentHeight->setValue(MaxSide - stored->height);
                m_picture = stored->content;
            }
        }
        ImageID = imageId;
        // A different new id: a changed picture is stored under it at save and the old id deleted.
        NewImageID = next_key_no(QStringLiteral("genno"));
        FitPicture();
    }
    EditImageID->setText(ImageID);
}

void Tfrm_zimage::LoadDraft(const QString &imageId, const TImageDraft &draft)
{
    // m_draft stops a clear from deleting a picture that was never stored; equal ids mean saving
    // again keeps the same id with no delete.
    m_draft = true;
    ImageID = imageId;
    NewImageID = imageId;
    EditImageLocation->setText(draft.location);
    m_picture = draft.content;
    FitPicture();
    EditImageID->setText(ImageID);
}

TImageDraft Tfrm_zimage::Draft() const
{
    TImageDraft draft;
    draft.location = EditImageLocation->text();
    draft.content = m_picture;
    draft.width = TrackBarContentWidth->value();
    draft.height = MaxSide - TrackBarContentHeight->value();
    return draft;
}

void Tfrm_zimage::SetEditable(const QString &flag)
{
    // Only "Y" enables; any other text, empty included, gives view mode.
    const bool editable = flag == QLatin1String("Y");
    btn_ok->setEnabled(editable);
    btn_clear->setEnabled(editable);
    btn_location->setEnabled(editable);
    SetStatusText(PanelMsg, editable ? QStringLiteral("Edit Mode") : QStringLiteral("View Mode only"));
}

QString Tfrm_zimage::GetImageID() const
{
    // No location means no picture, so the id is "" even when a fresh ImageID was drawn.
    return EditImageLocation->text().isEmpty() ? QString() : ImageID;
}

QString Tfrm_zimage::pictureFile() const
{
    const QString location = EditImageLocation->text();
    return is_bitmap(location) ? converted_picture_file() : location;
}

void Tfrm_zimage::ChooseImageFile(const QString &path)
{
    // the path as it is: file names are case-sensitive here
    EditImageLocation->setText(path);
    if (is_bitmap(path)) {
        // m_picture holds the converted bytes; at save pictureFile reads that converted file
        // again.
        bmp_to_jpeg(path, converted_picture_file());
        m_picture = read_file(converted_picture_file());
    } else {
        m_picture = read_file(path);
    }
    Changed = true;
    FitPicture();
}

void Tfrm_zimage::FitPicture()
{
    QImage picture;
    // Empty or undecodable content only clears the label; sliders and panel size stay.
    if (m_picture.isEmpty() || !picture.loadFromData(m_picture)) {
        ImageContent->clear();
        return;
    }
    // Each side is capped on its own, without keeping the aspect, and the label stretches to fit:
    // with a MaxSide of 400, a 1000 by 300 picture shows at 400 by 300.
    const int width = std::min(picture.width(), int(MaxSide));
    const int height = std::min(picture.height(), int(MaxSide));
    const bool shown = Shown;
    // Shown is cleared while both sliders move so their slots do not resize the panel one side at
    // a time, then restored.
    Shown = false;
    TrackBarContentWidth->setValue(width);
    TrackBarContentHeight->setValue(MaxSide - height);
    Shown = shown;
    ImagePanel->setFixedSize(width, height);
    ImageContent->setPixmap(QPixmap::fromImage(picture));
}

void Tfrm_zimage::btn_clearClick()
{
    if (!btn_clear->isEnabled())
        return;
    EditImageLocation->clear();
    ImageContent->clear();
    m_picture.clear();
    Changed = true;
}

void Tfrm_zimage::btn_okClick()
{
    if (!btn_ok->isEnabled())
        return;
    // Rebuilt on each save, so a second OK does not repeat statements.
    m_deletes.clear();
    m_inserts.clear();
    if (Changed) {
        BusyCursor busy;
        const QString location = EditImageLocation->text();
        if (!location.isEmpty()) {
            const QByteArray content = read_file(pictureFile());
            // For example, loaded "A" with new id "B": "A" is deleted and the picture stored under
            // "B". For a new picture or a draft the ids are equal and only inserts are built.
            if (ImageID != NewImageID) {
                if (!ImageID.isEmpty())
                    m_deletes << delete_picture_statement(ImageID);
                ImageID = NewImageID;
            }
            // a longer path is cut to what the column holds
            m_inserts +=
                store_picture_statements(ImageID, {location, TrackBarContentWidth->value(),
                                                   MaxSide - TrackBarContentHeight->value(), content});
        } else if (!ImageID.isEmpty()) {
            // A cleared draft produces no delete since it was never stored; ImageID is cleared
            // either way.
            if (!m_draft)
                m_deletes << delete_picture_statement(ImageID);
            ImageID.clear();
        }
    }
    done(QDialog::Accepted);
}

void Tfrm_zimage::btn_cancelClick()
{
    done(QDialog::Rejected);
}

void Tfrm_zimage::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // Escape cancels; Ctrl+Enter saves only while Save is visible, and btn_okClick itself refuses
    // when it is disabled. Setting key to 0 consumes the key.
    if (key == Qt::Key_Escape) {
        key = 0;
        btn_cancelClick();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (shift & Qt::ControlModifier)) {
        key = 0;
        if (btn_ok->isVisible())
            btn_okClick();
    }
}

// --- the record-edit base's picture helpers ---

void Tfrm_zdtlmas::ProcessImageField(TdbOClientDataset *DataSet, const QString &FieldName)
{
    // The id in the field decides the load: one with a draft held in this command reopens as last
    // edited, any other loads from disk or storage, an empty one starts a new picture.
    std::unique_ptr<Tfrm_zimage> editor;
    const QString id = DataSet->FieldByName(FieldName)->asString();
    // a new picture chosen before in this command is not stored yet: the editor shows it from its draft
    const bool draft = !id.isEmpty() && m_imageDrafts.contains(id);
    {
        BusyCursor busy;
        // Made inside the busy scope, so the cursor is back before exec waits on the user.
        editor.reset(make_form<Tfrm_zimage>());
        if (draft)
            editor->LoadDraft(id, m_imageDrafts.value(id));
        else
            editor->LoadImage(id);
        // Editable only while the command inserts, edits or copies.
        editor->SetEditable(DtlStatus == doInsert || DtlStatus == doEdit || DtlStatus == doCopy
                                ? QStringLiteral("Y")
                                : QStringLiteral("N"));
    }
    // A cancel leaves held statements, drafts and the field as they were.
    if (editor->exec() != QDialog::Accepted)
        return;
    if (editor->Changed) {
        // Holding an empty list under the old draft's key drops its insert, so the earlier new
        // picture is never stored.
        if (draft) {
            // the earlier new picture is never stored: its insert goes
            holdStatements({}, QStringLiteral("image:") + id);
            m_imageDrafts.remove(id);
        }
        // Held without a key, so deletes from repeated edits add up rather than replace each
        // other.
        holdStatements(editor->DeleteStatements());
        const QString newId = editor->GetImageID();
        if (!newId.isEmpty()) {
            // Keyed by the new id: editing this new picture again before the save replaces its
            // insert.
            holdStatements(editor->InsertStatements(), QStringLiteral("image:") + newId);
            m_imageDrafts.insert(newId, editor->Draft());
        }
    }
    TDataField *field = DataSet->FieldByName(FieldName);
    // The field is written only when the id changed, putting the dataset from browse into edit
    // first; a cleared picture writes "".
    if (editor->GetImageID() != field->asString()) {
        if (DataSet->State() == TDataSetState::dsBrowse)
            DataSet->Edit();
        field->setAsString(editor->GetImageID());
    }
}

#include "moc_zimage.cpp"
