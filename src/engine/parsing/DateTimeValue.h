#pragma once
//! An exactly parsed date and time value and the fixed texts that writers bind.

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

struct TDateTimeValue {
  int Year = 0, Month = 0, Day = 0;
  //! Hour may be 24 only at 24:00:00 with a zero fraction (DB2's end of day).
  int Hour = 0, Minute = 0, Second = 0;
  //! The fraction of the second in nanoseconds (0 .. 999999999).
  std::int32_t Nanosecond = 0;
  //! How many fraction digits the source text had (0 when it had none).
  int FractionDigits = 0;
  //! Digits 10 to 12 of the fraction (DB2's picoseconds, 0 .. 999). No
  //! value here carries them, so a value where they are not zero is not
  //! valid: it fails rather than lose them.
  int Picosecond = 0;
  bool HasDate = false;
  bool HasTime = false;
  //! True when the text named an offset (also "Z", "UTC" or "GMT").
  bool HasOffset = false;
  //! Signed offset from UTC in minutes (-330 for "-05:30").
  int OffsetMinutes = 0;

  //! True when every field lies in its range (day within its month, leap years
  //! included) and Picosecond is 0. Fills why with the reason when it does not.
  bool IsValid(std::string* why = nullptr) const;

  //! "yyyy-mm-dd" (years below 1000 zero-padded to four digits).
  std::string DateText() const;
  //! "hh:nn:ss" followed by "." and the fraction cut or zero-padded to
  //! fractionDigits (none when 0): 5 ms with 6 digits is ".005000".
  std::string TimeText(int fractionDigits = 6) const;
  //! "+hh:mm" / "-hh:mm" (one sign, always; "+00:00" for UTC).
  std::string OffsetText() const;
  //! The text writers bind: "yyyy-mm-dd hh:nn:ss.ffffff", then " +hh:mm" when
  //! the value has an offset. A value without a date gets 1900-01-01 and one
  //! without a time gets midnight, as SQL Server does.
  std::string TimestampText(int fractionDigits = 6) const;
  //! TimestampText appended to s.
  void AppendTimestampText(std::string& s, int fractionDigits = 6) const;
  //! The standard text writers bind: TimestampText with six fraction digits
  //! (or the source's seven to nine) for a date and time, "yyyy-mm-dd" for a
  //! date alone, "hh:nn:ss" for a time alone (".ffffff" only when the source
  //! had a fraction); " +hh:mm" after it when
  //! the value has an offset.
  std::string StandardText() const;
  //! StandardText appended to s.
  void AppendStandardText(std::string& s) const;
  //! The shortest exact ISO form: "yyyy-mm-dd", "hh:nn:ss[.f…]" or
  //! "yyyy-mm-dd hh:nn:ss[.f…]" with the source's own fraction digits, then
  //! the offset without a blank ("+05:30"). SQLite and PostgreSQL read it.
  std::string IsoText() const;

  //! The same instant as a plain value when Hour is 24: midnight of the next
  //! day (SQL Server cannot hold 24:00:00). Other values are returned as they are.
  TDateTimeValue WithoutHour24() const;
};

//! Days in a month of the proleptic Gregorian calendar (0 for a bad month).
int DaysInMonth(int year, int month);
//! The civil date of a day count from 1970-01-01 (negative before it).
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);
//! The day count from 1970-01-01 of a civil date.
std::int64_t DaysFromCivil(int year, int month, int day);

}  // namespace velmora
