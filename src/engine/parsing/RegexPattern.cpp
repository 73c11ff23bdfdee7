#include "engine/parsing/RegexPattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "base/Exception.h"

namespace velmora {

namespace {

// One match data block per thread, large enough for every pattern we use;
// PCRE2 fills as many pairs as fit, and we only read the whole-match pair.
pcre2_match_data* ThreadMatchData() {
  struct Holder {
    pcre2_match_data* data = pcre2_match_data_create(32, nullptr);
    ~Holder() { pcre2_match_data_free(data); }
  };
  thread_local Holder holder;
  return holder.data;
}

}  // namespace

TRegexPattern::TRegexPattern(const std::string& pattern) : Pattern_(pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &error, &offset, nullptr);
  if (!code) {
    PCRE2_UCHAR buf[256];
    pcre2_get_error_message(error, buf, sizeof buf);
    throw Exception("Invalid regular expression '" + pattern + "' at offset " + std::to_string(offset) + ": " +
                    reinterpret_cast<const char*>(buf));
  }
  // JIT is an optimisation only: when the library lacks it, matching falls
  // back to the interpreter with the same results.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  Code_ = code;
}

TRegexPattern::~TRegexPattern() { pcre2_code_free(static_cast<pcre2_code*>(Code_)); }

bool TRegexPattern::Matches(std::string_view text) const {
  std::size_t b = 0, e = 0;
  return Search(text, b, e);
}

bool TRegexPattern::Search(std::string_view text, std::size_t& begin, std::size_t& end) const {
  pcre2_match_data* md = ThreadMatchData();
  // An empty view may carry a null pointer, which PCRE2 refuses.
  const char* subject = text.data() ? text.data() : "";
  int rc = pcre2_match(static_cast<pcre2_code*>(Code_), reinterpret_cast<PCRE2_SPTR>(subject), text.size(), 0, 0, md,
                       nullptr);
  if (rc < 0) return false;  // no match, or a match-time limit: treated alike
  PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
  begin = ov[0];
  end = ov[1];
  return true;
}

}  // namespace velmora
