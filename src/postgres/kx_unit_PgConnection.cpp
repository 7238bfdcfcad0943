// kx_unit_PgConnection.cpp: libpq calls and their errors, in one place
#include "postgres/kx_unit_PgConnection.h"
#include "base/kx_unit_Error.h"
#include <libpq-fe.h>
#include <cstdlib>

namespace {

// COPY rows go to libpq in blocks of this size: large enough that a call per row is avoided.
constexpr qsizetype kCopyBlock = 256 * 1024;

} // namespace

// Trimmed before the cut, so a leading line break does not make the result empty: "\nERROR:
// x\nLINE 1" gives "ERROR: x". A null Message counts as empty.
QString FirstLine(const char* Message)
{
    const QString text = QString::fromUtf8(Message ? Message : "").trimmed();
    return text.section(u'\n', 0, 0).trimmed();
}

bool IsCatalogueUri(const QString& Text)
{
    return Text.startsWith(QLatin1String("postgresql://")) || Text.startsWith(QLatin1String("postgres://"));
}

void TPgResult::TFree::operator()(pg_result* Result) const
{
    PQclear(Result);
}

TPgResult::TPgResult(pg_result* Result)
    : m_result(Result)
{
}

int TPgResult::Rows() const
{
    return PQntuples(m_result.get());
}

bool TPgResult::IsNull(int Row, int Column) const
{
    return PQgetisnull(m_result.get(), Row, Column) != 0;
}

QByteArrayView TPgResult::Bytes(int Row, int Column) const
{
    // The view points into the result's own memory and is valid only while this TPgResult lives.
    return QByteArrayView(PQgetvalue(m_result.get(), Row, Column), PQgetlength(m_result.get(), Row, Column));
}

qint64 TPgResult::Int(int Row, int Column) const
{
    // Values arrive as text. For an SQL NULL libpq gives an empty string, which reads as 0 here;
    // IsNull tells the two apart.
    return std::strtoll(PQgetvalue(m_result.get(), Row, Column), nullptr, 10);
}

double TPgResult::Double(int Row, int Column) const
{
    return std::strtod(PQgetvalue(m_result.get(), Row, Column), nullptr);
}

int TPgResult::Affected() const
{
    // Statements that report no row count give an empty string, read as 0.
    return std::atoi(PQcmdTuples(m_result.get()));
}

void TPgConnection::TFinish::operator()(pg_conn* Connection) const
{
    PQfinish(Connection);
}

TPgConnection::TPgConnection(const QString& Uri)
{
    const QByteArray info = Uri.toUtf8();
    // Only the URI and libpq's own sources: the program never supplies a password itself.
    // A server that does not answer ends the attempt after a while, unless the URI sets its own.
    const char* keys[] = { "connect_timeout", "dbname", "client_encoding", "application_name", nullptr };
    // The order matters: the last 1 in the call below makes libpq expand the URI given as dbname,
    // and of repeated settings the later one wins. So the URI can override connect_timeout, which
    // stands before it, but not client_encoding, on which the UTF-8 decoding of results relies.
    const char* values[] = { "20", info.constData(), "UTF8", "kavorex", nullptr };
    m_conn.reset(PQconnectdbParams(keys, values, 1));
    if (!m_conn)
        throw EKavorex(QStringLiteral("Cannot connect to the shared catalogue: out of memory"));
    // A failed attempt still gives a connection object. m_conn owns it already, so it is released
    // when the exception leaves the constructor.
    if (PQstatus(m_conn.get()) != CONNECTION_OK)
        throw EKavorex(
            QStringLiteral("Cannot connect to the shared catalogue: %1").arg(FirstLine(PQerrorMessage(m_conn.get()))));
}

TPgConnection::~TPgConnection() = default;

// For failures that come without a result: the text is the connection's last error, where checked
// takes that of the result.
void TPgConnection::fail(const QString& What) const
{
    throw EKavorex(QStringLiteral("%1 (%2): %3").arg(What, DatabaseName(), FirstLine(PQerrorMessage(m_conn.get()))));
}

TPgResult TPgConnection::checked(pg_result* Result, const QString& What)
{
    // Owned before the status is looked at, so the throw below frees it too. A null Result has the
    // status PGRES_FATAL_ERROR and throws as well.
    TPgResult owned(Result);
    const ExecStatusType status = PQresultStatus(Result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_COPY_IN
        && status != PGRES_SINGLE_TUPLE)
        throw EKavorex(QStringLiteral("%1 (%2): %3").arg(What, DatabaseName(), FirstLine(PQresultErrorMessage(Result))));
    return owned;
}

namespace {

struct TParamArrays
{
    // Stores pointers into the arrays of Params, which must stay alive and unchanged until libpq
    // has taken the values.
    explicit TParamArrays(const TPgParams& Params)
    {
        // libpq reads a null pointer as SQL NULL, so an empty text is sent as '' and no parameter
        // can be NULL.
        for (const QByteArray& p : Params)
            Values.push_back(p.isNull() ? "" : p.constData()); // an empty QString gives a null array
    }
    std::vector<const char*> Values;
};

} // namespace

TPgResult TPgConnection::Exec(const char* Sql, const TPgParams& Params)
{
    // Without parameters the simple protocol runs a script of several statements (the schema).
    if (Params.isEmpty())
        return checked(PQexec(m_conn.get(), Sql), QStringLiteral("Query failed"));
    // With parameters Sql must be a single statement. The null type list leaves the server to
    // infer the types, and the final 0 asks for results as text.
    const TParamArrays p(Params);
    return checked(PQexecParams(m_conn.get(), Sql, int(p.Values.size()), nullptr, p.Values.data(), nullptr, nullptr, 0),
        QStringLiteral("Query failed"));
}

// Fill is called once and hands over its data through the function it receives. The bytes are
// joined and sent as they are, so the rows must already have the format and line ends that Sql
// asks for.
void TPgConnection::Copy(const char* Sql, const std::function<void(const std::function<void(const QByteArray&)>&)>& Fill)
{
    checked(PQexec(m_conn.get(), Sql), QStringLiteral("Copy failed"));
    QByteArray block;
    block.reserve(kCopyBlock + 4096);
    auto send = [this, &block] {
        if (PQputCopyData(m_conn.get(), block.constData(), int(block.size())) != 1)
            fail(QStringLiteral("Copy failed"));
        block.clear();
    };
    try {
        Fill([&](const QByteArray& Row) {
            block += Row;
            if (block.size() >= kCopyBlock)
                send();
        });
    } catch (...) {
        // The server must drop the rows sent so far; the transaction fails with them.
        PQputCopyEnd(m_conn.get(), "cancelled by the client");
        // The connection takes no new command until PQgetResult has returned null.
        while (pg_result* r = PQgetResult(m_conn.get()))
            PQclear(r);
        throw;
    }
    if (!block.isEmpty())
        send();
    // A null message ends the copy normally; the text given in the handler above makes the server
    // fail it.
    if (PQputCopyEnd(m_conn.get(), nullptr) != 1)
        fail(QStringLiteral("Copy failed"));
    pg_result* last = nullptr;
    // Whether the server accepted the rows shows only in these results. They are read to the end
    // before the last one is checked, so a throw leaves the connection ready for the next command.
    while (pg_result* r = PQgetResult(m_conn.get())) {
        if (last)
            PQclear(last);
        last = r;
    }
    if (!last)
        fail(QStringLiteral("Copy failed"));
    checked(last, QStringLiteral("Copy failed"));
}

// Each call of Row gets a result holding one row, at index 0, which is freed after the call, so a
// large answer is never held whole. Row returns false to stop early.
void TPgConnection::Stream(const char* Sql, const TPgParams& Params, const std::function<bool(const TPgResult&)>& Row)
{
    const TParamArrays p(Params);
    if (!PQsendQueryParams(m_conn.get(), Sql, int(p.Values.size()), nullptr, p.Values.data(), nullptr, nullptr, 0))
        fail(QStringLiteral("Query failed"));
    // Takes effect only between the send and the first PQgetResult.
    PQsetSingleRowMode(m_conn.get());
    bool wanted = true;
    std::unique_ptr<EKavorex> error;
    while (pg_result* r = PQgetResult(m_conn.get())) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_SINGLE_TUPLE && wanted) {
            // row owns r and clears it, hence the continue that skips the PQclear below.
            const TPgResult row(r);
            if (!Row(row)) {
                // Rows already on their way are then dropped unread, and the error with which the
                // server answers the cancel is not reported.
                wanted = false;
                if (PGcancel* cancel = PQgetCancel(m_conn.get())) {
                    char message[256];
                    PQcancel(cancel, message, sizeof message);
                    PQfreeCancel(cancel);
                }
            }
            continue;
        }
        // A normal stream ends with an empty PGRES_TUPLES_OK result. Only the first error is kept,
        // and it is thrown after the loop, when the connection is free again.
        if (wanted && status != PGRES_TUPLES_OK && status != PGRES_SINGLE_TUPLE && !error)
            error = std::make_unique<EKavorex>(QStringLiteral("Query failed (%1): %2")
                                                   .arg(DatabaseName(), FirstLine(PQresultErrorMessage(r))));
        PQclear(r);
    }
    if (error)
        throw *error;
}

QString TPgConnection::DatabaseName() const
{
    return QString::fromUtf8(PQdb(m_conn.get()));
}

bool TPgConnection::ReadOnlyServer()
{
    // The setting is that of the current transaction: "on" for a standby server, but also inside a
    // read-only transaction on a writable one.
    return Exec("SELECT current_setting('transaction_read_only')").Text(0, 0) == QLatin1String("on");
}
