/*
 * The record holds a raw pointer to the connection it owns.
 */
#include "theLwConnection.h"

#include "locks/LockwardenConnection.h"

// connection is declared before m_owned, so it is set from owned before the move.
theLwConnection::theLwConnection(std::unique_ptr<LockwardenConnection> owned)
    : connection(owned.get()), m_owned(std::move(owned)) {}

theLwConnection::~theLwConnection() = default;
