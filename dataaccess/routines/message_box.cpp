/*
 * Routes every message box through one installed handler, a plain global pointer that falls back
 * to the headless handler when null. The headless handler prints to stderr and answers by rule;
 * MessageBoxAnswerer installs itself on construction and puts back the previous pointer on
 * destruction, so answerers nest when destroyed in reverse order.
 */
#include "dataaccess/routines/message_box.h"

#include <cstdio>

namespace {

MessageBoxHandler *g_message_handler = nullptr;

const char *kind_label(MessageKind kind)
{
    switch (kind) {
    case mkInformation:
        return "information";
    case mkError:
        return "error";
    case mkConfirmation:
        return "confirmation";
    case mkWarning:
        return "warning";
    case mkCustom:
        return "message";
    case mkYesCancel:
    case mkYesCancelKeepWork:
        return "question";
    }
    return "message";
}

} // namespace

void set_message_box_handler(MessageBoxHandler *handler)
{
    g_message_handler = handler;
}

MessageBoxHandler *message_box_handler()
{
    return g_message_handler ? g_message_handler : &headless_message_box_handler();
}

int show_message_kind(const QString &text, int kind)
{
    // Only kinds 0 to 4 pass, so kind 5 given by number shows nothing and returns mrNone.
    if (kind < mkInformation || kind > mkCustom)
        return mrNone;
    return message_box_handler()->show(text, static_cast<MessageKind>(kind));
}

int ask_yes_cancel(const QString &text, bool keep_work_default)
{
    const int answer =
        message_box_handler()->show(text, keep_work_default ? mkYesCancelKeepWork : mkYesCancel);
    // Any other answer, mrNo or mrNone included, becomes mrCancel.
    return answer == mrYes ? mrYes : mrCancel;
}

int HeadlessMessageBoxHandler::show(const QString &text, MessageKind kind)
{
    int answer = mrYes;
    // Informing kinds answer Yes; a confirmation gets the stored answer as is, a Yes/Cancel
    // question Yes only when that answer is Yes.
    if (kind == mkConfirmation)
        answer = m_confirmation_answer;
    else if (is_question_kind(kind))
        answer = m_confirmation_answer == mrYes ? mrYes : mrCancel;
    const char *shown = !is_question_kind(kind) ? ""
                        : answer == mrYes       ? " -> Yes"
                        : answer == mrNo        ? " -> No"
                                                : " -> Cancel";
    std::fprintf(stderr, "[%s] %s%s\n", kind_label(kind), text.toLocal8Bit().constData(), shown);
    std::fflush(stderr);
    return answer;
}

HeadlessMessageBoxHandler &headless_message_box_handler()
{
    static HeadlessMessageBoxHandler handler;
    return handler;
}

// Keeps the raw pointer, null included, so restoring it also restores the headless fallback.
MessageBoxAnswerer::MessageBoxAnswerer(int default_answer)
    : m_previous(g_message_handler)
    , m_default_answer(default_answer)
{
    set_message_box_handler(this);
}

MessageBoxAnswerer::~MessageBoxAnswerer()
{
    // Restores only while still installed, so a handler set later is not overwritten.
    if (g_message_handler == this)
        set_message_box_handler(m_previous);
}

int MessageBoxAnswerer::show(const QString &text, MessageKind kind)
{
    m_shown.append({text, kind});
    if (!is_question_kind(kind))
        return mrYes;
    return m_answers.isEmpty() ? m_default_answer : m_answers.takeFirst();
}
