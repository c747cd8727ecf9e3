#include "modules/production/production_controls.h"

#include "dataaccess/client/dbo_client_dataset.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

QList<TLookupColumn> production_item_columns(const QString &codeField, const QString &codeTitle,
                                             const QString &nameTitle)
{
    return {{codeField, codeTitle, 0},
            {QStringLiteral("CNAME"), nameTitle, 0},
            {QStringLiteral("GUIGE"), QStringLiteral("规格"), 0},
            {QStringLiteral("UNITVNO"), QStringLiteral("单位编号"), 0},
            {QStringLiteral("UNITCNAME"), QStringLiteral("单位名称"), 0}};
}

TDocumentLookup production_item_lookup(const QString &field, bool onLines, const QString &name,
                                       const QString &caption, const QString &codeTitle,
                                       const QString &nameTitle, const QString &sql)
{
    TDocumentLookup l;
    l.Field = field;
    l.OnLines = onLines;
    l.Name = name;
    l.Caption = caption;
    l.Sql = sql;
    for (const TLookupColumn &c : production_item_columns(field, codeTitle, nameTitle))
        l.Columns << TDocumentColumn{c.Field, c.Title, c.Width};
    return l;
}

void stretch_editor_columns(QGridLayout *grid)
{
    grid->setColumnStretch(0, 0);
    for (int column = 1; column < grid->columnCount(); ++column)
        grid->setColumnStretch(column, 1);
}

void grey_read_only_editors(QWidget *panel, const QString &greyStyle)
{
    for (QLineEdit *edit : panel->findChildren<QLineEdit *>())
        if (edit->isReadOnly() && !qobject_cast<QAbstractSpinBox *>(edit->parentWidget())
            && !qobject_cast<QComboBox *>(edit->parentWidget()))
            edit->setStyleSheet(greyStyle);
    for (QAbstractSpinBox *spin : panel->findChildren<QAbstractSpinBox *>())
        if (spin->isReadOnly())
            spin->setStyleSheet(greyStyle);
}
