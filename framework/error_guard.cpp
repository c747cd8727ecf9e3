#include "framework/error_guard.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/request_error.h"
#include "framework/ui_language.h"

#include <QString>

void show_current_exception()
{
    try {
        throw;
    } catch (const SilentAbort &) {
        // Cancelled by the user, or already reported.
    } catch (const AppError &e) {
        show_error_box(e);
    } catch (const std::exception &e) {
        show_message_kind(text_by_language(QStringLiteral("意外错误: "), QStringLiteral("Unexpected error: "))
                              + QString::fromLocal8Bit(e.what()),
                          mkError);
    } catch (...) {
        show_message_kind(text_by_language(QStringLiteral("意外错误。"), QStringLiteral("Unexpected error.")),
                          mkError);
    }
}

bool run_guarded(const std::function<void()> &f)
{
    try {
        f();
        return true;
    } catch (...) {
        try {
            show_current_exception();
        } catch (...) {
            // The box itself failed; nothing more can be shown, but the event loop must survive.
        }
        return false;
    }
}
