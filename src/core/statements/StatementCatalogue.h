#pragma once

#include "core/base/TellmontExport.h"
#include "core/data/SqlText.h"

#include <QList>
#include <QString>

// Every statement of the book's statement layer, each with values that
// name rows of the sample book, so that a test can run them all on both
// engines. A statement added to an area is added here too.
struct CataloguedStatement
{
    QString name; // "area: what it does"
    SqlClause statement;
};

TELLMONT_EXPORT QList<CataloguedStatement> BookStatementCatalogue();
