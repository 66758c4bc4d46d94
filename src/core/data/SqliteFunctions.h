#pragma once

#include <QString>

class QSqlDatabase;

// A book file's connection reads LIKE as a server book does: without regard
// to case for every letter (Ü as ü, not only A as a), with ESCAPE. SQLite's
// own LIKE folds ASCII letters only.
void RegisterSqliteFunctions(const QSqlDatabase &db);

// The matching itself, for its tests: pattern with % and _ (and escape, when
// not null, before a character taken as it is), both sides case-folded.
bool LikeMatches(const QString &pattern, const QString &text, char32_t escape = 0);
