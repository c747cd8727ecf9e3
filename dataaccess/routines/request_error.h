#pragma once

#include "dataaccess/routines/app_error.h"

// A request the server refused: "Error: <code>, Msg: <message>". Raised by the request-error handler of
// the data modules' datasets; the screen shows it in a plain box (no icon), as the system has always
// shown request errors. A screen that goes on after a failed request shows it first.
class RequestError : public AppError
{
public:
    using AppError::AppError;
};

// The box of a raised error, as the application's default handler shows it: a request error in a plain
// box, every other error in an error box.
void show_error_box(const AppError &error);
