#pragma once

#include <Qt>

// The roles by which a table model describes its columns to a grid, besides
// Qt::EditRole, which gives a cell's typed value (Money as Money, dates as
// QDate, whole numbers as qlonglong).
enum FieldRole : int {
    // Horizontal header: the field name a grid column binds to. A model
    // without it is bound by its header text.
    FieldNameRole = Qt::UserRole + 1,
    // Horizontal header: the column's FieldType, as an int.
    FieldTypeRole,
    // Horizontal header: the characters a text column holds (int); none or 0
    // for no limit.
    FieldLengthRole,
};
