#pragma once

// Private to the database layer: how the statement class lets a connection's
// read restriction see where one statement's compilation begins, and turns
// the engine's refusal into the layer's error.

#include "ReadRestriction.h"

struct sqlite3;

namespace db {

struct ReadRestriction::Hooks {
    static void StatementStart(sqlite3* db);
    static bool Refused(sqlite3* db);   // the statement just compiled was refused
    static Error Refusal(sqlite3* db);
};

} // namespace db
