#pragma once

#include <QString>

// The application title: the caption of the login form, and the name by which a running copy is found.
inline const QString kApplicationTitle = QStringLiteral("沃岚企业管理系统单机版");
// The program file's version, which the database's setup row must name.
inline const QString kProgramVersion = QStringLiteral("1.0.0.0");
inline const QString kAlreadyRunningMessage = QStringLiteral("程序已经打开,不能同时打开多个相同程序!");

struct ProgramOptions
{
    // Message boxes with windows; off, messages go to the headless handler (stderr).
    bool window_message_boxes = true;
};

// The program: refuses a second copy, creates the framework data module, the server module, the
// accounting and business data modules and the login form in that order, runs until the login form
// closes, and destroys them in the reverse order. The server's database is read in and its port opened
// while the login form is already up; the login waits for that. Returns the process exit code.
int run_program(int argc, char **argv, const ProgramOptions &options = {});

class Tfrm_server;

// Until the server's start begun by BeginStart has ended, the screens painting and taking input
// meanwhile; false when the program is ending instead. The login button waits with it.
bool wait_for_server_start(Tfrm_server &server);

// Points the backup screen at server's database (the server's methods behind the screen's service).
void connect_database_file_service(Tfrm_server *server);

// Registers every screen the program opens by name: the framework's, the business subsystems' and the
// shell's own. Called once at start; the registry test walks what it registers.
void register_program_forms();
