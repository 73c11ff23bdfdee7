#pragma once
//! Text helpers used across the program. Texts are UTF-8; where a function
//! counts characters (PadLeft, RightChars, DropRight, Abbreviate) it counts
//! code points, so a cut never splits a multi-byte character. Comparisons are
//! exact unless the name says "Text" (ASCII letters compared without case).
//! All functions are pure and thread-safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

//! True for a blank or a control character (any byte <= ' ').
inline bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

//! Drops leading and trailing blanks and control characters.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

//! ASCII letters only; other bytes are kept.
std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);
//! Equal when ASCII letters are compared without case.
bool SameText(std::string_view a, std::string_view b);

//! The name of a name=value argument of the command line: the text before
//! the first "=", trimmed and lower-cased; "" for an argument without "=".
//! Every reader of the arguments goes through these two, so that a value
//! means the same to each of them.
std::string CmdArgumentName(std::string_view argument);
//! Its value: everything after the first "=", trimmed of blanks and control
//! characters, without one pair of enclosing double quotes (a value quoted
//! as a Windows-style command line carries it, session="my runs/a b.uld",
//! when no shell took them off); "" for an argument without "=".
std::string CmdArgumentValue(std::string_view argument);
//! Its value trimmed only: for logon settings, which run scripts quote for
//! the shell, so that a password that itself begins and ends with a double
//! quote arrives whole.
std::string CmdArgumentText(std::string_view argument);
//! Case-insensitive (ASCII) substring, prefix and suffix tests.
bool ContainsText(std::string_view text, std::string_view part);
bool StartsText(std::string_view text, std::string_view prefix);
bool EndsText(std::string_view text, std::string_view suffix);
//! Every occurrence of from replaced by to (from empty: text unchanged).
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
//! The items joined by the separator.
std::string Join(const std::vector<std::string>& items, std::string_view separator);

//! Clears the list; trims the whole text of blanks and control characters;
//! then adds the part before each occurrence of the separator and finally the
//! rest. Parts are not trimmed; empty parts stay; an empty text gives one
//! empty part. An empty separator gives the trimmed text as the only part.
void Split(std::string_view text, std::string_view separator, std::vector<std::string>& list);
std::vector<std::string> Split(std::string_view text, std::string_view separator);

//! The text before the first occurrence of the separator; empty when it does not occur.
std::string BeforeFirst(std::string_view text, std::string_view separator);
//! The text after the first occurrence of the separator; empty when it does not occur.
std::string AfterFirst(std::string_view text, std::string_view separator);
//! BeforeFirst(AfterFirst(text, left), right).
std::string Between(std::string_view text, std::string_view left, std::string_view right);

//! The fill character repeated (width - length) times, then the text.
std::string PadLeft(std::string_view text, std::size_t width, char fill);
//! Every carriage return and line feed replaced by a blank.
std::string OneLine(std::string_view text);
//! The last count characters (the whole text when it is shorter).
std::string RightChars(std::string_view text, std::size_t count);
//! All but the last count characters (empty when the text is shorter).
std::string DropRight(std::string_view text, std::size_t count);
//! The text without its last byte when that byte is the given character.
std::string DropTrailing(std::string_view text, char character);
//! When the text has more than limit characters: its first head characters +
//! "   ......   " + its last tail characters; else the text.
std::string Abbreviate(std::string_view text, std::size_t limit, std::size_t head, std::size_t tail);
//! Removes one enclosing pair of the quote character and undoubles doubled
//! quotes inside; a quote at only one end is removed at that end. A text with
//! no quote at either end is returned unchanged.
std::string Dequote(std::string_view text, char quote);
//! Two upper-case hexadecimal digits per byte, in order.
std::string BytesToHex(std::string_view bytes);
std::string BytesToHex(const std::vector<std::uint8_t>& bytes);
//! The value of one hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(char c);
//! Number of characters (UTF-8 code points; a stray byte counts as one).
std::size_t CharCount(std::string_view text);

//! The list-to-text form of the session keys "SelectedItems" and "FieldsMaps":
//! items joined by ","; an item holding a blank, a control character, a double
//! quote or a comma is put in double quotes with inner double quotes doubled.
//! A list of one empty item is written as "\"\"" so that it reads back.
std::string ListToText(const std::vector<std::string>& items);
//! Reads the list-to-text form: splits at commas and also at blanks and
//! control characters outside quotes, and removes the quoting of quoted items.
//! An empty text gives an empty list; a trailing comma adds an empty item.
std::vector<std::string> TextToList(std::string_view text);

//! Whole-text integer parse: decimal with optional sign, or "0x"/"$" + hex.
//! std::nullopt-like: returns false (and leaves value) when it is not one.
bool TryParseInteger(std::string_view text, long long& value);

}  // namespace velmora
