#pragma once

// Whether an odd number of double quote characters stands from `begin` to `end`, in bytes
// or in UTF-16 text. That is all the reading and the checking need to know of the quotes of
// a line or a record: whether a quote opened in it is still open at its end.
bool oddQuotes(const char* begin, const char* end);
bool oddQuotes(const char16_t* begin, const char16_t* end);
