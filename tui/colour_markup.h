#pragma once
// The colour markup writer: one string of segments "attribute|text#", each
// piece of text shown in its own attribute, written through the console.

#include <cstdint>
#include <string_view>

namespace tui {

// The attribute a markup number stands for: the number read as an integer
// (leading blanks, optional sign, decimal or "$" hexadecimal, nothing after
// the digits, 32-bit signed range), its low 8 bits; 0 when it is not one.
std::uint8_t MarkupAttribute(std::string_view number);

// Writes markup at (col, row) of the viewport, or at the cursor when either
// is 0. CurrentAttribute is left at the last segment's attribute; with
// clearToEnd the rest of the cursor's line is cleared in it.
void WriteMarkup(int col, int row, std::string_view markup, bool clearToEnd);

}  // namespace tui
