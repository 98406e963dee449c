// Zeros the recogniser read as the letter o. Its English model was trained mostly on words, so
// a round zero after a digit often comes back as "o" or "O" ("$12,4oo", "4o%").
#pragma once

#include <string>

namespace vantorel::ocr {

// Turns every run of o/O that follows a digit into zeros, unless a letter follows the run (a
// unit or a word run together with the number: "3oz", "4om"). A run that follows a letter or a
// sign is left alone, so words keep their o: "too", "Oops", "2-door".
void read_zeros_in_numbers(std::u32string& text);

// The other way round: a zero that opens a word of at least three lowercase letters is the
// capital O ("0ctober", "0pen"). Not after a digit, where a number may run on to its unit
// ("100mph"), and not in 0x, 0b and 0o prefixes.
void read_letter_o_in_words(std::u32string& text);

// The recogniser also reads Chinese, and now and then gives a full-width comma, colon or
// bracket in Latin text ("receipt，because"). A full-width ASCII form between characters of
// no unspaced script is read as its ASCII form; in Chinese text it stays.
void read_ascii_punctuation(std::u32string& text);

}  // namespace vantorel::ocr
