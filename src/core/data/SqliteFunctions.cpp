/*
 * Replaces SQLite's like function on a Qt SQLite connection with one that case-folds both sides
 * through Qt before it matches % and _. RegisterSqliteFunctions takes the raw sqlite3 handle out
 * of the Qt driver and installs like for its two- and three-argument forms. Each call goes through
 * like, which checks for nulls, the pattern length and the escape. It then calls LikeMatches,
 * which folds both strings to code points and hands them to matches.
 */
#include "core/data/SqliteFunctions.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace {

// For example, pattern %ab% against xab: the first % records starP 0, a fails against x, so pi
// returns to 1 and ti to 1. Then a and b match, the text runs out, the trailing % is skipped and
// pi equals the pattern size, so the result is true.
bool matches(const std::u32string_view p, const std::u32string_view t, char32_t escape)
{
    // Two indexes with one backtrack point at the last %: linear for the
    // patterns a search makes (%text%).
    size_t pi = 0, ti = 0;
    // starP stays npos until a % is seen, so before that any mismatch fails at once.
    size_t starP = std::u32string_view::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size()) {
            const char32_t c = p[pi];
            if (escape && c == escape && pi + 1 < p.size()) {
                if (p[pi + 1] == t[ti]) {
                    pi += 2;
                    ++ti;
                    continue;
                }
            } else if (c == U'%') {
                starP = pi++;
                starT = ti;
                continue;
            } else if (c == U'_' || c == t[ti]) {
                ++pi;
                ++ti;
                continue;
            }
        }
        if (starP == std::u32string_view::npos)
            return false;
        // Backtrack: restart the pattern just after the last % and let that % take one more
        // character of text.
        pi = starP + 1;
        ti = ++starT;
    }
    // The text is used up, so only trailing % signs can still match the empty rest.
    while (pi < p.size() && p[pi] == U'%')
        ++pi;
    return pi == p.size();
}

std::u32string folded(const QString &s)
{
    // Case folding first, then UCS-4, so each index is one code point and _ takes one character
    // even beyond the BMP.
    const QList<uint> ucs = s.toCaseFolded().toUcs4();
    return std::u32string(ucs.cbegin(), ucs.cend());
}

QString textOf(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void like(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // Any NULL argument gives a NULL result, as SQL LIKE does.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    // SQLite's own limit on a pattern, with its own words.
    if (sqlite3_value_bytes(argv[0])
        > sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    // Zero means no escape; matches tests escape before comparing with it.
    char32_t escape = 0;
    if (argc == 3) {
        // The escape is folded like the pattern so that it compares equal to the folded pattern's
        // characters; one that folds to more than one code point is refused.
        const std::u32string e = folded(textOf(argv[2]));
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.front();
    }
    // SQLite calls like(pattern, text[, escape]) for text LIKE pattern, so argv[0] is the pattern.
    sqlite3_result_int(context, LikeMatches(textOf(argv[0]), textOf(argv[1]), escape) ? 1 : 0);
}

} // namespace

bool LikeMatches(const QString &pattern, const QString &text, char32_t escape)
{
    return matches(folded(pattern), folded(text), escape);
}

void RegisterSqliteFunctions(const QSqlDatabase &db)
{
    // Only the SQLite driver's handle has the type sqlite3*; with any other driver, or without a
    // driver, nothing is registered.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    if (!h)
        return;
    // Registering both arities replaces the built-in like with and without ESCAPE.
    for (int args : {2, 3})
        sqlite3_create_function_v2(h, "like", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, like, nullptr,
                                   nullptr, nullptr);
}
