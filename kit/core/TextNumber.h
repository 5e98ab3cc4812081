#pragma once
// Numbers typed by the user.

namespace kit {

// The number at the start of the text: leading blanks and one "+" skipped,
// whatever follows the number ignored, read the same in every locale; 0 when
// the text does not begin with a number.
double ReadLeadingNumber(const char* str);

} // namespace kit
