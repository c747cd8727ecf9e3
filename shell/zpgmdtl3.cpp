/*
 * A dialog that lists one table's columns, each with a tick, and hands back the ticked names.
 * LoadTableFields fills the tree from table_columns, and TickFields presets the ticks from an
 * existing list text. TickedFields reads the ticks back in list order after Save accepts the
 * dialog.
 */
#include "shell/zpgmdtl3.h"

#include "dataaccess/routines/busy_cursor.h"
#include "shell/table_fields_rules.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

Tfrm_zpgmdtl3::Tfrm_zpgmdtl3(QWidget *parent)
    : Tfrm_zsimple(parent)
{
    setWindowTitle(QStringLiteral("Select Table Fields List"));
    btn_ok->setToolTip(QStringLiteral("Save"));
    btn_exit->setToolTip(QStringLiteral("Exit"));
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    auto *top = new QFormLayout;
    EditTableName = new QLineEdit(body);
    EditTableName->setObjectName(QStringLiteral("EditTableName"));
    EditTableName->setReadOnly(true);
    top->addRow(QStringLiteral("Table Name"), EditTableName);
    layout->addLayout(top);
    FieldList = new QTreeWidget(body);
    FieldList->setObjectName(QStringLiteral("FieldList"));
    FieldList->setRootIsDecorated(false);
    FieldList->setHeaderLabels(
        {QStringLiteral("Field Name"), QStringLiteral("Type"), QStringLiteral("Size")});
    FieldList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(FieldList, 1);
    setClientBody(body);
    resize(420, 480);
}

void Tfrm_zpgmdtl3::LoadTableFields(const QString &tableName)
{
    const QString table = tableName.trimmed().toUpper();
    // The shown name is the upper-cased name of the last load, so the same table asked for again
    // with other case or spacing is not fetched twice. An empty list is always reloaded.
    if (table == EditTableName->text() && FieldList->topLevelItemCount() > 0)
        return;
    BusyCursor busy;
    // Fetched before clearing, so a name that raises leaves the previous table name and list on
    // screen.
    const QList<TableColumn> columns = table_columns(tableName);
    FieldList->clear();
    EditTableName->setText(table);
    for (const TableColumn &c : columns) {
        auto *item = new QTreeWidgetItem(FieldList, {c.name, c.type, QString::number(c.size)});
        // Every row starts unticked and can be ticked by the user. TickFields sets the ticks
        // afterwards.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
}

QStringList Tfrm_zpgmdtl3::FieldNames() const
{
    QStringList names;
    for (int k = 0; k < FieldList->topLevelItemCount(); ++k)
        names << FieldList->topLevelItem(k)->text(0);
    return names;
}

void Tfrm_zpgmdtl3::TickFields(const QString &fieldList)
{
    const QStringList named = fields_named_in(fieldList, FieldNames());
    // Every item is set, not only the named ones, so ticks left from an earlier call are cleared.
    for (int k = 0; k < FieldList->topLevelItemCount(); ++k) {
        QTreeWidgetItem *item = FieldList->topLevelItem(k);
        item->setCheckState(0, named.contains(item->text(0)) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList Tfrm_zpgmdtl3::TickedFields() const
{
    QStringList ticked;
    for (int k = 0; k < FieldList->topLevelItemCount(); ++k)
        if (FieldList->topLevelItem(k)->checkState(0) == Qt::Checked)
            ticked << FieldList->topLevelItem(k)->text(0);
    return ticked;
}

void Tfrm_zpgmdtl3::btn_okClick()
{
    postPendingEdit();
    accept();
}

#include "moc_zpgmdtl3.cpp"
