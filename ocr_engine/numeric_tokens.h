// Zeros the recogniser read as the letter o. Its English model was trained mostly on words, so
// a round zero after a digit often comes back as "o" or "O" ("$12,4oo", "4o%").
#pragma once

#include <string>

namespace vantorel::ocr {

// Turns every run of o/O that follows a digit into zeros, unless a letter follows the run (a
// unit or a word run together with the number: "3oz", "4om"). A run that follows a letter or a
// sign is left alone, so words keep their o: "too", "Oops", "2-door".
void read_zeros_in_numbers(std::u32string& text);

}  // namespace vantorel::ocr
