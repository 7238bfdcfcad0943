// kx_unit_PgTransaction.cpp
#include "postgres/kx_unit_PgTransaction.h"
#include "base/kx_unit_Error.h"
#include "postgres/kx_unit_PgConnection.h"

// Ties a transaction to a scope: m_open stays true from BEGIN until Commit succeeds, and the
// destructor reads it to decide on a ROLLBACK.
TPgTransaction::TPgTransaction(TPgConnection& Connection)
    : m_connection(Connection)
{
    m_connection.Exec("BEGIN");
}

TPgTransaction::~TPgTransaction()
{
    if (!m_open)
        return;
    try {
        // An exception leaving a destructor would end the program, so the error stops here.
        m_connection.Exec("ROLLBACK");
    } catch (const EKavorex&) {
        // The connection is gone; so is the transaction.
    }
}

void TPgTransaction::Commit()
{
    m_connection.Exec("COMMIT");
    // Cleared only after COMMIT returned; if that throws, the destructor still sends ROLLBACK.
    m_open = false;
}
