/*
 * Opens two separate connections on one book so a test can act as two people; a database error on
 * either is logged and reported as false.
 */
#include "TwoPeople.h"

#include "core/data/Connection.h"
#include "core/data/DbError.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

bool OpenTwoPeople(const QString &bookFile, TwoPeople *people)
{
    return OpenTwoPeopleWith(u"Data Source="_s + bookFile + u";"_s, people);
}

bool OpenTwoPeopleWith(const QString &connectionString, TwoPeople *people)
{
    try {
        for (auto *person : {&people->first, &people->second}) {
            *person = std::make_unique<Connection>();
            (*person)->setConnectionString(connectionString);
            (*person)->Open();
        }
    } catch (const DbError &e) {
        qWarning("%s", qPrintable(e.text()));
        // A first connection that opened before the second failed stays in people.
        return false;
    }
    return true;
}
