// kx_unit_PgConnection.h: one libpq connection to a shared catalogue, its results, COPY and streamed queries
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

struct pg_conn;
struct pg_result;

/// The parameters of a query, as text bytes (never SQL NULL: the catalogue keeps empty texts).
using TPgParams = QList<QByteArray>;

/// One query's result; owns the PGresult.
class TPgResult
{
public:
    explicit TPgResult(pg_result* Result);
    int Rows() const;
    bool IsNull(int Row, int Column) const;
    /// The value's text bytes, as the server sent them in UTF-8.
    QByteArrayView Bytes(int Row, int Column) const;
    QString Text(int Row, int Column) const { return QString::fromUtf8(Bytes(Row, Column)); }
    qint64 Int(int Row, int Column) const;
    double Double(int Row, int Column) const;
    /// Rows an INSERT, UPDATE or DELETE touched.
    int Affected() const;

private:
    struct TFree
    {
        void operator()(pg_result* Result) const;
    };
    std::unique_ptr<pg_result, TFree> m_result;
};

/// The connection of a command. Every failure throws EKavorex with one line: what failed and
/// the server's own first line. Data only ever travels as parameters or COPY rows.
class TPgConnection
{
public:
    /// Connects with a libpq connection string or URI; the password comes from libpq's own
    /// places (password file, service file, environment, or the URI the user typed).
    explicit TPgConnection(const QString& Uri);
    ~TPgConnection();
    TPgConnection(const TPgConnection&) = delete;
    TPgConnection& operator=(const TPgConnection&) = delete;

    TPgResult Exec(const char* Sql, const TPgParams& Params = {});
    TPgResult Exec(const QByteArray& Sql, const TPgParams& Params = {}) { return Exec(Sql.constData(), Params); }
    /// Runs a COPY ... FROM STDIN; Fill hands over the rows through Put, which sends them in
    /// blocks. A failure anywhere throws and the server drops the whole COPY.
    void Copy(const char* Sql, const std::function<void(const std::function<void(const QByteArray&)>& Put)>& Fill);
    /// Runs a query and hands each row to Row as it arrives, so a result of millions of rows
    /// is never held whole. Row returns false to stop: the rest of the query is cancelled.
    void Stream(const char* Sql, const TPgParams& Params, const std::function<bool(const TPgResult&)>& Row);
    /// The database the connection reached, for messages.
    QString DatabaseName() const;
    /// The server can only read (a standby, or a session made read-only).
    bool ReadOnlyServer();

private:
    [[noreturn]] void fail(const QString& What) const;
    TPgResult checked(pg_result* Result, const QString& What);
    struct TFinish
    {
        void operator()(pg_conn* Connection) const;
    };
    std::unique_ptr<pg_conn, TFinish> m_conn;
};

/// True when Text names a shared catalogue (a postgresql:// or postgres:// URI) and not a
/// library file.
bool IsCatalogueUri(const QString& Text);

/// One line of a server or library message: its first line, trimmed.
QString FirstLine(const char* Message);
