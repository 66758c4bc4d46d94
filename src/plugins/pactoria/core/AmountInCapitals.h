#pragma once

#include "core/base/TellmontExport.h"
#include "core/values/Money.h"

#include <QString>

// An amount of yuan in Chinese capital numerals as on contracts and cheques:
// 1234567.89 gives 壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分, 1 gives 壹元整, and an
// amount that rounds to zero fen gives empty text. The amount is taken to the
// fen in extended precision, halves to the even fen. Only 0 to
// 9999999999999.99 yuan (fifteen places of fen) can be spelled: anything else
// (negative, larger, not finite) gives empty text and sets ok to false.
TELLMONT_EXPORT QString AmountInCapitals(double amount, bool *ok = nullptr);

// The same for an amount in Money, taken to the fen half away from zero as an
// invoice rounds: 150.345 gives 壹佰伍拾元叁角伍分.
TELLMONT_EXPORT QString AmountInCapitals(Money amount, bool *ok = nullptr);
