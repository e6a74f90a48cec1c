#pragma once
// The embedded Firebird engine keeps its lock files in /tmp/firebird unless FIREBIRD_LOCK
// names another folder.

// That folder belongs to whoever made it first (the server package makes it the firebird
// group's), so on a workstation shared by several people another user's program could not
// open even his own database. When the shared folder is there and this user may not write
// in it, and no folder was chosen already, the engine gets one of his own,
// ~/.cache/korvinet/firebird. Called before anything opens a database.
void UseWritableFirebirdLockFolder();
