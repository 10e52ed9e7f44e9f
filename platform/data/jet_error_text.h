#pragma once

// The engine's failures in the program's own words. The engine says what
// went wrong as a kind with its subjects (file, table, column) as data; this
// turns each kind into a message for the error box, naming the file. Part of
// the adapter onto the engine (jet_provider.cpp), the only code that sees
// the engine's types.
//
// Our messages never end in "。": the error box adds its own "." after a
// message that ends in a letter, a digit or a Chinese character.

#include "jet/error.h"

#include <QString>

namespace data {

QString jetErrorText(const jet::Error& error);

// Shown when a row to be saved was changed or deleted by another program.
QString rowChangedText();

}  // namespace data
