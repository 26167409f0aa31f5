#pragma once

// Whether an odd number of double quote characters stands from `begin` to `end`: that is
// all the check needs to know of a record's quotes, whether one opened in it is still open
// at its end.
bool oddQuotes(const char16_t* begin, const char16_t* end);
