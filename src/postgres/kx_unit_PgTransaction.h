// kx_unit_PgTransaction.h: a transaction that rolls back unless committed
#pragma once

class TPgConnection;

/// BEGIN on construction; ROLLBACK on destruction unless Commit ran. A connection that broke
/// needs no rollback: the server drops what was not committed.
class TPgTransaction
{
public:
    explicit TPgTransaction(TPgConnection& Connection);
    ~TPgTransaction();
    TPgTransaction(const TPgTransaction&) = delete;
    TPgTransaction& operator=(const TPgTransaction&) = delete;
    void Commit();

private:
    TPgConnection& m_connection;
    bool m_open = true;
};
