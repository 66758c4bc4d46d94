#pragma once

#include <QString>

#include <memory>

class Connection;

// Two people working on one book at once: each has a connection of their own,
// as two programs on a shared book would. On a book file both connections
// open it past the book's lock, which would otherwise make the second one
// read-only.
struct TwoPeople
{
    std::unique_ptr<Connection> first;
    std::unique_ptr<Connection> second;

    Connection *person(int n) const { return n == 1 ? first.get() : second.get(); }
};

// Opens both connections on the book file; false (with a warning) when
// either cannot be opened.
bool OpenTwoPeople(const QString &bookFile, TwoPeople *people);
// The same on any book, a server book too, by its connection string.
bool OpenTwoPeopleWith(const QString &connectionString, TwoPeople *people);
