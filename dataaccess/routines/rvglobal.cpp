/*
 * Answers with the installed TRVglobal when one is set, else with a function-local static default
 * built on first use; an installed instance's destructor clears the pointer.
 */
#include "dataaccess/routines/rvglobal.h"

namespace {

TRVglobal *g_installed = nullptr;

TRVglobal &default_instance()
{
    static TRVglobal instance;
    return instance;
}

} // namespace

TRVglobal::TRVglobal(QObject *owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("RVglobal1"));
}

TRVglobal::~TRVglobal()
{
    if (g_installed == this)
        g_installed = nullptr;
}

TRVglobal &rvglobal1()
{
    return g_installed ? *g_installed : default_instance();
}

void install_rvglobal1(TRVglobal *instance)
{
    g_installed = instance;
}

#include "moc_rvglobal.cpp"
