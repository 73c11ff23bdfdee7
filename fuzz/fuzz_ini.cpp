// INI reader and writer on arbitrary file contents. Reading never throws for
// a file that can be read; a value that is read back can be written and reads
// the same again, in a new file and beside the lines already in a file.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "base/Exception.h"
#include "base/MyIniFile.h"
#include "base/TextUtils.h"

using namespace velmora;
using velmora::fuzz::Show;

namespace {

struct Entry {
  std::string section, key, value;
};

std::vector<Entry> ReadAll(const TMyIniFile& ini) {
  std::vector<Entry> all;
  for (const std::string& s : ini.ReadSections()) {
    FUZZ_CHECK(ini.SectionExists(s), Show(s));
    for (const std::string& k : ini.ReadSection(s)) {
      FUZZ_CHECK(ini.ValueExists(s, k), Show(s) + " " + Show(k));
      all.push_back({s, k, ini.ReadString(s, k, "a")});
      // A listed key is found: two different defaults give the same value.
      FUZZ_CHECK(ini.ReadString(s, k, "b") == all.back().value, Show(s) + " " + Show(k));
      (void)ini.ReadInteger(s, k, 7);
      (void)ini.ReadBool(s, k, true);
    }
  }
  return all;
}

bool HasBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// A write is refused only for what an INI line cannot hold.
bool Writable(const Entry& e) {
  return !e.section.empty() && !HasBreak(e.section) && !HasBreak(e.key) && !HasBreak(e.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return -1;
  const std::string in = fuzz::ScratchFile("in.ini");
  const std::string out = fuzz::ScratchFile("out.ini");
  std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::WriteBytes(in, text);
  std::filesystem::remove(out);

  TMyIniFile ini(in);
  const std::vector<Entry> all = ReadAll(ini);

  // Every value written into a new file reads back as it was read.
  {
    TMyIniFile copy(out);
    copy.BeginUpdate();
    std::vector<Entry> written;
    for (const Entry& e : all) {
      try {
        copy.WriteString(e.section, e.key, e.value);
        written.push_back(e);
      } catch (const EInputError& err) {
        FUZZ_CHECK(!Writable(e), Show(e.section) + " " + Show(e.key) + " = " + Show(e.value) + ": " + err.what());
      }
    }
    copy.EndUpdate();
    TMyIniFile back(out);
    for (const Entry& e : written) {
      std::string v = back.ReadString(e.section, e.key, e.value + "x");
      FUZZ_CHECK(v == e.value,
                 "[" + Show(e.section) + "] " + Show(e.key) + ": wrote " + Show(e.value) + ", read " + Show(v));
    }
  }

  // Adding a key to the file leaves every other value as it was.
  if (!all.empty() && Writable(all.front())) {
    const std::string section = all.front().section;
    const std::string key = "FuzzAddedKey";
    if (!ini.ValueExists(section, key)) {
      ini.WriteString(section, key, " added ");
      TMyIniFile back(in);
      FUZZ_CHECK(back.ReadString(section, key) == " added ", Show(text));
      for (const Entry& e : all) {
        std::string v = back.ReadString(e.section, e.key);
        FUZZ_CHECK(v == e.value, "after adding a key: [" + Show(e.section) + "] " + Show(e.key) + ": was " +
                                     Show(e.value) + ", now " + Show(v));
      }
      // Removing it again restores every value.
      back.DeleteKey(section, key);
      TMyIniFile again(in);
      FUZZ_CHECK(!again.ValueExists(section, key), Show(text));
      for (const Entry& e : all) FUZZ_CHECK(again.ReadString(e.section, e.key) == e.value, Show(e.key));
    }
  }

  // The text helpers the reader and the session keys lean on.
  (void)Trim(text);
  (void)Dequote(text, '"');
  (void)Dequote(text, '\'');
  (void)Abbreviate(text, 20, 8, 8);
  (void)RightChars(text, 5);
  (void)DropRight(text, 5);
  (void)PadLeft(text.substr(0, 64), 70, '0');
  (void)CharCount(text);
  (void)Split(text, "=");
  return 0;
}
