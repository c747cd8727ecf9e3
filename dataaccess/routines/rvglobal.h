#pragma once

#include <QObject>
#include <QString>

// The framework's command enumeration (ordinals 0 to 8 are relied upon).
enum Tdostatus { doNone, doHelp, doInsert, doEdit, doDel, doChgStatus, doView, doCopy, doPrint };

// Settings of the running session: server, user, workstation and session, company settings from SETUP,
// report settings and the state of the program the menu has just opened. Nothing here is saved anywhere.
//
// There is one instance for the session, reached through rvglobal1(). The business data module creates
// its TRVglobal (as its child) and installs it with install_rvglobal1(); until then, and in tests, a
// default instance with the start values answers. Only the GUI thread uses it.
class TRVglobal : public QObject
{
    Q_OBJECT
public:
    explicit TRVglobal(QObject *owner = nullptr);
    ~TRVglobal() override;

    // Server the client talks to.
    const QString &ServerTesting() const { return m_ServerTesting; }
    const QString &ServerLocal() const { return m_ServerLocal; }
    const QString &ServerIp() const { return m_ServerIp; }
    void setServerIp(const QString &v) { assign(m_ServerIp, v); }
    const QString &ServerPort() const { return m_ServerPort; }
    void setServerPort(const QString &v) { assign(m_ServerPort, v); }
    const QString &ServerDatabase() const { return m_ServerDatabase; }

    // Who is logged in, from where, in which session.
    const QString &UserCode() const { return m_UserCode; }
    void setUserCode(const QString &v) { assign(m_UserCode, v); }
    const QString &UserTypeNo() const { return m_UserTypeNo; }
    void setUserTypeNo(const QString &v) { assign(m_UserTypeNo, v); }
    int UserLevel() const { return m_UserLevel; }
    void setUserLevel(int v) { assign(m_UserLevel, v); }
    bool UserLevelHierarchy() const { return m_UserLevelHierarchy; }
    void setUserLevelHierarchy(bool v) { assign(m_UserLevelHierarchy, v); }
    const QString &WorkStationID() const { return m_WorkStationID; }
    void setWorkStationID(const QString &v) { assign(m_WorkStationID, v); }
    const QString &SessionID() const { return m_SessionID; }
    void setSessionID(const QString &v) { assign(m_SessionID, v); }
    bool LoadAllRecordOverride() const { return m_LoadAllRecordOverride; }
    void setLoadAllRecordOverride(bool v) { assign(m_LoadAllRecordOverride, v); }

    // Company settings from SETUP (login and the setup wizard fill them).
    const QString &CompAliasName() const { return m_CompAliasName; }
    void setCompAliasName(const QString &v) { assign(m_CompAliasName, v); }
    const QString &CompName() const { return m_CompName; }
    void setCompName(const QString &v) { assign(m_CompName, v); }
    const QString &CompCur() const { return m_CompCur; }
    void setCompCur(const QString &v) { assign(m_CompCur, v); }
    const QString &CompPfx() const { return m_CompPfx; }
    void setCompPfx(const QString &v) { assign(m_CompPfx, v); }
    int CompFiscalMon() const { return m_CompFiscalMon; }
    void setCompFiscalMon(int v) { assign(m_CompFiscalMon, v); }
    const QString &CompVersionNo() const { return m_CompVersionNo; }
    void setCompVersionNo(const QString &v) { assign(m_CompVersionNo, v); }
    bool LanguageIsInstalled() const { return m_LanguageIsInstalled; }

    // Report settings.
    const QString &RptDateFormat() const { return m_RptDateFormat; }
    void setRptDateFormat(const QString &v) { assign(m_RptDateFormat, v); }
    bool RptPrtCoName() const { return m_RptPrtCoName; }
    void setRptPrtCoName(bool v) { assign(m_RptPrtCoName, v); }
    const QString &RptTempPath() const { return m_RptTempPath; }
    void setRptTempPath(const QString &v) { assign(m_RptTempPath, v); }
    const QString &RptOutputPath() const { return m_RptOutputPath; }
    void setRptOutputPath(const QString &v) { assign(m_RptOutputPath, v); }
    const QString &RptPrintDocOption() const { return m_RptPrintDocOption; }
    void setRptPrintDocOption(const QString &v) { assign(m_RptPrintDocOption, v); }

    // State of the program the menu has just opened; PgmFunkey is its rights string.
    Tdostatus PgmMasterStatus() const { return m_PgmMasterStatus; }
    void setPgmMasterStatus(Tdostatus v) { assign(m_PgmMasterStatus, v); }
    Tdostatus PgmDetailStatus() const { return m_PgmDetailStatus; }
    const QString &PgmFunkey() const { return m_PgmFunkey; }
    void setPgmFunkey(const QString &v) { assign(m_PgmFunkey, v); }
    const QString &PgmFunList() const { return m_PgmFunList; }
    void setPgmFunList(const QString &v) { assign(m_PgmFunList, v); }
    const QString &PgmParameter() const { return m_PgmParameter; }
    void setPgmParameter(const QString &v) { assign(m_PgmParameter, v); }
    const QString &PgmInCopyMode() const { return m_PgmInCopyMode; }
    void setPgmInCopyMode(const QString &v) { assign(m_PgmInCopyMode, v); }

private:
    // A write stores the value only when it differs; there is no other effect.
    template <typename T>
    static void assign(T &field, const T &value)
    {
        if (!(field == value))
            field = value;
    }

    // Values at start; the loopback address stands in for the one stored with the data module.
    QString m_ServerTesting = QStringLiteral("127.0.0.1");
    QString m_ServerLocal = QStringLiteral("localhost");
    QString m_ServerIp;
    QString m_ServerPort;
    QString m_ServerDatabase = QStringLiteral("INTERBASE");
    QString m_UserCode;
    QString m_UserTypeNo;
    int m_UserLevel = 0;
    bool m_UserLevelHierarchy = false;
    QString m_WorkStationID;
    QString m_SessionID;
    bool m_LoadAllRecordOverride = false;
    QString m_CompAliasName;
    QString m_CompName;
    QString m_CompCur;
    QString m_CompPfx;
    int m_CompFiscalMon = 0;
    QString m_CompVersionNo;
    bool m_LanguageIsInstalled = true;
    QString m_RptDateFormat;
    bool m_RptPrtCoName = false;
    QString m_RptTempPath;
    QString m_RptOutputPath;
    QString m_RptPrintDocOption;
    Tdostatus m_PgmMasterStatus = doNone;
    Tdostatus m_PgmDetailStatus = doNone;
    QString m_PgmFunkey;
    QString m_PgmFunList;
    QString m_PgmParameter;
    QString m_PgmInCopyMode;
};

// The session's instance: the one installed by the business data module, else a default instance.
TRVglobal &rvglobal1();
// Makes instance the session's one (not owned); nullptr goes back to the default instance. An installed
// instance uninstalls itself when it is destroyed, so rvglobal1() never answers with a freed object.
void install_rvglobal1(TRVglobal *instance);
