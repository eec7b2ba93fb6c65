#pragma once
// A throwaway PostgreSQL 15 server for the tests: its own cluster in a temporary
// folder, listening on 127.0.0.1 on a free port only, stopped and removed when
// the object goes. Trust authentication by default; the password variant makes
// the server ask every TCP login for a password, for the login prompt's tests.
#include "store/connection.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>

class PgServer
{
public:
    enum class Login { Trust, Password };

    // True when the server's programs are installed; otherwise `why` says what
    // is missing (the only reason for a test to skip PostgreSQL).
    static bool available(QString *why = nullptr);

    explicit PgServer(Login login = Login::Trust);
    ~PgServer();
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    // Makes the cluster and starts the server. Throws AppError, with the
    // server's log, when it cannot.
    void start();
    void stop();
    // Stops the server keeping its data, and starts it again on the same port
    // (a server that goes away under the program and comes back).
    void pause();
    void resume();
    bool running() const { return m_running; }

    int port() const { return m_port; }
    QString user() const { return QStringLiteral("postgres"); }
    QString password() const { return m_password; }

    // A new empty database (UTF-8) and its removal; throw AppError on failure.
    void createDatabase(const QString &name);
    void dropDatabase(const QString &name);

    // postgresql://user[:password]@127.0.0.1:port/database for ACCOUNT_DB.
    QString uri(const QString &database, bool withPassword = true) const;
    store::Target target(const QString &database, bool withPassword = true) const;

    QString log() const;

private:
    // Runs one of the server's programs, as the postgres user when we are root
    // (the server refuses to run as root). Returns its exit code; output is kept.
    int runTool(const QString &tool, const QStringList &arguments, QString *output = nullptr) const;
    bool startOnce(QString *problem);
    void prepareFolder();

    Login m_login;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_password;
    int m_port = 0;
    bool m_running = false;
};

// The server processes behind an open connection, for tests that stop the
// server under it (SIGSTOP): its backend and the postmaster; 0 when unknown.
struct ServerProcesses
{
    pid_t backend = 0;
    pid_t postmaster = 0;
};
ServerProcesses serverProcessesOf(QSqlDatabase db);
