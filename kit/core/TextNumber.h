#pragma once
// Numbers typed by the user.

namespace kit {

// The number at the start of the text: leading blanks and one "+" skipped,
// whatever follows the number ignored, read the same in every locale; 0 when
// the text does not begin with a number. A comma is read as the decimal
// point, as keyboards of many countries type it. A number too large for a
// double reads as the largest double of its sign, so that holding it to a
// range gives the range's end; one too small reads as 0. The texts "nan" and
// "inf" read as what they name, which callers refuse.
double ReadLeadingNumber(const char* str);

// The same reading for text that may be refused: true with the number when
// the text begins with a finite one (a number beyond a double counts, read as
// above); false, value untouched, when the text does not begin with a number
// or begins with "nan" or "inf".
bool ReadLeadingFiniteNumber(const char* str, double* value);

} // namespace kit
