#include "dbaccess/SqlScriptSplitter.h"

#include "base/Exception.h"
#include "base/TextUtils.h"

namespace velmora {

namespace {
int LineAt(std::string_view text, std::size_t pos) {
  int line = 1;
  for (std::size_t i = 0; i < pos && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

// True when the line starting at pos holds only "GO" (any case) and blanks.
bool IsGoLine(std::string_view t, std::size_t pos, std::size_t* lineEnd) {
  std::size_t end = t.find('\n', pos);
  if (end == std::string_view::npos) end = t.size();
  *lineEnd = end;
  return SameText(Trim(t.substr(pos, end - pos)), "GO");
}
}  // namespace

std::vector<TScriptStatement> SplitSqlScript(std::string_view script, const TSqlDialect& dialect) {
  std::vector<TScriptStatement> out;
  std::size_t codeStart = std::string_view::npos;  // first character that is not blank or comment
  auto finish = [&](std::size_t end) {
    if (codeStart != std::string_view::npos) {
      // Comments before the statement stay out: some drivers (SQLite's)
      // cannot prepare a text that starts with one.
      std::string text = Trim(script.substr(codeStart, end - codeStart));
      if (!text.empty()) out.push_back({text, LineAt(script, codeStart)});
    }
    codeStart = std::string_view::npos;
  };
  std::size_t i = 0;
  bool lineStart = true;
  while (i < script.size()) {
    if (dialect.GoBatches && lineStart) {
      std::size_t lineEnd = 0;
      if (IsGoLine(script, i, &lineEnd)) {
        finish(i);
        i = lineEnd;
        continue;
      }
    }
    char c = script[i];
    bool unclosed = false;
    std::size_t skipped = SkipQuotedOrComment(script, i, dialect, &unclosed);
    if (unclosed) throw EInputError("Unclosed quote or comment starting at line " + std::to_string(LineAt(script, i)));
    if (skipped != i) {
      bool isComment = c == '-' || c == '/';
      if (!isComment && codeStart == std::string_view::npos) codeStart = i;
      i = skipped;
      lineStart = false;
      continue;
    }
    if (c == ';') {
      finish(i);
    } else if (!IsBlankOrControl(c) && codeStart == std::string_view::npos) {
      codeStart = i;
    }
    lineStart = c == '\n';
    ++i;
  }
  finish(script.size());
  return out;
}

}  // namespace velmora
