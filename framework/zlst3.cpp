/*
 * Base of the process dialogs and their launcher. OK runs Process_detail and then accepts.
 * open_process_form creates the class registered for a program, hands it the key, sets it up and
 * runs it modally only when ShowFlag asks for that.
 */
#include "framework/zlst3.h"

#include "dataaccess/dm/zdm_master.h"

#include "dataaccess/routines/app_error.h"
#include "framework/form_registry.h"

#include <memory>

Tfrm_zlst3::Tfrm_zlst3(QWidget *parent)
    : Tfrm_zsimple(parent)
{
    if (zdm_master)
        ds_search = zdm_master->cds_rate;
    setWindowTitle(QStringLiteral("Process Screen"));
}

void Tfrm_zlst3::Process_detail()
{
    ProcessedFlag = QStringLiteral("Y");
}

void Tfrm_zlst3::btn_okClick()
{
    Tfrm_zsimple::btn_okClick();
    Process_detail();
    accept();
}

bool open_process_form(const QString &programId, QString &keyValue, QWidget *parent)
{
    const QString className = FormRegistry::class_name_for_program(programId);
    std::unique_ptr<QWidget> widget(FormRegistry::create(className, parent));
    if (!widget)
        raise_error(QStringLiteral("Class ") + className + QStringLiteral(" not found"));
    auto *form = qobject_cast<Tfrm_zlst3 *>(widget.get());
    if (!form)
        raise_error(className + QStringLiteral(" is not a process screen"));
    form->KeyValue = keyValue;
    form->SetupForm();
    if (form->ShowFlag == QLatin1String("Y"))
        form->exec();
    // A dialog that never processed, whether ShowFlag hid it or the user left it without OK,
    // returns false and leaves keyValue as it was; the unique_ptr deletes the form on each return
    // path.
    if (form->ProcessedFlag != QLatin1String("Y"))
        return false;
    keyValue = form->KeyValue;
    return true;
}

#include "moc_zlst3.cpp"
