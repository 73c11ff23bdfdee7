#pragma once
//! The contract of every option model of a conversion session: each model
//! holds one group of settings, writes itself into and reads itself from one
//! section of the session file, and compares itself with a model of the same
//! class. Also the small INI helpers every model shares (fallback keys,
//! checked integers, line-break encoding).
//!
//! Models are owned by the session (or by the model that contains them).
//! Not thread-safe: a session and its models belong to one thread at a time.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/MyIniFile.h"
#include "base/RttiUtil.h"
#include "base/TextUtils.h"

namespace velmora {

class TDataConvertModel : public TObject {
 public:
  //! Writes this model's keys into the section. Throws Exception when a value
  //! cannot be stored or the file cannot be written.
  virtual void SaveToFile(TMyIniFile& file, const std::string& section) = 0;
  //! Reads this model's keys; a missing key reads as its default. Throws
  //! EInputError naming key, section and file for a value that does not parse.
  virtual void LoadFromFile(const TMyIniFile& file, const std::string& section) = 0;
  //! Compares with a model of the same class; throws Exception for a model of
  //! another class (comparing across classes is a programming error).
  virtual bool Equals(const TDataConvertModel& other) const = 0;
  //! Re-reads what depends on the databases (table and column lists); the
  //! base has nothing to re-read.
  virtual void Refresh() {}
  virtual std::string GetDescription() const { return "DataConvertModel class " + ClassName(); }
};

//! Throws Exception "Cannot compare <ours> with <theirs>".
[[noreturn]] void ThrowModelTypeError(const std::string& ours, const std::string& theirs);

//! The other model as T, or the type error above.
template <class T>
const T& SameModel(const TDataConvertModel& other, const T& self) {
  if (const T* typed = dynamic_cast<const T*>(&other)) return *typed;
  ThrowModelTypeError(self.ClassName(), other.ClassName());
}

namespace ini {

//! The first non-empty value among the keys, in order (current key first,
//! then the older names it replaced); empty when all are empty.
std::string ReadFirst(const TMyIniFile& file, const std::string& section, std::initializer_list<const char*> keys);

//! Writes a text value. A value the INI format cannot hold (a raw line break)
//! is refused with EInputError naming key and section; encode multi-line text
//! with EncodeLineBreaks first.
void WriteText(TMyIniFile& file, const std::string& section, const std::string& key, const std::string& value);

//! Reads an integer key: missing or empty gives def; text that is not a
//! decimal number (or "0x" hexadecimal), or a negative number when
//! allowNegative is false, throws EInputError
//! "Invalid value \"<v>\" of key \"<key>\" in section [<section>] of file \"<path>\": <why>".
std::int64_t ReadCheckedInt(const TMyIniFile& file, const std::string& section, const std::string& key,
                            std::int64_t def, bool allowNegative);

//! Line breaks inside one INI value: CR LF becomes "{<br>}" (the form older
//! files use), a lone LF "{<lf>}", a lone CR "{<cr>}".
std::string EncodeLineBreaks(const std::string& text);
//! The reverse: "{<br>}" gives CR LF (as older files expect), "{<lf>}" LF,
//! "{<cr>}" CR.
std::string DecodeLineBreaks(const std::string& text);

//! Booleans inside composite texts: "-1" true, "0" false.
inline std::string FlagText(bool value) { return value ? "-1" : "0"; }
//! "True"/"False" (any case) or an integer, non-zero true; anything else false.
bool ParseFlag(const std::string& text);

//! The "FieldsMaps" list: split at commas outside double quotes only (a
//! blank is part of an item); quoted items lose their quoting, doubled
//! quotes inside become one. Files written by the list-to-text form read as
//! that form's reader reads them, and a mapping text that holds a comma
//! survives when it was quoted.
std::vector<std::string> SplitQuotedCommas(const std::string& text);

}  // namespace ini
}  // namespace velmora
