#pragma once
// Numbers in the back office's texts: answer fields, record rows, pushes.

// Integer of a decimal text: leading blanks, an optional sign, digits;
// anything after the digits is ignored; 0 when there are no digits (or the
// text is null). Saturates at the int range instead of overflowing.
int AnswerInt(const char* text);

// Number of a decimal text (leading blanks, sign, digits, '.', exponent),
// read in the "C" locale whatever locale the host program set; 0 when the
// text holds no number.
double AnswerDouble(const char* text);
