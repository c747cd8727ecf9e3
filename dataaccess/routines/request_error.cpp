/*
 * Shows the message; a dynamic_cast picks the plain box only for a RequestError.
 */
#include "dataaccess/routines/request_error.h"

#include "dataaccess/routines/message_box.h"

void show_error_box(const AppError &error)
{
    show_message_kind(error.message(), dynamic_cast<const RequestError *>(&error) ? mkCustom : mkError);
}
