#pragma once
//! The cipher of stored passwords (remembered logons, session files): DES in
//! ECB mode under a fixed key, written as lower-case hexadecimal. It hides a
//! password from a casual reader of the file; it is not protection against
//! anyone who has this program. Files holding the result are still written
//! with mode 0600 by their writers.
//!
//! Text is enciphered as its UTF-8 bytes, so any password round-trips; for
//! ASCII this is the same result as one byte per character.
//!
//! Pure functions; any thread may call them.

#include <string>

namespace velmora {

//! Enciphers Plain (UTF-8) into lower-case hex, 16 digits per 8 bytes; the
//! bytes are padded with 0 to a multiple of 8. Empty text gives empty text.
//! Throws Exception "Error: the last char is NULL char." when Plain ends with
//! a 0 byte (it could not be told from the padding).
std::string EncryptPassword(const std::string& plain);

//! Deciphers what EncryptPassword wrote. Hex digits of either case; an odd
//! last digit and a tail of fewer than 8 bytes are ignored; trailing 0 bytes
//! are removed. Throws Exception "Error: not a Hex String" for any character
//! that is not a hex digit.
std::string DecryptPassword(const std::string& cipherHex);

//! The 8-character key the cipher uses (exposed so that a test pins it: a
//! changed key would make every stored password unreadable).
std::string PasswordCipherKey();

}  // namespace velmora
