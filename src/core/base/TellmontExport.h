#pragma once

#include <QtGlobal>

// Symbols are hidden by default; a shared library marks what it exports.
#define TELLMONT_EXPORT Q_DECL_EXPORT
