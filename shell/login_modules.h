#pragma once

#include "shell/login_rules.h"

#include <QList>
#include <QString>

#include <functional>

class TdbOClientConnection;
class TdbOClientDataset;

// What the login screens work on: at run time the data modules of the program, in tests stand-ins over
// a test server. The program start fills it once the modules exist.
struct LoginModules
{
    QString port_text;                           // zdm_master.PortText
    TdbOClientDataset *query1 = nullptr;         // zdm_master.cds_query1
    TdbOClientDataset *query2 = nullptr;         // zdm_master.cds_query2
    TdbOClientDataset *business_query = nullptr; // dm_master1.cds_query
    // The client connections of the framework, business and accounting data modules, in that order.
    QList<TdbOClientConnection *> connections;
    // next_key_no("genno").
    std::function<QString()> next_key;
    // The values the business data module keeps for the session.
    std::function<void(const ClientSettings &)> apply_client_settings;
    std::function<void(const QString &language_id)> set_language;
    std::function<void(const QString &show_wh_warning)> set_show_wh_warning;
    std::function<void(const QString &user_name)> set_user_name;
    // Waits, the screens painting and taking input meanwhile, until the program's own server has ended
    // its start (it reads the database in while the login form is up); false when the program is ending
    // instead. None: nothing to wait for.
    std::function<bool()> wait_for_server;
};

void set_login_modules(const LoginModules &modules);
const LoginModules &login_modules();
